/*
 * Tests of resource lookups and asset bundles. They cover path-key folding, the container
 * surviving a binary write and read, dependency sorting and preload ending on cycles, and the
 * built-in table's size, order and class-exact lookups. They also cover bundle path lookups,
 * preloading, serialization, refusal of direct destroy and unload with and without destroying
 * objects. Bundle unload tests install a PathNamePersistentManager so objects can be tied to file
 * paths, and restore the previous manager afterwards.
 */
#include "Runtime/Serialize/ResourceManager.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions/BinaryWriteTransfer.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class ResourceManagerTest : public SceneTest
{
protected:
    // Produces a plain EditorExtension to stand in as an asset in the containers.
    static Object* MakeAsset() { return ProduceObject<EditorExtension>(); }
};

TEST_F(ResourceManagerTest, KeysFoldOnlyAsciiLetters)
{
    // The two bytes of the UTF-8 letter are not ASCII, so they pass through unchanged while the
    // ASCII letters fold.
    EXPECT_EQ(ToResourceKey("Textures/Ball\xC3\x84.PNG"), "textures/ball\xC3\x84.png");
    ResourceManager* manager = ProduceObject<ResourceManager>();
    Object* first = MakeAsset();
    Object* second = MakeAsset();
    // Keys are stored already lower-cased; GetPathRange folds only its argument.
    manager->GetContainer().emplace("items/ball", first);
    manager->GetContainer().emplace("items/ball", second);
    manager->GetContainer().emplace("items/bat", first);
    ResourceManager::Range range = manager->GetPathRange("Items/BALL");
    ASSERT_EQ(std::distance(range.first, range.second), 2);
    EXPECT_EQ(range.first->second.Get(), first);
    // Two objects under one key come back in insertion order.
    EXPECT_EQ(std::next(range.first)->second.Get(), second);
    range = manager->GetPathRange("items/none");
    EXPECT_EQ(range.first, range.second);

    // The map survives the transfer round trip, sub-assets in their order.
    SerializeBuffer buffer;
    WriteObjectToBuffer(*manager, buffer, kNoTransferInstructionFlags);
    ResourceManager* read = ProduceObject<ResourceManager>();
    // Reading into a fresh manager rebuilds the multimap from the serialized pairs.
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size(), kNoTransferInstructionFlags));
    range = read->GetPathRange("items/ball");
    ASSERT_EQ(std::distance(range.first, range.second), 2);
    EXPECT_EQ(range.first->second.Get(), first);
    EXPECT_TRUE(read->SkipsReferenceScan());
}

TEST_F(ResourceManagerTest, DependencyCyclesEndAndSortingFollowsInstanceIDs)
{
    ResourceManager* manager = ProduceObject<ResourceManager>();
    Object* a = MakeAsset();
    Object* b = MakeAsset();
    Object* c = MakeAsset();
    ResourceManager::Dependencies& dependencies = manager->GetDependentAssets();
    // The dependencies form the cycle a -> b -> c -> a; b also names 999998, an ID with no object
    // behind it.
    dependencies.push_back(ResourceManager_Dependency{a, {b}});
    dependencies.push_back(ResourceManager_Dependency{c, {a}});
    dependencies.push_back(ResourceManager_Dependency{b, {c, PPtr<Object>(999998)}});
    // Entries were added out of instance-ID order, so the sort must reorder them for the loop
    // below to pass.
    manager->SortDependentAssets();
    for (size_t i = 1; i < dependencies.size(); ++i)
        EXPECT_LT(dependencies[i - 1].m_Object.GetInstanceID(), dependencies[i].m_Object.GetInstanceID());
    // Ends at the cycle; the object that cannot be loaded is passed over.
    manager->PreloadDependencies(a->GetInstanceID());
    // An ID with no dependency entry just returns.
    manager->PreloadDependencies(12345);
}

TEST_F(ResourceManagerTest, BuiltinResourcesByNameAndClass)
{
    BuiltinResourceManager table;
    // Before Initialize every lookup returns null.
    EXPECT_EQ(table.GetResource(ClassNameToID("EditorExtension"), "Arial.ttf"), nullptr);
    table.Initialize();
    EXPECT_EQ(table.GetPath(), "Library/vezud default resources");
    // The total is 113: shaders, other textures, skin images, materials, the font, meshes, the
    // skin behaviour and the scripts.
    ASSERT_EQ(table.GetResources().size(), 64U + 6U + 26U + 3U + 1U + 9U + 1U + 3U);
    // Names must be in non-decreasing strcmp order for GetResource's binary search.
    for (size_t i = 1; i < table.GetResources().size(); ++i)
        EXPECT_LE(std::strcmp(table.GetResources()[i - 1].name, table.GetResources()[i].name), 0);
    // Classes the table names but nobody registers are entries under class ID -1, never found by class.
    EXPECT_EQ(table.GetResource(4, "Arial.ttf"), nullptr);
    // The lower-cased name also misses, because built-in names compare case-sensitively.
    EXPECT_EQ(table.GetResource(4, "arial.ttf"), nullptr);
}
TEST_F(ResourceManagerTest, BundleAssetsByLowerCasedName)
{
    LogCapture log;
    AssetBundle* bundle = ProduceObject<AssetBundle>();
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    Object* inMemory = MakeAsset();
    AssetInfo info;
    info.asset = inMemory;
    info.preloadIndex = 0;
    info.preloadSize = 2;
    // The preload span covers both table entries, one in memory and one ID with no object.
    bundle->m_PreloadTable = {PPtr<Object>(inMemory), PPtr<Object>(777776)};
    bundle->m_Container.emplace("level/door", info);
    bundle->m_MainAsset = info;
    // The bundle's path lookup folds case like the resource manager's.
    EXPECT_EQ(std::distance(bundle->GetPathRange("Level/DOOR").first, bundle->GetPathRange("Level/DOOR").second), 1);
    // These preload calls, including an empty and an unknown path, are checked only for finishing.
    bundle->PreloadAsset("Level/Door");
    bundle->PreloadAsset("");
    bundle->PreloadAsset("missing");

    SerializeBuffer buffer;
    WriteObjectToBuffer(*bundle, buffer, kNoTransferInstructionFlags);
    AssetBundle* read = ProduceObject<AssetBundle>();
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size(), kNoTransferInstructionFlags));
    ASSERT_EQ(read->m_Container.size(), 1U);
    // The container entry still resolves to the same in-memory asset after the round trip.
    EXPECT_EQ(read->m_Container.begin()->second.asset.Get(), inMemory);
    EXPECT_EQ(read->m_PreloadTable.size(), 2U);

    // Bundles go away through their unload only.
    DestroyObjectImmediate(bundle);
    EXPECT_TRUE(log.Contains("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                             "destroy an asset bundle."));
    EXPECT_EQ(InstanceIDToObjectNoLock(bundle->GetInstanceID()), bundle);
}

// Objects that stand for those of a bundle's file in memory.
struct BundleFile
{
    // Objects take path IDs 1 and 2 and the bundle takes 3 of the same path, with instance IDs
    // from the manager, so an unload can find them all by file.
    explicit BundleFile(PathNamePersistentManager& manager, const char* path)
    {
        for (SInt32 pathID = 1; pathID <= 2; ++pathID)
        {
            Object* object =
                ProduceObject(EditorExtension::GetClassIDStatic(), manager.InstanceIDForPathAndPathID(path, pathID),
                              kMemBaseObject, kCreateObjectDefault);
            // Marked persistent, since they stand for file objects.
            object->SetPersistentBit(true);
            ids.push_back(object->GetInstanceID());
        }
        bundle = static_cast<AssetBundle*>(ProduceObject(AssetBundle::GetClassIDStatic(),
                                                         manager.InstanceIDForPathAndPathID(path, 3), kMemBaseObject,
                                                         kCreateObjectDefault));
        bundle->SetPersistentBit(true);
    }
    std::vector<SInt32> ids;
    AssetBundle* bundle;
};

TEST_F(ResourceManagerTest, BundleUnloadDestroysOrKeepsItsObjects)
{
    LogCapture log;
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    // The test manager becomes the global one until the end of the test.
    SetPersistentManagerInstance(&manager);

    BundleFile all(manager, "bundle-a");
    const SInt32 bundleID = all.bundle->GetInstanceID();
    // With true, the bundle and every object of its file are destroyed.
    UnloadAssetBundle(*all.bundle, true);
    EXPECT_EQ(InstanceIDToObjectNoLock(bundleID), nullptr);
    for (SInt32 id : all.ids)
        EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);

    // Without the flag the objects stay, cut loose from their file.
    BundleFile some(manager, "bundle-b");
    UnloadAssetBundle(*some.bundle, false);
    for (SInt32 id : some.ids)
    {
        Object* object = InstanceIDToObjectNoLock(id);
        ASSERT_NE(object, nullptr);
        // Unloading with false leaves the objects alive but no longer persistent.
        EXPECT_FALSE(object->IsPersistent());
        // Destroyed by hand because they no longer belong to a file that would clean them up.
        Object::DestroyLocked(object);
    }

    AssetBundle* sourceless = ProduceObject<AssetBundle>();
    // A bundle produced without a file has nothing to unload: the message is logged and the bundle
    // itself is kept.
    UnloadAssetBundle(*sourceless, true);
    EXPECT_TRUE(log.Contains("Resource file has already been unloaded."));
    EXPECT_EQ(InstanceIDToObjectNoLock(sourceless->GetInstanceID()), sourceless);

    SetPersistentManagerInstance(previous);
}
} // namespace
