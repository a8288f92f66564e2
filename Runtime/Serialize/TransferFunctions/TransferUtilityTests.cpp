/*
 * Tests the helpers that wake loaded objects in bucket order, gather strong dependencies and copy
 * serialized data between objects. They use a recording test class whose shared journal lists each
 * callback as "load" plus the mode, or "clear", followed by the instance ID. The fixture registers
 * the test classes and empties the journal before each test. It destroys every object made through
 * Make at teardown.
 */
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Testing/SerializeTestClasses.h"

namespace
{
class TransferUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSerializeTestClasses();
        // Emptying the journal here means each test's expected vector holds only the entries that
        // test produced.
        TestAwakeObject::Journal().clear();
    }
    void TearDown() override
    {
        // Each object made through Make is destroyed here, whether the test's expectations passed
        // or not.
        for (Object* object : m_Objects)
            Object::DestroyLocked(object);
    }
    TestAwakeObject* Make()
    {
        // Make keeps the object in m_Objects so that TearDown can destroy it.
        m_Objects.push_back(ProduceObject<TestAwakeObject>());
        return static_cast<TestAwakeObject*>(m_Objects.back());
    }
    std::vector<Object*> m_Objects;
};
} // namespace

// Within one bucket the order is ascending instance ID. objects[5] comes before objects[1], and
// objects[4] before objects[0], because later-made objects get lower IDs. Each journal line
// carries the mode passed to SortAndAwake, here 3.
TEST_F(TransferUtilityTest, AwakeOrderIsOtherRigidbodiesGameObjectsThenScriptsByInstanceID)
{
    EXPECT_EQ(AwakeBuckets::kGameObjectBucket, AwakeBuckets::BucketForClassID(1));
    EXPECT_EQ(AwakeBuckets::kRigidbodyBucket, AwakeBuckets::BucketForClassID(54));
    EXPECT_EQ(AwakeBuckets::kScriptBucket, AwakeBuckets::BucketForClassID(114));
    EXPECT_EQ(AwakeBuckets::kOtherBucket, AwakeBuckets::BucketForClassID(219));

    // Objects of the recording class stand for each group; the bucket comes from the class ID given.
    TestAwakeObject* objects[6];
    for (TestAwakeObject*& object : objects)
        object = Make();
    AwakeBuckets buckets;
    buckets.Reserve(6);
    buckets.Add(objects[0]->GetInstanceID(), 114); // script
    buckets.Add(objects[1]->GetInstanceID(), 1);   // game object
    buckets.Add(objects[2]->GetInstanceID(), 54);  // rigid body
    buckets.Add(objects[5]->GetInstanceID(), 1);   // game object, lower ID (IDs count down)
    // The overload taking the object itself put objects[3] in the other bucket, as its first place
    // in the expected journal shows.
    buckets.Add(*objects[3]);                      // other
    buckets.Add(objects[4]->GetInstanceID(), 114); // script
    // This entry with ID 0 produces no journal line, so seven additions give six entries.
    buckets.Add(0, 219);                           // nothing to wake
    buckets.SortAndAwake(3);
    auto entry = [&](int i) { return "load3:" + std::to_string(objects[i]->GetInstanceID()); };
    EXPECT_EQ(std::vector<std::string>({entry(3), entry(2), entry(5), entry(1), entry(4), entry(0)}),
              TestAwakeObject::Journal());

    TestAwakeObject::Journal().clear();
    buckets.Awake(1); // sorted already; without sorting the order is the order added
    // A second Awake reuses the same buckets: all six objects load again, this time with mode 1.
    EXPECT_EQ(6u, TestAwakeObject::Journal().size());
}

// The walk collects a, b and c once each and stops when the cycle comes back to a. It does not
// follow weak references, whether to weakOnly or to the missing ID.
TEST_F(TransferUtilityTest, GatherDependenciesFollowsStrongReferencesThroughCycles)
{
    TestAwakeObject* a = Make();
    TestAwakeObject* b = Make();
    TestAwakeObject* c = Make();
    TestAwakeObject* weakOnly = Make();
    a->m_Strong = b;
    b->m_Strong = c;
    c->m_Strong = a; // cycle
    c->m_Weak = weakOnly;
    b->m_Weak = PPtr<Object>(987654); // missing and weak
    std::set<SInt32> collected;
    GatherDependencies(*a, collected);
    EXPECT_EQ(std::set<SInt32>({a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}), collected);

    weakOnly->m_Strong = PPtr<Object>(987654); // missing and strong: skipped
    std::set<SInt32> single;
    GatherDependencies(*weakOnly, single);
    // When the only strong reference names no live object, just the starting object is collected.
    EXPECT_EQ(std::set<SInt32>({weakOnly->GetInstanceID()}), single);
}

// The copy carries over both the plain value and the reference target. The journal shows the
// destination cleared and then loaded with mode 4, and nothing for the source.
TEST_F(TransferUtilityTest, CopySerializedDataClearsThenAwakesOnceWithMode4)
{
    TestAwakeObject* source = Make();
    TestAwakeObject* destination = Make();
    source->m_Value = 42;
    source->m_Strong = source;
    CopySerializedData(*source, *destination);
    EXPECT_EQ(42, destination->m_Value);
    EXPECT_EQ(source->GetInstanceID(), destination->m_Strong.GetInstanceID());
    std::string id = std::to_string(destination->GetInstanceID());
    EXPECT_EQ(std::vector<std::string>({"clear:" + id, "load4:" + id}), TestAwakeObject::Journal());
}
