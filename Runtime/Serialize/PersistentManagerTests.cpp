/*
 * Checks PathNamePersistentManager against files written by SerializedFileWriter into a temporary
 * folder, which each test uses as its working directory. The tests cover instance ID allocation,
 * references across files, refused external names, opening and closing streams, path remaps,
 * detaching and reloading, and threaded loading. In the threaded tests a loader runs on a
 * std::thread while the main thread integrates the loaded objects. TestAwakeObject's journal
 * records each awake step, so the tests can assert the order of thread-side and main-thread steps.
 * Each test gets a fresh manager from SetUp, and TearDown destroys every object the manager's IDs
 * may still name.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"
#include "Testing/SerializeTestClasses.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// A TestAwakeObject's bytes: the value, then the strong and the weak reference as (file ID, path ID).
std::vector<UInt8> AwakeBytes(SInt32 value, SInt32 strongFile, SInt32 strongPath, SInt32 weakFile = 0,
                              SInt32 weakPath = 0)
{
    ByteBuilder bytes;
    // Each field is written as a signed 32-bit value in the order given above. File ID 0 refers to
    // the object's own file, and file ID 1 refers to its first external.
    bytes.S32(value).S32(strongFile).S32(strongPath).S32(weakFile).S32(weakPath);
    return bytes.Get();
}

// Every test object is written under this class ID. ClassIDInFile reports it back, and the loads
// below cast the result to TestAwakeObject.
const int kAwakeClass = 219;

class PersistentManagerTest : public ::testing::Test
{
protected:
    // The working directory moves to the temporary folder, so plain names such as "level" resolve
    // there. The journal is cleared so that each test's order checks start from an empty list.
    void SetUp() override
    {
        RegisterSerializeTestClasses();
        m_PreviousDirectory = GetCurrentDirectory();
        SetCurrentDirectory(m_Folder);
        TestAwakeObject::Journal().clear();
        m_Manager = new PathNamePersistentManager();
    }
    void TearDown() override
    {
        // File objects stay in the instance-ID map after a load; the next test's manager reuses their IDs.
        SInt32 highest = m_Manager->GetRemapper().GetHighestID();
        // Remapper IDs are even and start at 2, as the first test shows. Stepping by 2 up to the
        // highest ID visits every ID this manager could have handed out.
        for (SInt32 id = 2; id <= highest; id += 2)
            Object::DestroyLocked(InstanceIDToObject(id));
        // The manager is deleted only after the objects are destroyed, and the directory is
        // restored last.
        delete m_Manager;
        SetCurrentDirectory(m_PreviousDirectory);
    }

    void Write(const std::string& name, const SerializedFileWriter& builder)
    {
        std::vector<UInt8> bytes = builder.Build();
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), int(bytes.size()), JoinPath(m_Folder, name)));
    }
    // The result is null when LoadObject finds nothing or returns another type.
    TestAwakeObject* Load(SInt32 id) { return dynamic_cast<TestAwakeObject*>(m_Manager->LoadObject(id)); }

    TemporaryFolder m_Temporary{"vezud-persistent-manager"};
    // m_Temporary is declared first, so it is already built when Path() is called here.
    std::string m_Folder = m_Temporary.Path();
    std::string m_PreviousDirectory;
    PathNamePersistentManager* m_Manager = nullptr;
};
} // namespace

TEST_F(PersistentManagerTest, InstanceIDsAreStablePerFileAndPathIDAndRenewedAfterForgetting)
{
    // IDs are handed out in call order, 2 above the previous highest: 2, 4, then 6.
    SInt32 a = m_Manager->InstanceIDForPathAndPathID("first", 1);
    SInt32 b = m_Manager->InstanceIDForPathAndPathID("first", 2);
    SInt32 c = m_Manager->InstanceIDForPathAndPathID("second", 1);
    EXPECT_EQ(2, a);
    EXPECT_EQ(4, b);
    EXPECT_EQ(6, c);
    EXPECT_EQ(a, m_Manager->InstanceIDForPathAndPathID("FIRST", 1)); // letter case names the same file
    // ForgetFileMappings returns true only for a file that has mappings. After forgetting, the
    // same path gets a new ID (8), not its old 2.
    EXPECT_TRUE(m_Manager->ForgetFileMappings("first"));
    EXPECT_FALSE(m_Manager->ForgetFileMappings("never-named"));
    EXPECT_EQ(8, m_Manager->InstanceIDForPathAndPathID("first", 1));
    EXPECT_EQ(c, m_Manager->InstanceIDForPathAndPathID("second", 1));

    // The highest ID is 8 here. The floor lifts it to 10000, so the next ID is 10002.
    m_Manager->RaiseInstanceIDFloor();
    EXPECT_EQ(10002, m_Manager->InstanceIDForPathAndPathID("third", 1));
    m_Manager->RaiseInstanceIDFloor(); // above the floor already: unchanged
    EXPECT_EQ(10004, m_Manager->InstanceIDForPathAndPathID("third", 2));
}

TEST_F(PersistentManagerTest, RemapperNeverPassesTheSigned32BitLimit)
{
    LogCapture log;
    Remapper& remapper = m_Manager->GetRemapper();
    // This leaves room for exactly two more IDs below the largest even positive value, 0x7FFFFFFE.
    remapper.SetHighestID(0x7FFFFFFA);
    // A block for path IDs up to 10 would wrap: refused, nothing reserved.
    EXPECT_FALSE(remapper.PreallocateIDs(0, 10));
    EXPECT_EQ(-1, remapper.GetPreallocatedFileIndex());
    EXPECT_EQ(0x7FFFFFFC, remapper.FileAndPathIDToID(0, 1));
    EXPECT_EQ(0x7FFFFFFE, remapper.FileAndPathIDToID(0, 2));
    // The third ID would be 0x80000000, so the remapper logs an error and returns 0.
    EXPECT_EQ(0, remapper.FileAndPathIDToID(0, 3));
    EXPECT_TRUE(log.Contains("No instance IDs are left for objects of serialized files."));
    // The highest ID is reset so that TearDown's loop does not walk about a billion IDs.
    remapper.SetHighestID(0);
}

TEST_F(PersistentManagerTest, CrossFileReferencesResolveThroughExternalsToInstanceIDs)
{
    SerializedFileWriter shared;
    shared.AddObject(5, kAwakeClass, AwakeBytes(50, 0, 0));
    Write("shared.assets", shared);
    SerializedFileWriter level;
    // Strong reference file ID 1 is the first external, "shared.assets". Weak reference file ID 0
    // is this file.
    level.AddObject(1, kAwakeClass, AwakeBytes(10, 1, 5, 0, 2)); // strong: shared path 5, weak: own path 2
    level.AddObject(2, kAwakeClass, AwakeBytes(20, 0, 0));
    // Only the path name of the external entry matters to these checks.
    level.externals.push_back({"", {0, 0, 0, 0}, 0, "shared.assets"});
    Write("level", level);

    SInt32 first = m_Manager->InstanceIDForPathAndPathID("level", 1);
    TestAwakeObject* object = Load(first);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(10, object->m_Value);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(m_Manager->InstanceIDForPathAndPathID("shared.assets", 5), object->m_Strong.GetInstanceID());
    EXPECT_EQ(m_Manager->InstanceIDForPathAndPathID("level", 2), object->m_Weak.GetInstanceID());
    // Following the reference loads the other file's object on demand.
    TestAwakeObject* shared5 = dynamic_cast<TestAwakeObject*>(object->m_Strong.Get());
    ASSERT_NE(nullptr, shared5);
    EXPECT_EQ(50, shared5->m_Value);
    // The journal shows the shared object loads only when the reference is followed, not together
    // with the level.
    EXPECT_EQ(std::vector<std::string>(
                  {"load1:" + std::to_string(first), "load1:" + std::to_string(shared5->GetInstanceID())}),
              TestAwakeObject::Journal());

    // Writing back: the level's own object is file ID 0, the shared one its first external.
    m_Manager->PushActiveFile(m_Manager->FileIndexForPath("level", false));
    LocalSerializedObjectIdentifier own = m_Manager->InstanceIDToReference(object->m_Weak.GetInstanceID());
    LocalSerializedObjectIdentifier other = m_Manager->InstanceIDToReference(shared5->GetInstanceID());
    // A file the level never named is appended to its externals.
    LocalSerializedObjectIdentifier added =
        m_Manager->InstanceIDToReference(m_Manager->InstanceIDForPathAndPathID("third", 7));
    // An ID that no file knows maps to (0, 0).
    LocalSerializedObjectIdentifier unknown = m_Manager->InstanceIDToReference(123456);
    m_Manager->PopActiveFile();
    EXPECT_EQ(0, own.localSerializedFileIndex);
    EXPECT_EQ(2, own.localIdentifierInFile);
    EXPECT_EQ(1, other.localSerializedFileIndex);
    EXPECT_EQ(5, other.localIdentifierInFile);
    // The level's first external is index 1, and "third" is appended as external 1, which becomes
    // local file index 2.
    EXPECT_EQ(2, added.localSerializedFileIndex);
    EXPECT_EQ(7, added.localIdentifierInFile);
    EXPECT_EQ("third", m_Manager->FileForPath("level")->GetExternal(1).pathName);
    EXPECT_EQ(0, unknown.localSerializedFileIndex);
    EXPECT_EQ(0, unknown.localIdentifierInFile);
}

TEST_F(PersistentManagerTest, ExternalNamesThatLeaveTheDataFolderAreRefused)
{
    SerializedFileWriter outside;
    outside.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 0));
    Write("victim", outside);
    SerializedFileWriter level;
    level.AddObject(1, kAwakeClass, AwakeBytes(10, 1, 1, 2, 1));
    level.AddObject(2, kAwakeClass, AwakeBytes(20, 3, 1, 4, 1));
    level.AddObject(3, kAwakeClass, AwakeBytes(30, 5, 1, 0, 0));
    // These become externals 1 to 5 in this order. Object 1 points at externals 1 and 2, object 2
    // at 3 and 4, and object 3 at 5.
    for (const char* name : {"/etc/passwd", "../victim", "sub/victim", "sub\\victim", "victim"})
        level.externals.push_back({"", {0, 0, 0, 0}, 0, name});
    Write("level", level);

    LogCapture log;
    TestAwakeObject* first = Load(m_Manager->InstanceIDForPathAndPathID("level", 1));
    ASSERT_NE(nullptr, first);
    // All four refusals are logged after loading only the first object, so names are checked when
    // the file's externals are read, not per reference.
    for (const char* name : {"/etc/passwd", "../victim", "sub/victim", "sub\\victim"})
        EXPECT_TRUE(log.Contains(Format("Refusing the external file reference '%s': only plain file names in the "
                                        "data folder are allowed.",
                                        name)))
            << name;
    // A reference through a refused external resolves to instance ID 0.
    EXPECT_EQ(0, first->m_Strong.GetInstanceID());
    EXPECT_EQ(0, first->m_Weak.GetInstanceID());
    TestAwakeObject* second = Load(m_Manager->InstanceIDForPathAndPathID("level", 2));
    EXPECT_EQ(0, second->m_Strong.GetInstanceID());
    EXPECT_EQ(0, second->m_Weak.GetInstanceID());
    // The plain name is accepted and resolves in the data folder.
    TestAwakeObject* third = Load(m_Manager->InstanceIDForPathAndPathID("level", 3));
    EXPECT_EQ(m_Manager->InstanceIDForPathAndPathID("victim", 1), third->m_Strong.GetInstanceID());
    EXPECT_NE(nullptr, third->m_Strong.Get());

    // This slash-containing name is accepted, while "" and ".." are refused.
    EXPECT_TRUE(IsAcceptedExternalFileName("Library/Vezud Default Resources"));
    EXPECT_FALSE(IsAcceptedExternalFileName(""));
    EXPECT_FALSE(IsAcceptedExternalFileName(".."));
}

TEST_F(PersistentManagerTest, MissingFilesLoadNothingSilentlyAndAreRetried)
{
    LogCapture log;
    SInt32 id = m_Manager->InstanceIDForPathAndPathID("later", 1);
    // The missing file yields null, and the captured log below must stay empty.
    EXPECT_EQ(nullptr, m_Manager->LoadObject(id));
    EXPECT_FALSE(m_Manager->IsAvailableInFile(id));
    EXPECT_EQ(nullptr, m_Manager->LoadObject(999998)); // no file knows it
    EXPECT_EQ("", log.Text());
    SerializedFileWriter later;
    later.AddObject(1, kAwakeClass, AwakeBytes(7, 0, 0));
    Write("later", later);
    // The file now exists, and it is found without any reset of the earlier failed lookup.
    EXPECT_TRUE(m_Manager->IsAvailableInFile(id));
    EXPECT_EQ(kAwakeClass, m_Manager->ClassIDInFile("later", 1));
    // A path ID the file does not hold gives -1.
    EXPECT_EQ(-1, m_Manager->ClassIDInFile("later", 2));
    TestAwakeObject* object = Load(id);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(7, object->m_Value);
}

TEST_F(PersistentManagerTest, UnusedStreamsCloseAndMemoryStreamsStay)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(3, 0, 0));
    Write("disk", builder);
    std::vector<UInt8> bytes = builder.Build();
    UInt8* blocks[1] = {bytes.data()};

    ASSERT_NE(nullptr, Load(m_Manager->InstanceIDForPathAndPathID("disk", 1)));
    // The whole file is passed as a single memory block, starting at offset 0.
    ASSERT_TRUE(m_Manager->OpenStreamFromMemory("bundle", blocks, 0, bytes.size()));
    // Stream names match regardless of letter case, but memory stream names match only in exact
    // case ("Bundle" fails).
    EXPECT_TRUE(m_Manager->IsStreamLoaded("DISK"));
    EXPECT_TRUE(m_Manager->IsMemoryStreamName("bundle"));
    EXPECT_FALSE(m_Manager->IsMemoryStreamName("Bundle"));
    EXPECT_EQ(2u, m_Manager->GetOpenStreamCount());

    LogCapture log;
    // Only the disk stream counts as unused. The memory stream stays open, leaving one stream
    // loaded.
    m_Manager->CloseUnusedStreams();
    EXPECT_EQ("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n",
              log.Take());
    EXPECT_FALSE(m_Manager->IsStreamLoaded("disk"));
    EXPECT_TRUE(m_Manager->IsStreamLoaded("bundle"));
    // The memory stream's object loads through the stream that stayed.
    EXPECT_NE(nullptr, Load(m_Manager->InstanceIDForPathAndPathID("bundle", 1)));
    m_Manager->CloseStream("bundle");
    EXPECT_FALSE(m_Manager->IsStreamLoaded("bundle"));
    EXPECT_FALSE(m_Manager->IsMemoryStreamName("bundle"));
    // A closed disk stream opens again on the next request.
    SInt32 diskID = m_Manager->InstanceIDForPathAndPathID("disk", 1);
    // The object is destroyed first, because LoadObject returns an object already in memory
    // without opening the stream again.
    Object::DestroyLocked(InstanceIDToObject(diskID));
    EXPECT_NE(nullptr, Load(diskID));
    EXPECT_TRUE(m_Manager->IsStreamLoaded("disk"));
}

TEST_F(PersistentManagerTest, PathRemapsKeepTheFirstMappingAndIgnoreLetterCase)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(9, 0, 0));
    Write("vezud default resources", builder);
    // kBuiltinResourcesPath matches the later key when letter case is ignored, so the second
    // SetPathRemap is ignored.
    m_Manager->SetPathRemap(kBuiltinResourcesPath, "vezud default resources");
    m_Manager->SetPathRemap("Library/Vezud Default Resources", "elsewhere");
    EXPECT_EQ("vezud default resources", m_Manager->ResolvePathRemap("LIBRARY/vezud default resources"));
    EXPECT_EQ("other", m_Manager->ResolvePathRemap("other"));
    TestAwakeObject* builtin = Load(m_Manager->InstanceIDForPathAndPathID(kBuiltinResourcesPath, 1));
    ASSERT_NE(nullptr, builtin);
    // The object is loaded through the builtin path, and the test expects hide flags 0xF on it.
    EXPECT_EQ(0xF, builtin->GetHideFlags());
    // Remapping to an empty name removes the remap.
    m_Manager->SetPathRemap(kBuiltinResourcesPath, "");
    EXPECT_EQ(kBuiltinResourcesPath, m_Manager->ResolvePathRemap(kBuiltinResourcesPath));
}

TEST_F(PersistentManagerTest, DetachingAndReloading)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 0));
    builder.AddObject(2, kAwakeClass, AwakeBytes(2, 0, 0));
    Write("file", builder);
    SInt32 first = m_Manager->InstanceIDForPathAndPathID("file", 1);
    SInt32 second = m_Manager->InstanceIDForPathAndPathID("file", 2);
    TestAwakeObject* object = Load(first);
    ASSERT_NE(nullptr, object);

    // A run-time object is not touched.
    TestAwakeObject* runtime = ProduceObject<TestAwakeObject>();
    // A run-time object has no file entry, so detaching it changes nothing.
    m_Manager->DetachObject(runtime->GetInstanceID(), 1);
    EXPECT_FALSE(runtime->IsPersistent());
    Object::DestroyLocked(runtime);

    object->m_Value = 99;
    // ReloadFromDisk reads the file again, overwriting 99 with the stored 1.
    EXPECT_TRUE(m_Manager->ReloadFromDisk(object));
    EXPECT_EQ(1, object->m_Value);

    // Mode 1 destroys the object in its file and forgets its ID.
    m_Manager->DetachObject(first, 1);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_FALSE(m_Manager->FileForPath("file")->IsAvailable(1));
    EXPECT_FALSE(m_Manager->IsAvailableInFile(first));
    LogCapture log;
    EXPECT_FALSE(m_Manager->ReloadFromDisk(object));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    EXPECT_TRUE(m_Manager->IsAvailableInFile(second));

    // Mode 0 keeps the file's record.
    Load(second);
    // Mode 0 still leaves path ID 2 available in the file.
    m_Manager->DetachObject(second, 0);
    EXPECT_TRUE(m_Manager->FileForPath("file")->IsAvailable(2));
}

// ---- threaded loading ---------------------------------------------------------------------------

TEST_F(PersistentManagerTest, WholeFileLoadWithPreallocatedIDs)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 3));
    builder.AddObject(3, kAwakeClass, AwakeBytes(3, 0, 1));
    Write("level", builder);
    // After this call the highest ID is 2, so the preallocated block for "level" starts at 4.
    m_Manager->InstanceIDForPathAndPathID("before", 1); // highest is 2

    std::vector<SInt32> pathIDs;
    std::vector<SInt32> ids;
    float reported = -1;
    LoadProgress progress;
    progress.output = &reported;
    std::thread loader([&]
                       { EXPECT_EQ(0, m_Manager->LoadWholeFileThreaded("level", pathIDs, ids, -1, true, &progress)); });
    loader.join();
    EXPECT_EQ(std::vector<SInt32>({1, 3}), pathIDs);
    SInt32 first = 4;
    EXPECT_EQ(std::vector<SInt32>({first + 2, first + 6}), ids);
    EXPECT_FLOAT_EQ(1.0f, reported);
    EXPECT_TRUE(m_Manager->HasLoadedObjectsWaiting());
    // A waiting object is reachable only through FindLoadedObject until it is integrated.
    EXPECT_EQ(nullptr, InstanceIDToObject(first + 6)); // not reachable before integration
    TestAwakeObject* waiting = dynamic_cast<TestAwakeObject*>(m_Manager->FindLoadedObject(first + 6));
    ASSERT_NE(nullptr, waiting);
    // Object 3's strong reference (0, 1) resolves to the preallocated ID 6.
    EXPECT_EQ(first + 2, waiting->m_Strong.GetInstanceID());
    EXPECT_TRUE(m_Manager->IsBeingLoaded(first + 6));

    m_Manager->IntegrateAllLoadedObjects();
    EXPECT_FALSE(m_Manager->HasLoadedObjectsWaiting());
    Object* object = InstanceIDToObject(first + 6);
    ASSERT_NE(nullptr, object);
    // Once integrated, preallocated IDs no longer map back to the file, so the object is not
    // persistent.
    EXPECT_FALSE(object->IsPersistent());
    SInt32 fileIndex;
    SInt32 pathID;
    EXPECT_FALSE(m_Manager->InstanceIDToFileIndexAndPathID(first + 6, &fileIndex, &pathID));
    // The block reserved IDs up to 4 + 2×3 = 10, the highest path ID.
    EXPECT_EQ(first + 6, m_Manager->GetRemapper().GetHighestID());
    // Both thread-side steps run before either main-thread awake.
    std::vector<std::string> expected = {"thread:6", "thread:10", "load3:6", "load3:10"};
    EXPECT_EQ(expected, TestAwakeObject::Journal());
    Object::DestroyLocked(InstanceIDToObject(first + 2));
    Object::DestroyLocked(object);
}

TEST_F(PersistentManagerTest, PreallocationThatWouldOverflowFallsBackToPerObjectIDs)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 0));
    // Here the block would end at 4 + 2×0x40000000 = 0x80000004, past the limit. The load falls
    // back to one ID per object: 4, then 6.
    builder.AddObject(0x40000000, kAwakeClass, AwakeBytes(2, 0, 0)); // first + 2 x path ID passes 2^31
    Write("level", builder);
    m_Manager->InstanceIDForPathAndPathID("before", 1);
    std::vector<SInt32> pathIDs;
    std::vector<SInt32> ids;
    ASSERT_EQ(0, m_Manager->LoadWholeFileThreaded("level", pathIDs, ids, -1, true, nullptr));
    EXPECT_EQ(std::vector<SInt32>({4, 6}), ids);
    EXPECT_EQ(-1, m_Manager->GetRemapper().GetPreallocatedFileIndex());
    EXPECT_EQ(6, m_Manager->GetRemapper().GetHighestID());
    m_Manager->IntegrateAllLoadedObjects();
    ASSERT_NE(nullptr, InstanceIDToObject(6));
    // These IDs are recorded in the remapper's maps, unlike the preallocated ones in the test
    // above.
    EXPECT_TRUE(InstanceIDToObject(6)->IsPersistent()); // named one by one: the remapper keeps them
}

TEST_F(PersistentManagerTest, ThreadedLoadIntegratesWithinABudgetWhileFramesRun)
{
    SerializedFileWriter builder;
    const int kCount = 200;
    for (int i = 1; i <= kCount; ++i)
        builder.AddObject(UInt64(i), kAwakeClass, AwakeBytes(i, 0, i == kCount ? 1 : i + 1));
    Write("level", builder);

    std::atomic<bool> done{false};
    std::vector<SInt32> pathIDs;
    std::vector<SInt32> ids;
    std::thread loader(
        [&]
        {
            m_Manager->LoadWholeFileThreaded("level", pathIDs, ids, -1, false, nullptr);
            // WaitUntilIntegrated turns integration on. The main loop below can integrate only
            // after this call, and done is set once it returns.
            m_Manager->WaitUntilIntegrated();
            done = true;
        });
    int frames = 0;
    while (!done.load())
    {
        ++frames;
        // A zero budget still moves objects once integration is on. The test expects more than one
        // frame before the loader finishes.
        m_Manager->IntegrateLoadedObjects(0.0); // at least one object per call once integration is on
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(m_Manager->HasLoadedObjectsWaiting());
    EXPECT_FALSE(m_Manager->IsIntegrating());
    ASSERT_EQ(size_t(kCount), ids.size());
    for (int i = 0; i < kCount; ++i)
    {
        TestAwakeObject* object = dynamic_cast<TestAwakeObject*>(InstanceIDToObject(ids[size_t(i)]));
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(object->IsPersistent());
        EXPECT_EQ(i + 1, object->m_Value);
    }
    // Integration keeps the reading order, after every thread-side step.
    const std::vector<std::string>& journal = TestAwakeObject::Journal();
    // Each object logs one thread-side entry and one main-thread entry.
    ASSERT_EQ(size_t(2 * kCount), journal.size());
    size_t next = 0;
    for (const std::string& entry : journal)
    {
        // rfind with position 0 tests whether the entry starts with "load3:".
        if (entry.rfind("load3:", 0) == 0)
        {
            EXPECT_EQ("load3:" + std::to_string(ids[next++]), entry);
        }
    }
    EXPECT_EQ(size_t(kCount), next);
}

TEST_F(PersistentManagerTest, MainThreadTakesAWaitingObjectAtOnce)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 0));
    builder.AddObject(2, kAwakeClass, AwakeBytes(2, 0, 0));
    Write("level", builder);
    SInt32 first = m_Manager->InstanceIDForPathAndPathID("level", 1);
    SInt32 second = m_Manager->InstanceIDForPathAndPathID("level", 2);
    SInt32 list[] = {first, second};
    float reported = 0;
    LoadProgress progress;
    progress.output = &reported;
    // With a total of 4, the two objects loaded here report 2/4 = 0.5.
    progress.total = 4;
    std::thread loader([&] { m_Manager->LoadObjectListThreaded(list, 2, &progress); });
    loader.join();
    EXPECT_FLOAT_EQ(0.5f, reported);

    // Integration is off outside WaitUntilIntegrated: nothing happens.
    m_Manager->IntegrateLoadedObjects(1.0);
    EXPECT_TRUE(m_Manager->HasLoadedObjectsWaiting());
    // Following a reference to a waiting object integrates it with mode 3.
    Object* object = PPtr<Object>(second).Get();
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(object, InstanceIDToObject(second));
    EXPECT_EQ("load3:" + std::to_string(second), TestAwakeObject::Journal().back());
    EXPECT_EQ(object, m_Manager->LoadObject(second)); // in memory now; no second read
    // The object was already taken, so the waiting list no longer holds it.
    EXPECT_EQ(nullptr, m_Manager->TakeLoadedObject(second));

    // A list load skips objects already in memory or waiting, and still advances.
    std::thread again([&] { m_Manager->LoadObjectListThreaded(list, 2, &progress); });
    again.join();
    EXPECT_FLOAT_EQ(1.0f, reported);
    m_Manager->IntegrateAllLoadedObjects();
    // The four entries are two thread-side steps from the first list load and one load3 per
    // object. The skipped second load added none.
    EXPECT_EQ(4u, TestAwakeObject::Journal().size());

    LoadProgress empty;
    empty.output = &reported;
    // A LoadProgress with no total set still reports 1 after an advance.
    empty.Advance(1);
    EXPECT_FLOAT_EQ(1.0f, reported);
}

TEST_F(PersistentManagerTest, LoadingThreadFollowsReferencesWithoutIntegrating)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 2));
    builder.AddObject(2, kAwakeClass, AwakeBytes(2, 0, 0));
    Write("level", builder);
    SInt32 first = m_Manager->InstanceIDForPathAndPathID("level", 1);
    SInt32 second = m_Manager->InstanceIDForPathAndPathID("level", 2);
    Object* followed = nullptr;
    Object* again = nullptr;
    std::thread loader(
        [&]
        {
            Object* object = m_Manager->LoadObjectThreaded(first);
            // Loading the first object also loaded the object it references, so that object is
            // visible here from the loading thread.
            followed = InstanceIDToObjectThreadSafe(dynamic_cast<TestAwakeObject*>(object)->m_Strong.GetInstanceID());
            again = m_Manager->LoadObjectThreaded(second);
        });
    loader.join();
    ASSERT_NE(nullptr, followed);
    EXPECT_EQ(followed, again);
    EXPECT_EQ(second, followed->GetInstanceID());
    // The main thread does not see the object until it is integrated.
    EXPECT_EQ(nullptr, InstanceIDToObject(second));
    EXPECT_TRUE(m_Manager->IsAvailableInFile(second));
    m_Manager->IntegrateAllLoadedObjects();
    EXPECT_FALSE(m_Manager->IsBeingLoaded(first));
    EXPECT_EQ(followed, InstanceIDToObject(second));
}

namespace
{
// The state is set back to 0 by each test that uses the hook.
std::atomic<int> s_HookState{0}; // 1: the loading thread waits in the hook, 2: released
void WaitInHook()
{
    s_HookState = 1;
    while (s_HookState.load() != 2)
        std::this_thread::yield();
}
} // namespace

TEST_F(PersistentManagerTest, IntegrationStallsOnAnObjectStillBeingReadAndResumes)
{
    SerializedFileWriter builder;
    builder.AddObject(1, kAwakeClass, AwakeBytes(1, 0, 0));
    Write("level", builder);
    SInt32 id = m_Manager->InstanceIDForPathAndPathID("level", 1);
    s_HookState = 0;
    // The hook holds the loader inside the thread-side step of the object, so the object sits in
    // the queue unfinished.
    TestAwakeObject::s_ThreadedHook = &WaitInHook;
    std::thread loader([&] { m_Manager->LoadObjectThreaded(id); });
    std::thread waiter(
        [&]
        {
            while (s_HookState.load() != 1)
                std::this_thread::yield();
            // The waiter enters WaitUntilIntegrated only after the loader is in the hook, which
            // turns integration on while the object is still being read.
            m_Manager->WaitUntilIntegrated();
        });
    // Both conditions are needed. The hook shows the object is queued, and IsIntegrating shows the
    // waiter has started.
    while (s_HookState.load() != 1 || !m_Manager->IsIntegrating())
        std::this_thread::yield();

    // Integration only tries the queue's lock, which the waiter takes while it polls: try until one pass ran.
    LogCapture log;
    const char* stalled = "Stalling Integration because ThreadAwake for object is not completed";
    // Up to 10000 attempts are made, because a pass that fails to take the lock logs nothing.
    for (int attempt = 0; attempt < 10000 && !log.Contains(stalled); ++attempt)
    {
        m_Manager->IntegrateLoadedObjects(1.0);
        std::this_thread::yield();
    }
    EXPECT_TRUE(log.Contains(stalled));
    EXPECT_EQ(nullptr, InstanceIDToObject(id));
    EXPECT_TRUE(m_Manager->IsBeingLoaded(id));

    // Releasing the hook lets the loader finish. The main thread then integrates until the queue
    // is empty, which lets the waiter return.
    s_HookState = 2;
    loader.join();
    // The hook is a static, so it is cleared before other tests run.
    TestAwakeObject::s_ThreadedHook = nullptr;
    while (m_Manager->HasLoadedObjectsWaiting())
        m_Manager->IntegrateLoadedObjects(1.0);
    waiter.join();
    EXPECT_NE(nullptr, InstanceIDToObject(id));
    EXPECT_FALSE(m_Manager->IsIntegrating());
}

// A large level waits whole in the list: waiting objects are found, taken and cleared by instance ID anywhere in
// it, and the rest integrates in reading order.
TEST_F(PersistentManagerTest, LargeLevelWaitingObjectsAreFoundByID)
{
    SerializedFileWriter builder;
    const int kCount = 20000;
    for (int i = 1; i <= kCount; ++i)
        builder.AddObject(UInt64(i), kAwakeClass, AwakeBytes(i, 0, 0));
    Write("level", builder);
    std::vector<SInt32> pathIDs;
    std::vector<SInt32> ids;
    std::thread loader([&] { m_Manager->LoadWholeFileThreaded("level", pathIDs, ids, -1, false, nullptr); });
    loader.join();
    ASSERT_EQ(size_t(kCount), ids.size());
    // This ID lies beyond every loaded ID, so no file object has it.
    const SInt32 unknown = ids.back() + 1000;
    EXPECT_EQ(nullptr, m_Manager->FindLoadedObject(unknown));
    EXPECT_FALSE(m_Manager->IsBeingLoaded(unknown));

    // The last thousand, newest first, are taken by following references to them.
    const int kTaken = 1000;
    // Taking the newest objects first means each lookup must find an object far down a list of
    // 20000.
    for (int i = kCount - 1; i >= kCount - kTaken; --i)
    {
        const SInt32 id = ids[size_t(i)];
        ASSERT_TRUE(m_Manager->IsBeingLoaded(id)) << i;
        Object* waiting = m_Manager->FindLoadedObject(id);
        ASSERT_NE(nullptr, waiting) << i;
        // Get integrates the waiting object at once, so a second FindLoadedObject on the same ID
        // returns null.
        EXPECT_EQ(waiting, PPtr<Object>(id).Get()) << i;
        EXPECT_EQ(nullptr, m_Manager->FindLoadedObject(id)) << i;
        EXPECT_EQ(waiting, InstanceIDToObject(id)) << i;
    }
    std::vector<SInt32> cleared = ids;
    cleared.push_back(unknown);
    // Each entry the manager knows as loaded or pending, whether taken or still waiting, is set to
    // 0. The unknown ID is left as it is.
    m_Manager->ClearLoadedOrPendingIDs(cleared.data(), int(cleared.size()));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(0, cleared[size_t(i)]) << i;
    EXPECT_EQ(unknown, cleared.back());

    TestAwakeObject::Journal().clear();
    m_Manager->IntegrateAllLoadedObjects();
    EXPECT_FALSE(m_Manager->HasLoadedObjectsWaiting());
    // Only the 19000 objects that were not taken remain, and they integrate from the first one
    // read.
    ASSERT_EQ(size_t(kCount - kTaken), TestAwakeObject::Journal().size());
    EXPECT_EQ("load3:" + std::to_string(ids[0]), TestAwakeObject::Journal().front());
    for (int i = 0; i < kCount; ++i)
    {
        TestAwakeObject* object = dynamic_cast<TestAwakeObject*>(InstanceIDToObject(ids[size_t(i)]));
        ASSERT_NE(nullptr, object) << i;
        EXPECT_EQ(i + 1, object->m_Value);
    }
}
