/*
 * Tests the manager class hierarchy, the manager context, and NamedObject naming and
 * serialization. Three leaf managers are defined here: TimeManager with one serialized float, and
 * RenderSettings and BuildSettings without their own transfer, so the tests can compare both
 * kinds. Every test first calls RegisterTestManagers, which registers the test classes and then
 * initializes the class registry.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/LogCapture.h"

namespace
{
// A global manager with its own field.
class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TimeManager(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }
    // The only serialized field. The base transfers add nothing, so the binary form of a
    // TimeManager is exactly this float's 4 bytes.
    float m_FixedTimestep = 0.02F;
};
template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep");
}
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
IMPLEMENT_OBJECT_CLASS(TimeManager)

// Managers without their own transfer.
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, 104, false)
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode)
        : LevelGameManager(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(RenderSettings)

class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141, false)
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(BuildSettings)

class TestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestAsset, NamedObject, 150, false)
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(TestAsset)

void RegisterTestManagers()
{
    RegisterPlayerMaximumClassID();
    RegisterClassLifecycleCallbacks(TimeManager::GetClassIDStatic(), &TimeManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(RenderSettings::GetClassIDStatic(), &RenderSettings::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(BuildSettings::GetClassIDStatic(), &BuildSettings::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(TestAsset::GetClassIDStatic(), &TestAsset::RegisterClass, nullptr, nullptr);
    InitializeClassRegistry();
}
} // namespace

TEST(GameManager, RegistrationBringsInTheBases)
{
    RegisterTestManagers();
    struct Expected
    {
        int classID;
        const char* name;
        int base;
        bool isAbstract;
    };
    // Only leaf classes were registered, yet their bases appear with their declared abstract flags
    // and base IDs. Base 0 is given for the two classes declared directly on Object.
    const Expected classes[] = {{18, "EditorExtension", 0, false}, {130, "NamedObject", 18, true},
                                {9, "GameManager", 0, true},       {6, "GlobalGameManager", 9, true},
                                {3, "LevelGameManager", 9, true},  {5, "TimeManager", 6, false}};
    for (const Expected& e : classes)
    {
        const ClassRecord* record = ClassIDToClassRecord(e.classID);
        ASSERT_NE(record, nullptr) << e.name;
        EXPECT_EQ(record->className, e.name);
        EXPECT_EQ(ClassIDToBaseClassID(e.classID), e.base) << e.name;
        EXPECT_EQ(record->isAbstract, e.isAbstract) << e.name;
    }
    // Producing an abstract class gives null.
    EXPECT_EQ(ProduceObject(GameManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // RenderSettings (104) derives from GameManager (9) through LevelGameManager, two levels up.
    EXPECT_TRUE(Object::IsDerivedFromClassID(104, 9));
}

TEST(ManagerContext, ClassIDsSlotsAndDestruction)
{
    RegisterTestManagers();
    ManagerContext& context = ManagerContext::Instance();
    // No slot holds a manager until the test assigns one.
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        EXPECT_EQ(context.GetManager(i), nullptr);
    context.InitializeClassIDs();
    EXPECT_EQ(context.GetManagerClassID(ManagerContext::kTimeManager), 5);
    EXPECT_EQ(context.GetManagerClassID(ManagerContext::kRenderSettings), 104);
    EXPECT_EQ(context.GetManagerClassID(ManagerContext::kBuildSettings), 141);
    // Not in this build: -1 and no manager.
    EXPECT_EQ(context.GetManagerClassID(ManagerContext::kPhysicsManager), -1);
    EXPECT_EQ(ManagerAtIndex(ManagerContext::kPhysicsManager), nullptr);
    // Indices outside 0 to kManagerCount - 1 give null.
    EXPECT_EQ(ManagerAtIndex(-1), nullptr);
    EXPECT_EQ(ManagerAtIndex(ManagerContext::kManagerCount), nullptr);
    // The name comes from the index alone, even for a class these tests never register.
    EXPECT_STREQ(ManagerContext::GetManagerClassName(ManagerContext::kMasterServerInterface), "MasterServerInterface");

    TimeManager* time = ProduceObject<TimeManager>();
    ASSERT_NE(time, nullptr);
    context.SetManager(ManagerContext::kTimeManager, time);
    // The same manager sits in two slots. Destroying it must clear both, which ~GameManager does
    // by scanning every slot.
    context.SetManager(ManagerContext::kNavMeshLayers, time);
    EXPECT_EQ(ManagerAtIndex(ManagerContext::kTimeManager), time);
    EXPECT_EQ(time->GetName(), "TimeManager");
    Object::DestroyLocked(time);
    EXPECT_EQ(ManagerAtIndex(ManagerContext::kTimeManager), nullptr);
    EXPECT_EQ(ManagerAtIndex(ManagerContext::kNavMeshLayers), nullptr);
}

TEST(GameManager, HooksDoNothingUntilOverridden)
{
    RegisterTestManagers();
    RenderSettings* settings = ProduceObject<RenderSettings>();
    GameManager* manager = settings;
    // The base hooks return false or do nothing, whatever the arguments.
    EXPECT_FALSE(manager->RaycastAny(Ray(Vector3f::zero, Vector3f::zAxis), 100.0F, -1));
    manager->SyncControllerTransforms();
    manager->StoreBodyPoses();
    manager->PerFrameMaintenance();
    manager->FixedStep();
    manager->InterpolateBodies();
    manager->AfterLevelDestroyed();
    manager->StepPaused();
    manager->CloseConnections();
    manager->NetworkUpdate();
    // A level manager is named after its class, like a global one.
    EXPECT_EQ(manager->GetName(), "RenderSettings");
    Object::DestroyLocked(settings);
}

TEST(GameManager, TransferAndTypeTrees)
{
    RegisterTestManagers();
    TimeManager* time = ProduceObject<TimeManager>();
    time->m_FixedTimestep = 0.0125F;
    SerializeBuffer buffer;
    WriteObjectToBuffer(*time, buffer);
    // 4 bytes: only the float, since GameManager and GlobalGameManager write nothing.
    EXPECT_EQ(buffer.size(), 4u);
    TimeManager* copy = ProduceObject<TimeManager>();
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    EXPECT_EQ(copy->m_FixedTimestep, 0.0125F);

    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    // TimeManager declares its own serialization, so its tree carries its own class name, unlike
    // the two managers below.
    EXPECT_EQ(tree.m_Type, "TimeManager");
    EXPECT_EQ(tree.m_Name, "Base");
    ASSERT_NE(tree.FindChildByPath("Fixed Timestep"), nullptr);

    // Without their own transfer: nothing written, and the base classes' type-tree names.
    RenderSettings* level = ProduceObject<RenderSettings>();
    BuildSettings* global = ProduceObject<BuildSettings>();
    WriteObjectToBuffer(*level, buffer);
    // The buffer still held TimeManager's 4 bytes, so writing replaces the contents rather than
    // appending to them.
    EXPECT_TRUE(buffer.empty());
    // Reading from no data succeeds because ReadBinary ignores its input.
    EXPECT_TRUE(ReadObjectFromBuffer(*global, nullptr, 0));
    GenerateTypeTree(*level, tree, 0);
    EXPECT_EQ(tree.m_Type, "GameManager");
    // Also shows that the tree is reset on each call, since it held TimeManager's child before.
    EXPECT_TRUE(tree.m_Children.empty());
    GenerateTypeTree(*global, tree, 0);
    EXPECT_EQ(tree.m_Type, "GlobalGameManager");
    EXPECT_EQ(tree.m_Name, "Base");
    for (Object* object : std::initializer_list<Object*>{time, copy, level, global})
        Object::DestroyLocked(object);
}

TEST(NamedObject, NameSetTransferAndTypeTree)
{
    RegisterTestManagers();
    TestAsset* asset = ProduceObject<TestAsset>();
    EXPECT_EQ(asset->GetName(), "");
    EXPECT_FALSE(asset->IsPrefabAsset());
    asset->SetName("hero");
    const char* stored = asset->GetNameString().data();
    asset->SetName("hero"); // the same text: untouched
    // Setting the same text keeps the stored characters in place, checked by comparing the data
    // pointer.
    EXPECT_EQ(asset->GetNameString().data(), stored);
    EXPECT_EQ(asset->GetName(), "hero");
    asset->SetName("hero2");
    EXPECT_EQ(asset->GetName(), "hero2");

    SerializeBuffer buffer;
    WriteObjectToBuffer(*asset, buffer);
    EXPECT_EQ(buffer.size(), 12u); // length, five bytes, aligned to 4
    TestAsset* copy = ProduceObject<TestAsset>();
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    EXPECT_EQ(copy->GetName(), "hero2");

    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    const TypeTree* name = tree.FindChildByPath("m_Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_Type, "string");
    // The name field carries the hidden-in-editor flag.
    EXPECT_EQ(name->m_MetaFlag & kHideInEditorMask, kHideInEditorMask);
    Object::DestroyLocked(asset);
    Object::DestroyLocked(copy);
}
