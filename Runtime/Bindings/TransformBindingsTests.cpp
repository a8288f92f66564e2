// Scripts reading, moving and reparenting transforms through the internal calls.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// Each test builds transforms with Make. TearDown destroys everything that Make created, so every
// test starts with an empty hierarchy.
class TransformBindings : public ::testing::Test
{
protected:
    // This holds the game objects from Make, in creation order.
    std::vector<Vezud::GameObject*> made;

    // The game object is created with a Transform component. A parent, when given, is set with 0
    // as the second argument, unlike the binding's kWorldPositionStays.
    Transform& Make(const char* name, Transform* parent = nullptr)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        made.push_back(gameObject);
        Transform& transform = *gameObject->QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent, 0);
        return transform;
    }
    // Objects are destroyed in reverse order, so children, which are made after their parents, go
    // first. Each one is looked up again by instance ID, and only those still found are destroyed,
    // since a test may already have destroyed one.
    void TearDown() override
    {
        for (auto i = made.rbegin(); i != made.rend(); ++i)
            if (Object* alive = PPtr<Object>((*i)->GetInstanceID()).Get())
                DestroyObjectImmediate(alive);
    }

    static MonoObject* Wrap(Transform& transform) { return GetOrCreateScriptingWrapper(&transform); }

    // The script's Read returns a float array. Its contents are copied out so they can be compared
    // with NativeRead value by value.
    static std::vector<float> Read(Transform& transform)
    {
        void* arguments[] = {Wrap(transform)};
        MonoArray* array =
            reinterpret_cast<MonoArray*>(MonoTestHost::CallTestMethod("TransformProbe", "Read", arguments));
        std::vector<float> values(mono_array_length(array));
        std::memcpy(values.data(), mono_array_addr(array, float, 0), values.size() * sizeof(float));
        return values;
    }

    // x, y and z, plus w for quaternions and angles, are passed by address, as Mono's invoke takes
    // value-type arguments. w defaults to 0 for three-component members.
    static void Write(Transform& transform, const char* member, float x, float y, float z, float w = 0)
    {
        void* arguments[] = {Wrap(transform), mono_string_new(mono_domain_get(), member), &x, &y, &z, &w};
        MonoTestHost::CallTestMethod("TransformProbe", "Write", arguments);
    }
};

void Append(std::vector<float>& out, const Vector3f& v)
{
    out.insert(out.end(), {v.x, v.y, v.z});
}
void Append(std::vector<float>& out, const Quaternionf& q)
{
    out.insert(out.end(), {q.x, q.y, q.z, q.w});
}
void Append(std::vector<float>& out, const Matrix4x4f& m)
{
    out.insert(out.end(), m.GetPtr(), m.GetPtr() + 16);
}

// What the script's Read gives, computed by the engine.
std::vector<float> NativeRead(Transform& t)
{
    // The values are laid out as 3 + 3 + 4 + 4 + 3 + 3 + 3 + 16 + 16 + 4 × 3 + 1 + 1, which is 69
    // floats.
    std::vector<float> out;
    Append(out, t.GetPosition());
    Append(out, t.GetLocalPosition());
    Append(out, t.GetRotation());
    Append(out, t.GetLocalRotation());
    // This is the same expression the euler getter binding uses, so the exact comparison in the
    // first test can hold bit for bit.
    Append(out, QuaternionToEuler(QuaternionNormalizeSafe(t.GetLocalRotation())) * 57.295776F);
    Append(out, t.GetLocalScale());
    Append(out, t.GetLossyScale());
    Append(out, t.GetLocalToWorldMatrix());
    Append(out, t.GetWorldToLocalMatrix());
    Append(out, t.TransformPoint(Vector3f(1, 2, 3)));
    Append(out, t.InverseTransformPoint(Vector3f(1, 2, 3)));
    Append(out, t.TransformDirection(Vector3f(1, 2, 3)));
    Append(out, t.InverseTransformDirection(Vector3f(1, 2, 3)));
    // The child count appears twice. Transform_GetChildCount forwards to Transform_get_childCount,
    // so both entries carry one value.
    out.push_back(float(t.GetChildrenCount()));
    out.push_back(float(t.GetChildrenCount()));
    return out;
}

// Each component is allowed 1e-5, for results that pass through the parent's rotation and scale.
void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5F);
    EXPECT_NEAR(a.y, b.y, 1e-5F);
    EXPECT_NEAR(a.z, b.z, 1e-5F);
}

// The comparison is exact (EXPECT_EQ) because each binding calls the same engine function on the
// same transform. The extra child gives the leaf a child count of 1.
TEST_F(TransformBindings, EveryGetterGivesTheEnginesBits)
{
    Transform& root = Make("root");
    root.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0F), Vector3f(2, 2, 2));
    Transform& middle = Make("middle", &root);
    middle.SetLocalTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5F), Vector3f(1, 3, 1));
    Transform& leaf = Make("leaf", &middle);
    leaf.SetLocalTRS(Vector3f(1, 0, -2), AxisAngleToQuaternion(Vector3f(0, 0, 1), -0.25F), Vector3f(1, 1, 0.5F));
    Make("child", &leaf);

    const std::vector<float> script = Read(leaf);
    const std::vector<float> native = NativeRead(leaf);
    ASSERT_EQ(script.size(), native.size());
    for (size_t i = 0; i < native.size(); ++i)
        EXPECT_EQ(script[i], native[i]) << "value " << i;
}

TEST_F(TransformBindings, SettersMoveTheEngineTransform)
{
    Transform& root = Make("root");
    root.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0F), Vector3f(2, 2, 2));
    Transform& child = Make("child", &root);

    // A world position set under a rotated parent with scale 2 comes back only approximately, so
    // ExpectNear is used. The local setters that follow compare exactly.
    Write(child, "position", 4, 5, 6);
    ExpectNear(child.GetPosition(), Vector3f(4, 5, 6));
    Write(child, "localPosition", 1, 0, 0);
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(1, 0, 0));
    Write(child, "localScale", 1, 2, 3);
    EXPECT_EQ(child.GetLocalScale(), Vector3f(1, 2, 3));
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5F);
    Write(child, "localRotation", turn.x, turn.y, turn.z, turn.w);
    EXPECT_EQ(child.GetLocalRotation(), turn);
    // A world rotation is stored as a local rotation under the parent, so the check is a dot
    // product near 1.
    Write(child, "rotation", turn.x, turn.y, turn.z, turn.w);
    EXPECT_NEAR(Dot(child.GetRotation(), turn), 1.0F, 1e-6F);
    Write(child, "localEulerAngles", 0, 90, 0);
    EXPECT_NEAR(Dot(child.GetLocalRotation(), AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2)), 1.0F, 1e-6F);

    // Radians about a local axis, then about a world axis.
    child.SetLocalRotation(Quaternionf::identity());
    // The axis (0, 0, 2) has length 2, yet the expectation below requires a quarter turn about
    // unit z.
    Write(child, "RotateAroundLocal", 0, 0, 2, kPI / 2);
    EXPECT_NEAR(Dot(child.GetLocalRotation(), AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 2)), 1.0F, 1e-6F);
    child.SetRotation(Quaternionf::identity());
    Write(child, "RotateAround", 0, 1, 0, kPI);
    // A quaternion and its negation are the same rotation. A half turn may come back as either, so
    // the absolute value of the dot product is tested.
    EXPECT_NEAR(std::fabs(Dot(child.GetRotation(), AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI))), 1.0F, 1e-6F);
}

TEST_F(TransformBindings, LookAtTurnsTheForwardAxisAndIgnoresItsOwnPosition)
{
    Transform& t = Make("looker");
    t.SetPosition(Vector3f(1, 1, 1));
    // From (1, 1, 1), the target (1, 1, 5) gives the direction (0, 0, 4), so the forward axis
    // stays on +z.
    Write(t, "LookAt", 1, 1, 5);
    ExpectNear(t.TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 0, 1));
    // The target (4, 1, 1) gives the direction (3, 0, 0), and the forward axis turns onto +x.
    Write(t, "LookAt", 4, 1, 1);
    ExpectNear(t.TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
    const Quaternionf before = t.GetRotation();
    // Here the direction is zero. The binding returns before SetRotation, so the rotation is
    // bit-for-bit unchanged.
    Write(t, "LookAt", 1, 1, 1);
    EXPECT_EQ(t.GetRotation(), before);
    // Looking along the up vector: the forward axis still turns onto the direction.
    Write(t, "LookAtUp", 5, 1, 1);
    // The direction (4, 0, 0) has length 4, and the fallback turns +z onto (1, 0, 0).
    ExpectNear(t.TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
}

TEST_F(TransformBindings, HierarchyCallsFindReparentAndRaise)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    Transform& c = Make("c", &b);
    Transform& loose = Make("loose");
    auto id = [](Transform& t) { return std::to_string(t.GetInstanceID()); };

    void* arguments[] = {Wrap(root), Wrap(loose)};
    // The expected text is built from the instance IDs, so it matches only this hierarchy: root
    // with a and b, and c under b.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("TransformProbe", "Hierarchy", arguments),
              id(a) + " " + id(b) + " " + id(c) + " null " + id(a) + "|" + id(b) + " " + id(root) +
                  " null True True False|VezudException: Transform child out of bounds|VezudException: Transform "
                  "child out of bounds|NullReferenceException|" +
                  id(c) + " 1 null 0");
    // After the script has run, loose still has no parent.
    EXPECT_EQ(loose.GetParent(), nullptr);
}

TEST_F(TransformBindings, DetachChildrenKeepsWorldPosesAndDetachesEachChildOnce)
{
    Transform& root = Make("root");
    root.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0F), Vector3f(2, 2, 2));
    std::vector<Transform*> children;
    std::vector<Vector3f> positions;
    for (float x : {1.0F, 2.0F, 3.0F})
    {
        Transform& child = Make("child", &root);
        child.SetLocalPosition(Vector3f(x, 0, 0));
        children.push_back(&child);
        // World positions are recorded before detaching, because kWorldPositionStays must keep
        // them.
        positions.push_back(child.GetPosition());
    }
    void* arguments[] = {Wrap(root)};
    MonoTestHost::CallTestMethod("TransformProbe", "DetachChildren", arguments);
    EXPECT_EQ(root.GetChildrenCount(), 0);
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(children[i]->GetParent(), nullptr);
        ExpectNear(children[i]->GetPosition(), positions[i]);
    }

    // A child whose game object is being destroyed cannot leave; the others still do and the call ends.
    Transform& stuck = Make("stuck", &root);
    Transform& free = Make("free", &root);
    // The game object is marked as being destroyed, so its parent cannot change. The binding walks
    // a snapshot of IDs, so the call still ends and free is detached.
    stuck.GetGameObjectPtr()->WillDestroy();
    MonoTestHost::CallTestMethod("TransformProbe", "DetachChildren", arguments);
    EXPECT_EQ(stuck.GetParent(), &root);
    EXPECT_EQ(free.GetParent(), nullptr);
}

// The pose calls run in the raw form, GC-unsafe: a collection started on another thread waits for each to return.
TEST_F(TransformBindings, RawCallsStayRightWhileAnotherThreadCollects)
{
    Transform& root = Make("root");
    root.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0F), Vector3f(2, 2, 2));
    Transform& leaf = Make("leaf", &Make("middle", &root));
    leaf.SetLocalPosition(Vector3f(1, 0, 0));
    // A local TimeManager is installed for the script calls, and the previous manager is put back
    // at the end of the test.
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    time.ResetToDefaults();
    GameManager* previous = ManagerContext::Instance().GetManager(ManagerContext::kTimeManager);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, &time);

    std::atomic<bool> done{false};
    std::atomic<int> collections{0};
    std::thread collector(
        [&]
        {
            // The collector thread attaches to the root domain before calling mono_gc_collect, and
            // detaches before the thread ends.
            void* identity = AttachCurrentThreadToScripting(mono_get_root_domain());
            ASSERT_NE(identity, nullptr);
            while (!done.load())
            {
                mono_gc_collect(mono_gc_max_generation());
                collections.fetch_add(1);
            }
            DetachThreadFromScripting();
        });
    int rounds = 20000;
    void* arguments[] = {Wrap(leaf), &rounds};
    // There are at most 5 passes of 20000 rounds each, stopping early once 20 collections have
    // been counted.
    for (int pass = 0; pass < 5 && collections.load() < 20; ++pass)
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("TransformProbe", "RepeatUnderCollections", arguments), "");
    done.store(true);
    collector.join();
    // At least one collection has to have happened alongside the raw calls for the test to mean
    // anything.
    EXPECT_GT(collections.load(), 0);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, previous);
}

TEST_F(TransformBindings, CallsOnADestroyedTransformRaiseTheNullReference)
{
    Vezud::GameObject* gameObject = CreateGameObject("gone", "Transform", nullptr);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(gameObject->QueryComponent<Transform>());
    // The GC handle keeps the wrapper alive while its native object is destroyed and the script is
    // called with it. The handle is freed afterwards.
    uint32_t handle = mono_gchandle_new(wrapper, false);
    DestroyObjectImmediate(gameObject);
    void* arguments[] = {wrapper};
    // Each of the six calls the script makes on the destroyed transform must raise
    // NullReferenceException.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("TransformProbe", "OnDestroyed", arguments),
              "NullReferenceException NullReferenceException NullReferenceException NullReferenceException "
              "NullReferenceException NullReferenceException");
    mono_gchandle_free(handle);
}
} // namespace
