#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class Probe : public Object
{
    DECLARE_OBJECT_CLASS(Probe, Object, 120, false)
public:
    Probe(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    ~Probe() override { ++s_Destroyed; }
    static int s_Destroyed;
};
int Probe::s_Destroyed = 0;
IMPLEMENT_OBJECT_CLASS(Probe)
} // namespace

namespace
{
void StartAndCleanUpTheEngineCore()
{
    LogCapture log;
    MemoryManager& manager = GetMemoryManager();
    RegisterClassLifecycleCallbacks(Probe::GetClassIDStatic(), &Probe::RegisterClass, nullptr, nullptr);
    ASSERT_TRUE(InitializeEngineCore());
    EXPECT_EQ(manager.GetAllocatorForLabel(kMemDefaultTemp)->ReservedBytes(),
              MemoryManager::kMainThreadTempAllocatorSize);
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    EXPECT_EQ(ClassIDToName(0), "Object");
    EXPECT_EQ(GetClassIDCount(), 221);
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(ScreenManagerInstance().GetScreenOrientation(), 1);
    EXPECT_EQ(ClassIDToName(9), "GameManager");
    EXPECT_EQ(ClassIDToName(130), "NamedObject");
    // The manager classes in the build have their context class IDs; the messages are numbered.
    EXPECT_EQ(ManagerContext::Instance().GetManagerClassID(ManagerContext::kTimeManager), 5);
    EXPECT_EQ(ManagerContext::Instance().GetManagerClassID(ManagerContext::kDelayedCallManager), 98);
    EXPECT_EQ(ManagerContext::Instance().GetManagerClassID(ManagerContext::kPhysicsManager), 55);
    EXPECT_EQ(kOnTriggerEnter.messageID, 33);

    for (int i = 0; i < 3; ++i)
        ASSERT_NE(ProduceObject(Probe::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    CleanupEngine();
    EXPECT_EQ(Probe::s_Destroyed, 3);
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(kOnTriggerEnter.messageID, -1);
    EXPECT_EQ(manager.GetAllocatorForLabel(kMemDefaultTemp)->Name(), std::string("ALLOC_DEFAULT"));
    // A restarted engine finds every definition again and numbers it as before.
    RegisterClassLifecycleCallbacks(Probe::GetClassIDStatic(), &Probe::RegisterClass, nullptr, nullptr);
    ASSERT_TRUE(InitializeEngineCore());
    EXPECT_EQ(kOnTriggerEnter.messageID, 33);
    EXPECT_EQ(MessageHandlerInstance().MessageNameToID("OnBecameVisible"), kBecameVisible.messageID);
    CleanupEngine();
    EXPECT_EQ(log.Text(), "");
}
} // namespace

// The class registry and the message numbering are process-wide: start-up runs in a fresh process.
TEST(EngineStartup, CoreStartAndCleanup)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartAndCleanUpTheEngineCore();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
class KeptObjectsTest : public SceneTest
{
};
} // namespace

// The walks over what kept objects reference and over a changed subtree run on stacks of their own: a hierarchy
// 50,000 deep is collected and notified whole.
TEST_F(KeptObjectsTest, DeepHierarchyIsCollectedWithoutRecursion)
{
    constexpr int kDepth = 50000;
    Vezud::GameObject* root = MakeGameObject("root", false);
    Transform* above = &TransformOf(root);
    for (int i = 1; i < kDepth; ++i)
    {
        Transform* transform = &TransformOf(MakeGameObject("link", false));
        // Linked directly: re-parenting keeps the world pose by walking the whole chain each time.
        transform->SetParentInternal(above);
        ObjectRefSlot<Transform> slot;
        slot.Set(transform);
        above->GetChildrenInternal().push_back(slot);
        above = transform;
    }
    Vezud::GameObject* unrelated = MakeGameObject("unrelated", false);

    std::set<SInt32> kept;
    CollectKeptObjects({root->GetInstanceID(), 0, 123456789}, kept);
    EXPECT_EQ(kept.size(), size_t(2 * kDepth));
    EXPECT_EQ(kept.count(above->GetInstanceID()), 1u);
    EXPECT_EQ(kept.count(above->GetGameObjectInstanceID()), 1u);
    EXPECT_EQ(kept.count(unrelated->GetInstanceID()), 0u);

    // From the deepest game object the walk climbs the father links to the same set.
    std::set<SInt32> fromLeaf;
    CollectKeptObjects({above->GetGameObjectInstanceID()}, fromLeaf);
    EXPECT_EQ(fromLeaf, kept);

    // Moving the root reaches the deepest transform the same way.
    above->GetLocalToWorldMatrix();
    ASSERT_TRUE(above->IsMatrixCacheValid());
    TransformOf(root).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_FALSE(above->IsMatrixCacheValid());
    EXPECT_FLOAT_EQ(above->GetPosition().x, 1.0F);
}
