// The transform's composite members from scripts: relative moves and turns, turning about a point, looking at a
// transform, the derived directions and the child enumerator.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// Radians per degree, so 90 * kDegree is a quarter turn in the radians AxisAngleToQuaternion is
// given here.
constexpr float kDegree = 0.017453292F;

// Each test builds its scene with Make, drives the script probe through Apply, and compares the
// flat results with ExpectPose; TearDown removes whatever Make created.
class TransformComposites : public ::testing::Test
{
protected:
    // Instance ids of every object Make created, in creation order; ids rather than pointers let
    // TearDown skip one a test destroyed itself, such as the Turned transform.
    std::vector<SInt32> made;

    // The new object is recorded before parenting, so TearDown still sees it if later steps fail;
    // with no parent it stays at the scene root.
    Transform& Make(const char* name, Transform* parent = nullptr)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        made.push_back(gameObject->GetInstanceID());
        Transform& transform = *gameObject->QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent, 0);
        return transform;
    }
    void TearDown() override
    {
        // Walking backwards destroys each child before the parent made ahead of it, and the PPtr
        // lookup skips ids whose object is already gone.
        for (auto i = made.rbegin(); i != made.rend(); ++i)
            if (Object* alive = PPtr<Object>(*i).Get())
                DestroyObjectImmediate(alive);
    }

    // A child at the origin of a parent turned 90 degrees about y and scaled by 2, itself turned 90 about x.
    Transform& RotatedScaledChild()
    {
        Transform& parent = Make("Parent");
        parent.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 90 * kDegree));
        parent.SetLocalScale(Vector3f(2, 2, 2));
        Transform& child = Make("Child", &parent);
        // Both sit at the origin, so the child's world position is (0,0,0) and its world rotation
        // combines the parent's turn about y with its own about x.
        child.SetLocalRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 90 * kDegree));
        return child;
    }

    // Copies the managed float[] the probe returns element by element into a vector; its length is
    // whatever the probe produced.
    static std::vector<float> Floats(MonoObject* result)
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(result);
        std::vector<float> values(mono_array_length(array));
        std::memcpy(values.data(), mono_array_addr(array, float, 0), values.size() * sizeof(float));
        return values;
    }

    // A null third argument reaches the probe as a null transform; the probe answers with position
    // x, y, z then rotation x, y, z, w.
    static std::vector<float> Apply(Transform& transform, const char* operation, Transform* other = nullptr)
    {
        void* arguments[] = {GetOrCreateScriptingWrapper(&transform), mono_string_new(mono_domain_get(), operation),
                             other != nullptr ? GetOrCreateScriptingWrapper(other) : nullptr};
        return Floats(MonoTestHost::CallTestMethod("TransformCompositeProbe", "Apply", arguments));
    }

    // Same order as the probe's answer, so ExpectPose can compare index by index.
    static std::vector<float> Pose(const Vector3f& p, const Quaternionf& q)
    {
        return {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    }
};

// A rotation matches up to sign; positions to 1e-5.
void ExpectPose(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), 7u) << what;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " position " << i;
    // For unit quaternions the dot product is the cosine of half the angle between them, so its
    // absolute value is 1 only for the same rotation.
    const float dot =
        actual[3] * expected[3] + actual[4] * expected[4] + actual[5] * expected[5] + actual[6] * expected[6];
    EXPECT_NEAR(std::abs(dot), 1.0F, 1e-5) << what << " rotation";
}

// Self reads the step in the transform's rotated axes, World in the world's; the parent's scale lengthens neither.
TEST_F(TransformComposites, TranslateInBothSpacesUnderARotatedScaledParent)
{
    struct Case
    {
        const char* operation;
        bool self;
    };
    for (const Case& c : {Case{"Translate", true}, Case{"TranslateFloats", true}, Case{"TranslateSelector2", true},
                          Case{"TranslateWorld", false}})
    {
        // A fresh child for each case, since every call moves the one it is given.
        Transform& child = RotatedScaledChild();
        const Vector3f start = child.GetPosition();
        const Quaternionf rotation = child.GetRotation();
        // Worked: the world rotation turns (1,0,0) by the child's x quarter turn (no change) and
        // then the parent's y quarter turn, giving a self step of (0,0,-1) against the world step
        // (1,0,0).
        const Vector3f step = c.self ? RotateVectorByQuat(rotation, Vector3f(1, 0, 0)) : Vector3f(1, 0, 0);
        ExpectPose(Apply(child, c.operation), Pose(start + step, rotation), c.operation);
    }

    // Relative to another transform: its axes; a destroyed one means the world's.
    Transform& child = RotatedScaledChild();
    Transform& turned = Make("Turned");
    turned.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 90 * kDegree));
    // Turned's x axis is the world's (0,1,0), so the child steps from the origin to (0,1,0).
    ExpectPose(Apply(child, "TranslateRelative", &turned), Pose(Vector3f(0, 1, 0), child.GetRotation()), "relative");
    // The wrapper is taken before the native object is destroyed, so the script still holds a
    // Transform whose object is gone.
    MonoObject* doomedWrapper = GetOrCreateScriptingWrapper(&turned);
    DestroyObjectImmediate(turned.GetGameObjectPtr());
    void* arguments[] = {GetOrCreateScriptingWrapper(&child), mono_string_new(mono_domain_get(), "TranslateRelative"),
                         doomedWrapper};
    // The child is already at (0,1,0) from the previous call; one world x step gives (1,1,0).
    ExpectPose(Floats(MonoTestHost::CallTestMethod("TransformCompositeProbe", "Apply", arguments)),
               Pose(Vector3f(1, 1, 0), child.GetRotation()), "destroyed relative");
}

// Self turns about the local axes (local rotation * q), World about the world's (q * rotation).
TEST_F(TransformComposites, RotateInBothSpacesUnderARotatedScaledParent)
{
    const Quaternionf q = AxisAngleToQuaternion(Vector3f(0, 1, 0), 90 * kDegree);
    struct Case
    {
        const char* operation;
        bool self;
    };
    for (const Case& c : {Case{"Rotate", true}, Case{"RotateFloats", true}, Case{"RotateAxis", true},
                          Case{"RotateWorld", false}, Case{"RotateSelector2", false}, Case{"RotateAxisWorld", false}})
    {
        Transform& child = RotatedScaledChild();
        const Quaternionf world = child.GetRotation();
        // world * q equals parent * (local * q), so comparing world rotations checks the local
        // product named above.
        const Quaternionf expected = c.self ? world * q : q * world;
        ExpectPose(Apply(child, c.operation), Pose(child.GetPosition(), expected), c.operation);
    }
}

TEST_F(TransformComposites, RotateAroundTurnsPositionAndOrientation)
{
    const Quaternionf q = AxisAngleToQuaternion(Vector3f(0, 1, 0), 90 * kDegree);
    Transform& still = Make("Still");
    still.SetPosition(Vector3f(1, 0, 0));
    // Each call acts on the same transform, so the results accumulate; the zero-angle turn must
    // leave position and identity rotation as set.
    ExpectPose(Apply(still, "RotateAroundZero"), Pose(Vector3f(1, 0, 0), Quaternionf::identity()), "by 0");
    // A quarter turn about y through the origin takes (1,0,0) to (0,0,-1) and gives the transform
    // the rotation q.
    ExpectPose(Apply(still, "RotateAround"), Pose(Vector3f(0, 0, -1), q), "about the origin");
    // Turning about its own position at (0,0,-1) leaves it there and adds a second q.
    ExpectPose(Apply(still, "RotateAroundItself"), Pose(Vector3f(0, 0, -1), q * q), "about itself");
}

// LookAt(null) leaves the transform; LookAt(transform) faces it.
TEST_F(TransformComposites, LookAtATransformOrNothing)
{
    Transform& looker = Make("Looker");
    Transform& target = Make("Target");
    target.SetPosition(Vector3f(1, 0, 0));
    ExpectPose(Apply(looker, "LookAt"), Pose(Vector3f(0, 0, 0), Quaternionf::identity()), "null");
    const Quaternionf facing = AxisAngleToQuaternion(Vector3f(0, 1, 0), 90 * kDegree);
    // The y quarter turn takes the forward axis (0,0,1) to (1,0,0), which points at the target.
    ExpectPose(Apply(looker, "LookAt", &target), Pose(Vector3f(0, 0, 0), facing), "target");
    // Reset so the up-vector variant has to turn the looker itself rather than keep the previous
    // result.
    looker.SetRotation(Quaternionf::identity());
    ExpectPose(Apply(looker, "LookAtUp", &target), Pose(Vector3f(0, 0, 0), facing), "target and up");
}

TEST_F(TransformComposites, DirectionsReadAndSetTheWorldRotation)
{
    const Quaternionf facingX = AxisAngleToQuaternion(Vector3f(0, 1, 0), 90 * kDegree);
    for (const char* operation : {"SetEuler", "SetRight", "SetForward"})
    {
        Transform& transform = Make(operation);
        // Each operation starts from a new identity transform and must end facing +x.
        ExpectPose(Apply(transform, operation), Pose(Vector3f(0, 0, 0), facingX), operation);
    }
    Transform& tipped = Make("Tipped");
    // The expected rotation, a quarter turn about z the other way, takes (0,1,0) to (1,0,0).
    ExpectPose(Apply(tipped, "SetUp"), Pose(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), -90 * kDegree)),
               "SetUp");

    // The wrapper refers to the same native object, so the rotation set after building the
    // arguments is what the probe reads.
    void* arguments[] = {GetOrCreateScriptingWrapper(&tipped)};
    tipped.SetRotation(facingX);
    const std::vector<float> directions =
        Floats(MonoTestHost::CallTestMethod("TransformCompositeProbe", "Directions", arguments));
    // These are the y quarter turn's euler angles in degrees, then its images of the x, y and z
    // axes: (0,0,-1), (0,1,0) and (1,0,0).
    const std::vector<float> expected = {0, 90, 0, 0, 0, -1, 0, 1, 0, 1, 0, 0};
    ASSERT_EQ(directions.size(), expected.size());
    // Looser tolerance because the euler angles are in degrees.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(directions[i], expected[i], 1e-4) << i;
}

// The count is read at every step: none for no children, each in order, and a child added during the walk too.
TEST_F(TransformComposites, ChildEnumerationReadsTheCountEachStep)
{
    Transform& empty = Make("Empty");
    Transform& parent = Make("Parent");
    for (const char* name : {"a", "b", "c"})
        Make(name, &parent);
    // Made without a parent; only the third call passes it to the probe.
    Transform& late = Make("late");
    auto children = [](Transform& transform, Transform* late)
    {
        // A null second argument tells the probe not to add a child during the walk.
        void* arguments[] = {GetOrCreateScriptingWrapper(&transform),
                             late != nullptr ? GetOrCreateScriptingWrapper(late) : nullptr};
        return MonoTestHost::CallTestMethodForString("TransformCompositeProbe", "Children", arguments);
    };
    EXPECT_EQ(children(empty, nullptr), "True");
    EXPECT_EQ(children(parent, nullptr), "a;b;c;True");
    // late is listed after c, so the walk saw the child that was added while it ran.
    EXPECT_EQ(children(parent, &late), "a;b;c;late;True");
}
} // namespace
