/*
 * Tests Transform through a scene fixture in which Make builds named game objects, optionally with
 * a ChangeListener. That listener appends "name mask" strings to the shared s_Changes list
 * whenever the transform-changed message reaches it, and TakeChanges empties the list so a test
 * can compare exactly the messages sent since the last call. The cases cover scale kinds,
 * agreement between world queries and composed matrices, cache invalidation and slice-wise caching
 * on deep chains, reparent masks and refusals, path lookup, repairs after load, serialization and
 * type trees, and the box helpers.
 */
#include "Runtime/BaseClasses/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Math/FloatConversion.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

using Vezud::GameObject;

namespace
{
// Listeners append in delivery order, so comparisons also check the order in which messages are
// sent. RegisterTestClasses clears the list, so every test starts empty.
std::vector<std::string> s_Changes;

// Records the masks of "OnTransformChanged" it receives.
class ChangeListener : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(ChangeListener, Vezud::Component, 213, false)
public:
    ChangeListener(MemoryLabel label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    static void InitializeClass()
    {
        // Registering the handler for the int-valued transform-changed message is what routes
        // masks to OnChanged. Without this registration, listeners would record nothing.
        RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &OnChanged, kIntMessageParameter);
    }
    static void OnChanged(Object* receiver, int, MessagePayload& data)
    {
        // An entry looks like "child 43": the receiver's name followed by the mask in decimal.
        s_Changes.push_back(static_cast<ChangeListener*>(receiver)->GetName() + " " + std::to_string(data.intValue));
    }
};
IMPLEMENT_OBJECT_CLASS(ChangeListener)

class TransformTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        // Registering the listener class here, before any objects are made, ensures listeners
        // created by Make can receive messages.
        RegisterClassLifecycleCallbacks(ChangeListener::GetClassIDStatic(), &ChangeListener::RegisterClass,
                                        &ChangeListener::InitializeClass, nullptr);
        s_Changes.clear();
    }
    Transform& Make(const char* name, Transform* parent = nullptr, bool listen = false)
    {
        GameObject* go = MakeGameObject(name);
        if (listen)
            go->AddComponentInternal(ProduceObject<ChangeListener>());
        Transform& t = TransformOf(go);
        // Option 0 keeps the local values, so poses set afterwards are relative to the father.
        if (parent != nullptr)
            t.SetParent(parent, 0);
        return t;
    }
    static std::vector<std::string> TakeChanges()
    {
        std::vector<std::string> changes;
        // Swapping hands the recorded entries to the caller and leaves s_Changes empty for the
        // next step.
        changes.swap(s_Changes);
        return changes;
    }
};

// Compares component by component, so the tolerance applies to each axis separately.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4F)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST_F(TransformTest, ScaleKinds)
{
    const struct
    {
        Vector3f scale;
        int kind;
    } cases[] = {
        {{1, 1, 1}, 1},  {{1.00005F, 1, 1}, 1}, {{2, 2, 2}, 2},   {{2, 2, 3}, 4},
        {{0, 0, 0}, 12}, {{-2, -2, -2}, 12},    {{-1, 1, 1}, 12}, {{2, 3, -1}, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transform::ComputeScaleKind(c.scale), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;

    // Two mirrored factors cancel in the chain.
    Transform& root = Make("root");
    Transform& child = Make("child", &root);
    child.SetLocalScale(Vector3f(-1, 1, 1));
    root.SetLocalScale(Vector3f(-1, 1, 1));
    Matrix4x4f m;
    // Both the root and the child are mirrored on x, and the chain reports 4 rather than the 12
    // each factor gives alone.
    EXPECT_EQ(child.ComputeLocalToWorldAndScaleKind(m), 4);
    root.SetLocalScale(Vector3f(1, 1, 1));
    // With only the child mirrored, the chain reports 13.
    EXPECT_EQ(child.ComputeLocalToWorldAndScaleKind(m), 13);
}

TEST_F(TransformTest, WorldQueriesAgreeWithTheMatrices)
{
    // The fixed seed keeps the random poses, and so the tolerances, reproducible.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0F, 2.0F);
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < 6; ++i)
    {
        Transform& t = Make(("t" + std::to_string(i)).c_str(), parent);
        t.SetLocalTRS(Vector3f(value(random), value(random), value(random)),
                      EulerToQuaternion(Vector3f(value(random), value(random), value(random))),
                      Vector3f(1.5F + 0.1F * i, 1.5F, 1.5F));
        chain.push_back(&t);
        parent = &t;
    }
    Transform& leaf = *chain.back();
    const Matrix4x4f& world = leaf.GetLocalToWorldMatrix();
    ExpectNear(leaf.GetPosition(), world.GetPosition());
    const Vector3f point(0.3F, -0.7F, 1.1F);
    ExpectNear(leaf.TransformPoint(point), world.MultiplyPoint3(point));
    // The tolerance is looser here because the round trip inverts a six-level non-uniform chain.
    ExpectNear(leaf.InverseTransformPoint(leaf.TransformPoint(point)), point, 1e-3F);
    ExpectNear(leaf.GetWorldToLocalMatrix().MultiplyPoint3(world.MultiplyPoint3(point)), point, 1e-3F);
    ExpectNear(leaf.InverseTransformDirection(leaf.TransformDirection(point)), point);

    // A change drops the caches of the changed transform and its descendants only.
    chain[3]->SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_TRUE(chain[2]->IsMatrixCacheValid());
    EXPECT_FALSE(chain[3]->IsMatrixCacheValid());
    EXPECT_FALSE(leaf.IsMatrixCacheValid());
    ExpectNear(leaf.GetPosition(), leaf.GetLocalToWorldMatrix().GetPosition());

    // World setters land on the requested pose.
    leaf.SetPosition(Vector3f(1, 2, 3));
    ExpectNear(leaf.GetPosition(), Vector3f(1, 2, 3), 1e-3F);
    const Quaternionf wanted = EulerToQuaternion(Vector3f(0.4F, 0.2F, -0.1F));
    leaf.SetRotation(wanted);
    const Quaternionf got = leaf.GetRotation();
    // q and -q give the same rotation, so the test compares the absolute value of the dot product
    // with 1.
    EXPECT_NEAR(std::fabs(Dot(got, wanted)), 1.0F, 1e-4F);

    // A flattened axis gives 0, not infinities.
    Transform& flat = Make("flat");
    flat.SetLocalScale(Vector3f(0, 1, 1));
    // The x component of a flattened axis comes back as 0, not inf or NaN.
    EXPECT_EQ(flat.InverseTransformPoint(Vector3f(3, 4, 5)).x, 0.0F);
}

TEST_F(TransformTest, DeepChainsFillTheCacheInSlices)
{
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < 41; ++i)
    {
        Transform& t = Make("n", parent);
        t.SetLocalTRS(Vector3f(0.1F * i, 1, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.05F),
                      Vector3f(1, 1, i % 5 == 0 ? 1.01F : 1));
        chain.push_back(&t);
        parent = &t;
    }
    for (Transform* t : chain)
        t->InvalidateCachedMatrices();
    Matrix4x4f expected;
    chain[0]->GetLocalTRSMatrix(expected);
    // The expected matrix is the root-first product M0*M1*...*M40 of the local matrices.
    for (int i = 1; i < 41; ++i)
    {
        Matrix4x4f local;
        chain[i]->GetLocalTRSMatrix(local);
        expected *= local;
    }
    Matrix4x4f world;
    chain[40]->ComputeLocalToWorldAndScaleKind(world);
    EXPECT_TRUE(CompareApproximately(world, expected, 1e-4F));
    // The transform, its 30 nearest ancestors and the 31st one are cached; the 9 above are not.
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(chain[i]->IsMatrixCacheValid(), i >= 9) << i;
}

TEST_F(TransformTest, ReparentingMasksAndRefusals)
{
    Transform& a = Make("a", nullptr, true);
    Transform& b = Make("b", nullptr, true);
    Transform& child = Make("child", &a, true);
    Transform& grandchild = Make("grandchild", &child, true);
    a.SetLocalPosition(Vector3f(10, 0, 0));
    // Discards the messages produced while the hierarchy was built.
    TakeChanges();

    // A cycle is refused silently.
    EXPECT_FALSE(a.SetParent(&grandchild));
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_TRUE(TakeChanges().empty());

    // Without keeping the world pose: local values stay, mask 43 everywhere below.
    child.SetLocalPosition(Vector3f(1, 0, 0));
    TakeChanges();
    EXPECT_TRUE(child.SetParent(&b, 0));
    // 43 = 1 + 2 + 8 + 32. The moved transform and its descendant both receive every bit.
    EXPECT_EQ(TakeChanges(), (std::vector<std::string>{"child 43", "grandchild 43"}));
    // b sits at the origin, so the kept local (1,0,0) is also the world position.
    ExpectNear(child.GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(b.GetChildrenCount(), 1);
    EXPECT_EQ(a.GetChildrenCount(), 0);

    // Keeping it: rotation, position and scale setters send their own masks, then 32.
    EXPECT_TRUE(child.SetParent(&a, Transform::kWorldPositionStays));
    // The setters send rotation, then position, then scale (11 = 1 + 2 + 8), then parenting. The
    // descendant also receives the position bit with the rotation and parenting messages (3 and
    // 33).
    EXPECT_EQ(TakeChanges(), (std::vector<std::string>{"child 2", "grandchild 3", "child 1", "grandchild 1", "child 11",
                                                       "grandchild 11", "child 32", "grandchild 33"}));
    ExpectNear(child.GetPosition(), Vector3f(1, 0, 0));
    // a is at (10,0,0), so keeping the world position (1,0,0) gives a local position of (-9,0,0).
    ExpectNear(child.GetLocalPosition(), Vector3f(-9, 0, 0));

    // The current father again: moved to the end of its children, world pose unchanged.
    Transform& sibling = Make("sibling", &a);
    // The default option keeps the world pose. The only effect is the move after sibling.
    EXPECT_TRUE(child.SetParent(&a));
    EXPECT_EQ(a.GetChild(0), &sibling);
    EXPECT_EQ(a.GetChild(1), &child);
    ExpectNear(child.GetPosition(), Vector3f(1, 0, 0));
    // The depth counts fathers: grandchild, then child, then a gives 2.
    EXPECT_EQ(grandchild.GetDepth(), 2);
    EXPECT_EQ(grandchild.GetRoot(), &a);
    EXPECT_TRUE(grandchild.IsChildOf(&a));

    // Game objects being destroyed on either side are refused.
    b.GetGameObjectPtr()->WillDestroy();
    // Refused whether the game object being destroyed is the new father or the one being moved.
    EXPECT_FALSE(child.SetParent(&b));
    EXPECT_FALSE(b.SetParent(&a));

    child.RemoveFromParent();
    EXPECT_EQ(a.GetChildrenCount(), 1);
    // The father reference survives RemoveFromParent.
    EXPECT_EQ(child.GetParent(), &a);
    // Clears the father reference that RemoveFromParent left behind.
    child.SetParentInternal(nullptr);
}

TEST_F(TransformTest, FindByPath)
{
    Transform& root = Make("Root");
    Transform& a1 = Make("a", &root);
    Transform& a2 = Make("a", &root);
    Transform& x = Make("x", &root);
    Make("b", &a2);
    Transform& c = Make("c", &a1);
    EXPECT_EQ(root.Find("a"), &a1);
    EXPECT_EQ(root.Find("a/c"), &c);
    // Only the first child named a is tried.
    EXPECT_EQ(root.Find("a/b"), nullptr);
    // ".." from a root has no father to step to.
    EXPECT_EQ(root.Find(".."), nullptr);
    EXPECT_EQ(a1.Find(".."), &root);
    EXPECT_EQ(a1.Find("../x"), &x);
    // The trailing slash leaves an empty final element, which matches nothing.
    EXPECT_EQ(root.Find("a/"), nullptr);
    EXPECT_EQ(root.Find("missing"), nullptr);

    // From the roots: an absolute path ignores a non-root game object of that name; the name is a prefix.
    Transform& other = Make("Other");
    // A non-root game object named "Root", which the absolute path must skip.
    Make("Root", &other);
    Transform& cam = Make("Cam");
    Transform& era = Make("era", &cam);
    Transform& lens = Make("Lens", &era);
    EXPECT_EQ(Transform::FindByPathFromRoots("/Root/a/c"), &c);
    // "Camera/Lens" reaches Lens below Cam and era.
    EXPECT_EQ(Transform::FindByPathFromRoots("Camera/Lens"), &lens);
    EXPECT_EQ(Transform::FindByPathFromRoots("/"), nullptr);
    // A leading '/' makes Find search from the roots even when started from an inner transform.
    EXPECT_EQ(root.Find("/Cam"), &cam);
    c.GetGameObjectPtr()->Deactivate();
    EXPECT_EQ(root.Find("a/c"), &c);
    // After deactivation, c is still reached through its father, but the search from the roots
    // returns null.
    EXPECT_EQ(Transform::FindByPathFromRoots("/Root/a/c"), nullptr);
}

// The search from the roots tries the tagged game objects before the untagged ones, whatever their order of
// activation.
TEST_F(TransformTest, FindFromTheRootsTriesTaggedObjectsFirst)
{
    Transform& untagged = Make("Twin");
    Transform& tagged = Make("Twin");
    // Only the second twin gets a tag, although it was made after the untagged one.
    tagged.GetGameObjectPtr()->SetTag(5);
    EXPECT_EQ(Transform::FindByPathFromRoots("Twin"), &tagged);
    EXPECT_EQ(Transform::FindByPathFromRoots("/Twin"), &tagged);
    // Once the tagged twin is inactive, the search falls back to the untagged one.
    tagged.GetGameObjectPtr()->Deactivate();
    EXPECT_EQ(Transform::FindByPathFromRoots("Twin"), &untagged);
}

// Each path element and each ".." nests one search; a search nested past 2000 levels gives null, and the
// nesting count is balanced again afterwards.
TEST_F(TransformTest, FindStopsPastTheNestingLimit)
{
    Transform& root = Make("Root");
    Transform& a = Make("a", &root);
    std::string path;
    for (int i = 0; i < 999; ++i)
        path += "a/../";
    EXPECT_EQ(root.Find((path + "a/..").c_str()), &root); // 2000 levels
    EXPECT_EQ(root.Find((path + "a/../a").c_str()), nullptr);
    // An ordinary lookup still succeeds, so the nesting count was restored after the failure.
    EXPECT_EQ(root.Find("a"), &a);
}

TEST_F(TransformTest, ConsistencyRepairsAfterLoad)
{
    LogCapture log;
    Transform& root = Make("root");
    Transform& child = Make("child", &root);
    Transform& stranger = Make("stranger");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Transform* loaded = ProduceObject<Transform>();
    SerializeBuffer bytes;
    {
        Transform& source = Make("source");
        // A zero quaternion and non-finite position components, which CheckConsistency is expected
        // to repair.
        source.SetLocalRotationUnnormalized(Quaternionf(0, 0, 0, 0));
        source.SetLocalPosition(Vector3f(nan, 2, std::numeric_limits<float>::infinity()));
        // The written bytes name source's game object, and loaded inherits that reference.
        WriteObjectToBuffer(source, bytes);
    }
    ASSERT_TRUE(ReadObjectFromBuffer(*loaded, bytes.data(), bytes.size()));
    Transform::TransformList& children = loaded->GetChildrenInternal();
    ObjectRefSlot<Transform> slot;
    // An instance ID that resolves to no object, giving the "can't be loaded" entry.
    slot.SetInstanceID(-777776);
    children.push_back(slot);
    // child already belongs to root, giving the "has another parent" entry.
    slot.Set(&child);
    children.push_back(slot);
    slot.Set(&stranger);
    children.push_back(slot);
    // Sets the father without listing loaded among root's children, which CheckConsistency must
    // add back.
    loaded->SetParentInternal(&root);
    loaded->CheckConsistency();
    // The copy names the source's game object, which does not list it.
    EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component Transform. Fixing."));
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child can't be loaded"));
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child has another parent"));
    // All three bad entries are removed.
    EXPECT_EQ(loaded->GetChildrenCount(), 0);
    // Non-finite components become 0, and the finite 2 is kept.
    ExpectNear(loaded->GetLocalPosition(), Vector3f(0, 2, 0));
    EXPECT_EQ(loaded->GetLocalRotation().w, 1.0F);
    // The father lists its child again.
    EXPECT_EQ(root.GetChild(root.GetChildrenCount() - 1), loaded);
    loaded->RemoveFromParent();
}

TEST_F(TransformTest, TransferRoundTripAndTypeTree)
{
    Transform& root = Make("root");
    Transform& t = Make("t", &root);
    Make("kid", &t);
    t.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5F), Vector3f(2, 2, 2));
    SerializeBuffer bytes;
    WriteObjectToBuffer(t, bytes);
    Transform* copy = ProduceObject<Transform>();
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(copy->GetLocalScaleKind(), kUniformScaleTransform);
    EXPECT_EQ(copy->GetChildrenCount(), 1);
    EXPECT_EQ(copy->GetParent(), &root);
    EXPECT_EQ(copy->GetGameObjectInstanceID(), t.GetGameObjectInstanceID());

    SerializeBuffer flat;
    // With hierarchy references skipped, only the fixed-size fields are written.
    WriteObjectToBuffer(t, flat, kSkipHierarchyReferences);
    EXPECT_EQ(flat.size(), 40u);

    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    t.BuildTypeTree(transfer);
    std::string names;
    for (const TypeTree& child : tree.m_Children)
        names += child.m_Name + ":" + child.m_Type + " ";
    EXPECT_EQ(names, "m_GameObject:PPtr<GameObject> m_LocalRotation:Quaternionf m_LocalPosition:Vector3f "
                     "m_LocalScale:Vector3f m_Children:vector m_Father:PPtr<Transform> ");
}

TEST_F(TransformTest, BoxHelpers)
{
    // Center (1,0,0) and extent (1,2,3).
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 2);
    const AABB turned = TransformAABBByPose(box, Vector3f(0, 0, 10), quarter);
    // The quarter turn about z sends the center (1,0,0) to (0,1,0), and the pose then shifts it by
    // (0,0,10).
    ExpectNear(turned.m_Center, Vector3f(0, 1, 10));
    // The turn swaps the x and y extents, giving (2,1,3).
    ExpectNear(turned.m_Extent, Vector3f(2, 1, 3));
    const AABB back = InverseTransformAABB(turned, Vector3f(0, 0, 10), quarter);
    ExpectNear(back.m_Center, box.m_Center);
    Matrix4x4f m;
    m.SetTR(Vector3f(0, 0, 10), quarter);
    ExpectNear(TransformAABB(box, m).m_Extent, turned.m_Extent);

    AABB grown = box;
    EncapsulateAABB(grown, Vector3f(4, 0, 0));
    // The x range grows from [0,2] to [0,4], giving center 2 and extent 2.
    ExpectNear(grown.m_Center, Vector3f(2, 0, 0));
    ExpectNear(grown.m_Extent, Vector3f(2, 2, 3));
    AABB fromZero = AABB::zero;
    EXPECT_EQ(fromZero, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EncapsulateAABB(fromZero, Vector3f(-4, 2, 0));
    // The x range becomes [-4,0] and the y range [0,2], giving center (-2,1,0) and extent (2,1,0).
    ExpectNear(fromZero.m_Center, Vector3f(-2, 1, 0));
    ExpectNear(fromZero.m_Extent, Vector3f(2, 1, 0));
    EXPECT_EQ(CalculateSqrDistance(Vector3f(1, 1, 1), box), 0.0F);
    Vector3f closest;
    float distance;
    CalculateClosestPoint(Vector3f(5, 0, 0), box, closest, distance);
    ExpectNear(closest, Vector3f(2, 0, 0));
    // The point (5,0,0) lies 3 beyond the box's x maximum of 2, so the squared distance is 9.
    EXPECT_FLOAT_EQ(distance, 9.0F);
}
