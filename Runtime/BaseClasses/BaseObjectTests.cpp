/*
 * Tests the object root and class registry through three test classes: the abstract TestAsset
 * (100), TestTexture (101) derived from it, and TestSound (102). Most tests share one process, so
 * RegisterTestClasses runs once and each test destroys every object it produces. Later counts such
 * as FindAllDerivedObjects(0) see all live objects. A RecordingPersistentManager is installed as
 * the persistent manager and records the loads and detaches asked for by PPtr, ObjectRefSlot and
 * DestroyAndUnpersist. Tests that need process-wide starting state (the run-time ID counter, the
 * map's bucket count, the class-ID count) run in a child process through EXPECT_EXIT.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Serialize/PersistentManager.h"
#include "Testing/FakeGCHandles.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedSwitch.h"

namespace
{
// The last argument marks this class abstract: it gets a record but no factory, so ProduceObject
// returns null for ID 100.
class TestAsset : public Object
{
    DECLARE_OBJECT_CLASS(TestAsset, Object, 100, true)
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(TestAsset)

class TestTexture : public TestAsset
{
    DECLARE_OBJECT_CLASS(TestTexture, TestAsset, 101, false)
public:
    TestTexture(MemoryLabel label, ObjectCreationMode mode)
        : TestAsset(label, mode)
    {
        // These counters show whether the registry's destroy calls ran the destructor.
        ++s_Constructed;
    }
    ~TestTexture() override { ++s_Destroyed; }
    static int s_Constructed;
    static int s_Destroyed;
};
int TestTexture::s_Constructed = 0;
int TestTexture::s_Destroyed = 0;
IMPLEMENT_OBJECT_CLASS(TestTexture)

class TestSound : public Object
{
    DECLARE_OBJECT_CLASS(TestSound, Object, 102, false)
public:
    TestSound(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(TestSound)

// Only the derived class registers its callbacks: its register routine registers the base chain.
void RegisterTestClasses()
{
    // The registry is process-wide and a repeated lifecycle registration is reported as an error,
    // so the classes are registered once per process.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // This sets the class-ID count to 221, which covers IDs 100 to 102 and the fresh IDs from 181
    // used by the duplicate test.
    RegisterPlayerMaximumClassID();
    RegisterClassLifecycleCallbacks(Object::GetClassIDStatic(), &Object::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(TestTexture::GetClassIDStatic(), &TestTexture::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(TestSound::GetClassIDStatic(), &TestSound::RegisterClass, nullptr, nullptr);
    InitializeClassRegistry();
}

// Records what the object root asks of the persistent manager.
class RecordingPersistentManager : public PersistentManager
{
public:
    // It installs itself for its lifetime, so it must outlive every lookup the test makes.
    RecordingPersistentManager() { SetPersistentManagerInstance(this); }
    ~RecordingPersistentManager() override { SetPersistentManagerInstance(nullptr); }

    void DetachObject(SInt32 instanceID, int mode) override
    {
        detached.emplace_back(instanceID, mode);
        // It forwards after recording, so the base class's detach still happens.
        PersistentManager::DetachObject(instanceID, mode);
    }
    Object* LoadObject(SInt32 instanceID) override
    {
        loads.push_back(instanceID);
        // It returns whatever the test set, regardless of the ID, and null by default.
        return loadResult;
    }
    Object* LoadObjectThreaded(SInt32 instanceID) override
    {
        threadedLoads.push_back(instanceID);
        return loadResult;
    }

    std::vector<std::pair<SInt32, int>> detached;
    std::vector<SInt32> loads;
    std::vector<SInt32> threadedLoads;
    Object* loadResult = nullptr;
};

class BaseObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// ID 0 asks for a fresh run-time ID.
TestTexture* NewTexture()
{
    return static_cast<TestTexture*>(
        ProduceObject(TestTexture::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

TEST_F(BaseObjectTest, RegistryQueries)
{
    EXPECT_EQ(ClassIDToName(101), "TestTexture");
    EXPECT_EQ(ClassIDToName(0), "Object");
    // 150 is inside the range but has no record.
    EXPECT_EQ(ClassIDToName(150), "");
    EXPECT_EQ(ClassNameToID("TestSound"), 102);
    EXPECT_EQ(ClassNameToID(std::string("TestAsset")), 100);
    EXPECT_EQ(ClassNameToID("NoSuchClass"), -1);
    EXPECT_EQ(ClassIDToBaseClassID(101), 100);
    EXPECT_EQ(ClassIDToBaseClassID(100), 0);
    ASSERT_NE(ClassIDToClassRecord(101), nullptr);
    EXPECT_EQ(ClassIDToClassRecord(101)->base, ClassIDToClassRecord(100));
    EXPECT_EQ(ClassIDToClassRecord(101)->instanceSize, int(sizeof(TestTexture)));
    EXPECT_EQ(ClassIDToClassRecord(150), nullptr);
    // 221 comes from RegisterPlayerMaximumClassID in RegisterTestClasses.
    EXPECT_EQ(GetClassIDCount(), 221);

    std::vector<int> derived;
    FindDerivedClasses(100, derived, false);
    // The base itself is listed first, then its derived IDs in ascending order.
    EXPECT_EQ(derived, (std::vector<int>{100, 101}));
    derived.clear();
    FindDerivedClasses(0, derived, true);
    // The non-abstract filter drops 0 and 100, leaving only the classes with factories.
    EXPECT_EQ(derived, (std::vector<int>{101, 102}));
    derived.clear();
    FindDerivedClasses(0, derived, false);
    EXPECT_EQ(derived, (std::vector<int>{0, 100, 101, 102}));
}

TEST_F(BaseObjectTest, DerivationIsOneBitAndFalseOutsideTheRange)
{
    TestTexture* texture = NewTexture();
    EXPECT_TRUE(texture->IsDerivedFrom(101));
    EXPECT_TRUE(texture->IsDerivedFrom(100));
    EXPECT_TRUE(texture->IsDerivedFrom(0));
    EXPECT_FALSE(texture->IsDerivedFrom(102));
    EXPECT_EQ(texture->GetClassName(), "TestTexture");
    // 221 equals the count, so it is the first ID outside the range.
    for (int outside : {-1, 221, 5000})
    {
        EXPECT_FALSE(texture->IsDerivedFrom(outside));
        EXPECT_FALSE(Object::IsDerivedFromClassID(outside, 0));
    }
    Object::DestroyLocked(texture);
}

TEST_F(BaseObjectTest, ProduceAndDestroy)
{
    EXPECT_EQ(ProduceObject(150, 0, kMemBaseObject, kCreateObjectDefault), nullptr); // not registered
    EXPECT_EQ(ProduceObject(100, 0, kMemBaseObject, kCreateObjectDefault), nullptr); // no factory
    int destroyedBefore = TestTexture::s_Destroyed;

    TestTexture* texture = NewTexture();
    ASSERT_NE(texture, nullptr);
    SInt32 id = texture->GetInstanceID();
    // Run-time IDs are negative and even, and each next one is 2 lower.
    EXPECT_LT(id, 0);
    EXPECT_EQ(id % 2, 0);
    EXPECT_EQ(texture->GetMemoryLabel(), kMemBaseObject);
    EXPECT_EQ(InstanceIDToObject(id), texture);
    EXPECT_TRUE(Object::IsAvailable(id));

    TestTexture* next = NewTexture();
    EXPECT_EQ(next->GetInstanceID(), id - 2);

    Object::DestroyLocked(texture);
    EXPECT_EQ(TestTexture::s_Destroyed, destroyedBefore + 1);
    EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);
    EXPECT_FALSE(Object::IsAvailable(id));
    // Null is accepted and does nothing.
    Object::DestroyLocked(nullptr);
    // Destroying by ID also runs the destructor.
    Object::UnloadFromMemory(next->GetInstanceID());
    EXPECT_EQ(TestTexture::s_Destroyed, destroyedBefore + 2);
}

TEST_F(BaseObjectTest, GivenInstanceIDsByCreationMode)
{
    // With the default mode, a given ID enters the map at once.
    Object* main = ProduceObject(101, 2000, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(InstanceIDToObjectNoLock(2000), main);

    // From the loading thread: entered only at integration.
    Object* loaded = ProduceObject(101, 2002, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(loaded->GetInstanceID(), 2002);
    EXPECT_EQ(InstanceIDToObjectNoLock(2002), nullptr);
    RegisterInstanceLocked(loaded);
    EXPECT_EQ(InstanceIDToObjectNoLock(2002), loaded);

    // The test takes the lock itself; the NoLock mode relies on that and does not lock again.
    ObjectMapLock();
    Object* locked = ProduceObject(101, 2004, kMemBaseObject, kCreateObjectDefaultNoLock);
    ObjectMapUnlock();
    EXPECT_EQ(InstanceIDToObject(2004), locked);

    // A second registration of a taken ID keeps the first entry.
    Object* clash = ProduceObject(102, 2000, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(InstanceIDToObjectNoLock(2000), main);

    // 2006 has no object and 0 is the null ID, so both stay as they are.
    SInt32 ids[] = {2000, 2006, 2002, 0};
    ClearInstanceIDsInMemory(ids, 4);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 2006);
    EXPECT_EQ(ids[2], 0);

    // Destroying the clashing object leaves the original entry alone.
    Object::DestroyLocked(clash);
    EXPECT_EQ(InstanceIDToObjectNoLock(2000), main);
    for (Object* object : {main, loaded, locked})
        Object::DestroyLocked(object);
    // Once the first object is gone, 2000 has no entry, although the clashing object had used the
    // same ID.
    EXPECT_EQ(InstanceIDToObjectNoLock(2000), nullptr);
}

TEST_F(BaseObjectTest, FindAllDerivedObjectsSorted)
{
    std::vector<Object*> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(NewTexture());
    made.push_back(ProduceObject(102, 0, kMemBaseObject, kCreateObjectDefault));

    std::vector<SInt32> ids;
    EXPECT_EQ(Object::FindAllDerivedObjects(100, &ids, true), 3);
    // Sorting is ascending by ID, and IDs fall as objects are made, so the last made comes first.
    // For example, if made[0] got -12, the order is -16, -14, -12.
    EXPECT_EQ(ids, (std::vector<SInt32>{made[2]->GetInstanceID(), made[1]->GetInstanceID(), made[0]->GetInstanceID()}));
    // A null out vector only counts. Base 0 counts every live object, so this holds only because
    // earlier tests destroyed theirs.
    EXPECT_EQ(Object::FindAllDerivedObjects(0, nullptr, false), 4);
    std::vector<Object*> pointers;
    EXPECT_EQ(Object::FindAllDerivedObjectPointers(102, &pointers, true), 1);
    EXPECT_EQ(pointers[0], made[3]);
    for (Object* object : made)
        Object::DestroyLocked(object);
}

TEST(InstanceIDHash, MixesLikeTheIntegerHash)
{
    // Reference values of the 32-bit integer mix.
    EXPECT_EQ(InstanceIDHash(0), 0x6b4ed927u);
    EXPECT_EQ(InstanceIDHash(1), 0xb48681b6u);
    EXPECT_EQ(InstanceIDHash(-12), 0x8a5e3b9bu);
}

TEST_F(BaseObjectTest, PPtrDereference)
{
    RecordingPersistentManager persistent;
    TestTexture* texture = NewTexture();

    // A default PPtr has ID 0 and never reaches the map.
    EXPECT_EQ(PPtr<TestTexture>().Get(), nullptr);
    EXPECT_EQ(PPtr<TestTexture>(texture).Get(), texture);
    EXPECT_EQ(PPtr<TestAsset>(texture->GetInstanceID()).Get(), texture);
    // The object exists but is not derived from TestSound, so the class check yields null.
    EXPECT_EQ(PPtr<TestSound>(texture->GetInstanceID()).Get(), nullptr); // another class

    // A negative ID that is not in memory is never loaded; a positive one asks the persistent manager.
    EXPECT_EQ(PPtr<Object>(-123456).Get(), nullptr);
    EXPECT_TRUE(persistent.loads.empty());
    // 4000 is positive and not in memory, so the manager is asked; by default it returns null.
    EXPECT_EQ(PPtr<Object>(4000).Get(), nullptr);
    EXPECT_EQ(persistent.loads, (std::vector<SInt32>{4000}));
    persistent.loadResult = texture;
    // The recorder hands back loadResult for any ID, so 4002 yields the texture.
    EXPECT_EQ(LoadPersistentObject(4002), texture);
    // A negative ID never reaches the manager, so the result is null even though loadResult is
    // set.
    EXPECT_EQ(LoadPersistentObject(-4), nullptr);

    // Off the main thread a miss is loaded through the threaded loader.
    Object* found = nullptr;
    // A separate thread makes this a lookup off the main thread.
    std::thread([&] { found = InstanceIDToObjectThreadSafe(4004); }).join();
    EXPECT_EQ(found, texture);
    EXPECT_EQ(persistent.threadedLoads, (std::vector<SInt32>{4004}));
    Object::DestroyLocked(texture);
}

TEST_F(BaseObjectTest, ObjectRefSlotResolvesOnce)
{
    RecordingPersistentManager persistent;
    TestTexture* texture = NewTexture();

    ObjectRefSlot<TestTexture> slot;
    slot.SetInstanceID(texture->GetInstanceID());
    EXPECT_FALSE(slot.IsResolved());
    // This is read back from the tagged value without any lookup.
    EXPECT_EQ(slot.GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(slot.Get(), texture);
    EXPECT_TRUE(slot.IsResolved());

    ObjectRefSlot<TestTexture> missing;
    missing.SetInstanceID(6000);
    // 6000 is positive and missing, so the manager is asked once and returns null.
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_TRUE(missing.IsResolved());
    EXPECT_EQ(persistent.loads.size(), 1u); // the second read looked nothing up
    Object::DestroyLocked(texture);
}

TEST_F(BaseObjectTest, DestroyAndUnpersistDetachesFirst)
{
    RecordingPersistentManager persistent;
    TestTexture* texture = NewTexture();
    SInt32 id = texture->GetInstanceID();
    // Only an object with the persistent bit set is detached.
    texture->SetPersistentBit(true);
    Object::DestroyAndUnpersist(texture);
    // The manager is called once with the object's ID and mode 1, and the map entry is gone
    // afterwards.
    EXPECT_EQ(persistent.detached, (std::vector<std::pair<SInt32, int>>{{id, 1}}));
    EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);

    TestTexture* transient = NewTexture();
    Object::DestroyAndUnpersist(transient);
    // A transient object skips the detach, so the count stays 1.
    EXPECT_EQ(persistent.detached.size(), 1u);
    Object::DestroyAndUnpersist(nullptr);
}

TEST_F(BaseObjectTest, HideFlagsAndMarks)
{
    TestTexture* texture = NewTexture();
    texture->SetHideFlags(0x35);
    // 0x35 & 15 = 5.
    EXPECT_EQ(texture->GetHideFlags(), 5);
    texture->SetTemporaryMarks(0x1ff);
    // 0x1ff & 255 = 0xff, and the hide flags stay 5 because the two bit-fields are separate.
    EXPECT_EQ(texture->GetTemporaryMarks(), 0xff);
    EXPECT_EQ(texture->GetHideFlags(), 5);
    texture->ClearTransientState();
    EXPECT_EQ(texture->GetHideFlags(), 0);
    {
        // This sets the flag and restores the value read here when the scope ends, as the check
        // after the block shows.
        ScopedSwitch disallow(&Object::SetDisallowImmediateDestroy, true, Object::IsImmediateDestroyDisallowed());
        EXPECT_TRUE(Object::IsImmediateDestroyDisallowed());
    }
    EXPECT_FALSE(Object::IsImmediateDestroyDisallowed());
    Object::DestroyLocked(texture);
}

TEST_F(BaseObjectTest, ManagedWrapperLifecycle)
{
    FakeGCHandles handles;
    int wrapperStorage = 0;
    // Any non-null address serves as the wrapper for the fake handles.
    ScriptingObjectPtr wrapper = &wrapperStorage;
    TestTexture* texture = NewTexture();

    EXPECT_FALSE(texture->MakeWrapperStrong()); // no handle
    texture->SetManagedWrapper(nullptr);        // nothing bound: nothing changes
    EXPECT_EQ(handles.ClearedPointerCount(wrapper), 0);

    texture->SetManagedWrapper(wrapper);
    EXPECT_EQ(texture->GetManagedWrapper(), wrapper);
    // Binding a wrapper allocates a GC handle.
    EXPECT_NE(texture->GetWrapperHandle(), 0u);

    // Weak while scripts may still hold it: a collection that finds no pinned holder clears it.
    texture->MakeWrapperWeak();
    EXPECT_EQ(texture->GetManagedWrapper(), nullptr);
    EXPECT_NE(texture->GetWrapperHandle(), 0u);
    EXPECT_EQ(handles.ClearedPointerCount(wrapper), 1);
    // The wrapper is still alive, so the strong handle gets it back.
    EXPECT_TRUE(texture->MakeWrapperStrong());
    EXPECT_EQ(texture->GetManagedWrapper(), wrapper);

    texture->MakeWrapperWeak();
    // No holder is pinned, so the collection clears the weak handle's target.
    handles.Collect();
    // The target is gone, so the handle is released and the call fails.
    EXPECT_FALSE(texture->MakeWrapperStrong());
    EXPECT_EQ(texture->GetWrapperHandle(), 0u);
    EXPECT_EQ(texture->GetManagedWrapper(), nullptr);

    // Destruction unbinds a bound wrapper, so scripts see the object as destroyed.
    texture->SetManagedWrapper(wrapper);
    Object::DestroyLocked(texture);
    // By the end the fake has recorded three clears of this wrapper, and destruction leaves no
    // live handle.
    EXPECT_EQ(handles.ClearedPointerCount(wrapper), 3);
    EXPECT_EQ(handles.LiveHandleCount(), 0);
}

TEST_F(BaseObjectTest, DuplicateLifecycleRegistrationIsReported)
{
    static int classID = 180; // a fresh ID each time the test repeats in one process
    ++classID;
    LogCapture log;
    // The first registration of a fresh ID is silent.
    RegisterClassLifecycleCallbacks(classID, &TestSound::RegisterClass, nullptr, nullptr);
    EXPECT_EQ(log.Text(), "");
    RegisterClassLifecycleCallbacks(classID, &TestSound::RegisterClass, nullptr, nullptr);
    std::string text = log.Take();
    const std::string expected = "ClassID: " + std::to_string(classID) +
                                 " is already registered. ClassID's have to be unique\n \n(Filename: "
                                 "Runtime/BaseClasses/BaseObject.cpp Line: ";
    // Only the prefix and suffix are compared, so the source line number inside the message does
    // not matter.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.substr(text.size() - 3), ")\n\n");
}

// The run-time ID counter and the registry are process-wide: these run in a fresh process each.
class BaseObjectFreshProcessTest : public ::testing::Test
{
protected:
    // The threadsafe style re-runs the test binary for each child, so the registry and the ID
    // counter start empty there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The child reports on standard error, where the exit test reads.
void ConsoleToStderr()
{
    // EXPECT_EXIT matches its pattern against the child's standard error.
    SetConsoleHook([](LogType, const char* text, void*) { std::fputs(text, stderr); }, nullptr);
}

TEST_F(BaseObjectFreshProcessTest, RunTimeInstanceIDsStartAtMinus12AndSkipTheReservedRange)
{
    // Two textures get -12 and -14; constructing a PersistentManager moves the counter so that the
    // next ID is -10002. std::_Exit ends the child without running destructors, after the report
    // has been written to stderr.
    EXPECT_EXIT(
        {
            RegisterTestClasses();
            SInt32 first = NewTexture()->GetInstanceID();
            SInt32 second = NewTexture()->GetInstanceID();
            PersistentManager persistent;
            SInt32 afterReserve = NewTexture()->GetInstanceID();
            ReserveLoadedInstanceIDs(); // already below -10000: unchanged
            SInt32 afterSecondReserve = NewTexture()->GetInstanceID();
            bool ok = first == -12 && second == -14 && afterReserve == -10002 && afterSecondReserve == -10004;
            std::fprintf(stderr, "%d %d %d %d\n", first, second, afterReserve, afterSecondReserve);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "-12 -14 -10002 -10004");
}

TEST_F(BaseObjectFreshProcessTest, InstanceIDMapStartsWith131072Buckets)
{
    // The map holds 131072 (2^17) buckets right after InitializeClassRegistry, before any object
    // is produced.
    EXPECT_EXIT(
        {
            InitializeClassRegistry();
            std::_Exit(GetInstanceIDMapBucketCount() == 131072u ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BaseObjectFreshProcessTest, ClassIDCountBelowTheHighestRegisteredIsReported)
{
    // The count 101 is registered while class 101 exists, which logs the warning matched below.
    // The pattern is a regular expression, so the + is escaped.
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            RegisterMaximumClassID(101);
            RegisterClassLifecycleCallbacks(Object::GetClassIDStatic(), &Object::RegisterClass, nullptr, nullptr);
            RegisterClassLifecycleCallbacks(TestTexture::GetClassIDStatic(), &TestTexture::RegisterClass, nullptr,
                                            nullptr);
            InitializeClassRegistry();
            // The class at the count has no derivation bits; lookups of it answer false instead of reading past.
            bool ok = !Object::IsDerivedFromClassID(101, 0) && Object::IsDerivedFromClassID(100, 0);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "Predefined maximum classID is too low. Please change RegisterMaximumClassID in RegisterAllClasses to the "
        "highest possible classID used in a player \\+ 1.");
}
