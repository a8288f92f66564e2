/*
 * Tests the shared-asset collector on a small scene, using two test classes that each serialize
 * one reference. The test builds assets reached from the scene, a reference cycle, an asset kept
 * by its hide flags, an asset held only in the resource manager's container, and an unreferenced
 * persistent prefab. It checks which objects survive one collection and that a second collection
 * unloads nothing.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

using Vezud::Component;
using Vezud::GameObject;

namespace
{
// A component holding one reference.
class HolderComponent : public Component
{
    DECLARE_OBJECT_CLASS(HolderComponent, Component, 216, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    HolderComponent(MemoryLabel label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    PPtr<Object> m_Target;
};
template <class TransferFunction> void HolderComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Transferring m_Target is what lets the collector's reference transfer see the reference.
    TRANSFER(m_Target);
}
IMPLEMENT_OBJECT_SERIALIZE(HolderComponent)
IMPLEMENT_OBJECT_CLASS(HolderComponent)

// An asset holding one reference.
class HolderAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(HolderAsset, NamedObject, 217, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    HolderAsset(MemoryLabel label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }
    PPtr<Object> m_Target;
};
template <class TransferFunction> void HolderAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Target);
}
IMPLEMENT_OBJECT_SERIALIZE(HolderAsset)
IMPLEMENT_OBJECT_CLASS(HolderAsset)

class GarbageCollectTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassLifecycleCallbacks(HolderComponent::GetClassIDStatic(), &HolderComponent::RegisterClass, nullptr,
                                        nullptr);
        RegisterClassLifecycleCallbacks(HolderAsset::GetClassIDStatic(), &HolderAsset::RegisterClass, nullptr, nullptr);
    }
    // Checks by instance ID, because the pointers of collected objects no longer refer to live
    // objects.
    static bool Alive(SInt32 id) { return InstanceIDToObjectNoLock(id) != nullptr; }
};

TEST_F(GarbageCollectTest, ReferencedAssetsStayUnreferencedOnesGo)
{
    LogCapture log;
    // Non-persistent, so the scene is a root. Its HolderComponent keeps used alive, and through
    // used, chained.
    GameObject* scene = CreateGameObject("Scene", "Transform", "HolderComponent", nullptr);
    HolderAsset* used = ProduceObject<HolderAsset>();
    HolderAsset* chained = ProduceObject<HolderAsset>();
    HolderAsset* unused = ProduceObject<HolderAsset>();
    HolderAsset* kept = ProduceObject<HolderAsset>();
    HolderAsset* keptTarget = ProduceObject<HolderAsset>();
    HolderAsset* onlyInResources = ProduceObject<HolderAsset>();
    scene->QueryComponent<HolderComponent>()->m_Target = used;
    used->m_Target = chained;
    // The cycle survives because the scene reaches it, not because its members refer to each
    // other; the kReached check keeps the scan finite.
    chained->m_Target = used; // a cycle
    // 4 matches the collector's kKeepHideFlag, so kept is a root and keptTarget survives through
    // it.
    kept->SetHideFlags(4);
    kept->m_Target = keptTarget;
    ResourceManager* resources = ProduceObject<ResourceManager>();
    // As a context manager the resource manager is a root and stays alive, yet the test expects
    // the asset held only in its container to be unloaded.
    ManagerContext::Instance().SetManager(ManagerContext::kResourceManager, resources);
    resources->GetContainer().emplace("only", onlyInResources);

    // A prefab from a file that nothing references, with its component.
    GameObject* prefab = CreateGameObject("Prefab", "Transform", "HolderComponent", nullptr);
    // Persistent game objects are not roots, so the prefab goes together with its components.
    prefab->SetPersistentBit(true);
    const SInt32 prefabComponent = prefab->GetComponentPtrAtIndex(1)->GetInstanceID();

    // IDs are taken before collecting because the pointers may be freed.
    const SInt32 ids[] = {used->GetInstanceID(),  chained->GetInstanceID(),    unused->GetInstanceID(),
                          kept->GetInstanceID(),  keptTarget->GetInstanceID(), onlyInResources->GetInstanceID(),
                          prefab->GetInstanceID()};
    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(Alive(ids[0]));
    EXPECT_TRUE(Alive(ids[1]));
    EXPECT_FALSE(Alive(ids[2]));
    EXPECT_TRUE(Alive(ids[3]));
    EXPECT_TRUE(Alive(ids[4]));
    EXPECT_FALSE(Alive(ids[5]));
    EXPECT_FALSE(Alive(ids[6]));
    EXPECT_FALSE(Alive(prefabComponent));
    EXPECT_TRUE(Alive(resources->GetInstanceID()));
    // Five are unloaded: unused, onlyInResources, the prefab and its two components.
    EXPECT_TRUE(log.Contains("\nUnloading 5 unused Assets to reduce memory usage. Loaded Objects now: "));

    // Nothing unreachable remains, so the second run unloads nothing.
    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(log.Contains("\nUnloading 0 unused Assets"));
    // Clears the slot so later tests do not see this resource manager.
    ManagerContext::Instance().SetManager(ManagerContext::kResourceManager, nullptr);
}
} // namespace
