/*
 * Checks the Object bindings by calling managed methods of an ObjectProbe test class and then
 * inspecting the engine side. CallForString and Call hand one to three wrapper or string arguments
 * to a probe method. NativeOf turns a returned wrapper back into its engine object through the
 * cached pointer. Doomed supplies a wrapper whose game object is already gone, so each test can
 * see how a binding treats a dead reference. Each test creates the objects it uses and destroys
 * them itself before it ends.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
Object* NativeOf(MonoObject* object)
{
    // A null wrapper maps to null; otherwise the wrapper's cached pointer is taken as the engine
    // object, with no check that it is alive.
    return object != nullptr ? static_cast<Object*>(GetCachedPtrFromScriptingObject(object)) : nullptr;
}

std::string CallForString(const char* method, void* first = nullptr, void* second = nullptr, void* third = nullptr)
{
    // Unused argument slots stay null.
    void* arguments[3] = {first, second, third};
    return MonoTestHost::CallTestMethodForString("ObjectProbe", method, arguments);
}

MonoObject* Call(const char* method, void* argument)
{
    void* arguments[1] = {argument};
    return MonoTestHost::CallTestMethod("ObjectProbe", method, arguments);
}

// A wrapper of the game object and one that dies with it.
struct Doomed
{
    // Members initialize in declaration order, so the game object exists before its wrapper is
    // made, and both exist before the constructor body runs.
    Vezud::GameObject* gameObject = CreateGameObject("Doomed", "Transform", nullptr);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(gameObject);
    // Destroying in the body, after both members are set, leaves wrapper referring to a destroyed
    // object.
    Doomed() { DestroyObjectImmediate(gameObject); }
};

TEST(ObjectBindings, ToStringNamesNullEngineAndScriptObjects)
{
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
    MonoScript* script = ProduceObject<MonoScript>();
    // The script's names, "Marked" and "VezudTests", are what ToString is expected to join into
    // "VezudTests.Marked" for the behaviour.
    script->Init("Marked", "VezudTests", "VezudTests.dll");
    script->Rebuild();
    Vezud::Component* marked = AddComponent(*box, MonoBehaviour::GetClassIDStatic(), script);
    ASSERT_NE(marked, nullptr);
    Doomed doomed;

    EXPECT_EQ(CallForString("Describe", GetOrCreateScriptingWrapper(box->QueryComponent<Transform>())),
              "Box (VezudEngine.Transform)");
    EXPECT_EQ(CallForString("Describe", GetOrCreateScriptingWrapper(box)), "Box (VezudEngine.GameObject)");
    EXPECT_EQ(CallForString("Describe", GetOrCreateScriptingWrapper(marked)), "Box (VezudTests.Marked)");
    // The wrapper of the destroyed object prints as "null".
    EXPECT_EQ(CallForString("Describe", doomed.wrapper), "null");

    EXPECT_EQ(CallForString("Rename", GetOrCreateScriptingWrapper(box), mono_string_new(mono_domain_get(), "Crate")),
              "Crate");
    EXPECT_EQ(box->GetName(), "Crate");
    // Besides renaming, the Rename probe is expected to leave the hide flags at 4.
    EXPECT_EQ(box->GetHideFlags(), 4);
    DestroyObjectImmediate(box);
    // The script is destroyed after the box, so the behaviour that uses it goes first.
    Object::DestroyLocked(script);
}

TEST(ObjectBindings, CloneAndInstantiateCopyTheHierarchyAndPlaceIt)
{
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
    Vezud::GameObject* child = CreateGameObject("Lid", "Transform", nullptr);
    child->QueryComponent<Transform>()->SetParent(box->QueryComponent<Transform>());
    // Moving the parent to x = 5 lets the clone's position be checked against it.
    box->QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));

    Object* clone = NativeOf(Call("Clone", GetOrCreateScriptingWrapper(box)));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, box);
    EXPECT_EQ(clone->GetName(), "Box(Clone)");
    Transform* cloneTransform = static_cast<Vezud::GameObject*>(clone)->QueryComponent<Transform>();
    ASSERT_EQ(cloneTransform->GetChildrenCount(), 1);
    EXPECT_EQ(cloneTransform->GetChild(0)->GetName(), "Lid");
    // A plain clone keeps the source position, x = 5, and is not placed anywhere else.
    EXPECT_FLOAT_EQ(cloneTransform->GetPosition().x, 5);

    // Through a component the whole game object is copied and the component's copy returned.
    Object* placed = NativeOf(Call("InstantiateAt", GetOrCreateScriptingWrapper(child->QueryComponent<Transform>())));
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->GetClassID(), Transform::GetClassIDStatic());
    Transform& placedTransform = *static_cast<Transform*>(placed);
    EXPECT_EQ(placedTransform.GetName(), "Lid(Clone)");
    const Vector3f position = placedTransform.GetPosition();
    // The probe's pose is expected to put the copy at (1, 2, 3) and turn its local forward onto
    // +x.
    EXPECT_NEAR(position.x, 1, 1e-5);
    EXPECT_NEAR(position.y, 2, 1e-5);
    EXPECT_NEAR(position.z, 3, 1e-5);
    const Vector3f forward = placedTransform.TransformDirection(Vector3f(0, 0, 1));
    EXPECT_NEAR(forward.x, 1, 1e-5);
    EXPECT_NEAR(forward.z, 0, 1e-5);

    // Instantiating null is expected to fail in script with an ArgumentException.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ObjectProbe", "InstantiateNothing"),
              "ArgumentException: The thing you want to instantiate is null.");
    Doomed doomed;
    // Cloning through a dead wrapper is expected to end in a NullReferenceException.
    EXPECT_EQ(CallForString("CloneFails", doomed.wrapper), "NullReferenceException");

    // placed is a Transform, so its game object is what gets destroyed, along with the box and the
    // clone.
    for (Object* object : {static_cast<Object*>(box), clone, static_cast<Object*>(placedTransform.GetGameObjectPtr())})
        DestroyObjectImmediate(object);
}

// A destroyed object equals null but is a live reference; two wrappers of one object are equal with one hash.
TEST(ObjectBindings, EqualityFollowsTheEngineObject)
{
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
    MonoObject* live = GetOrCreateScriptingWrapper(box);
    // twin is a second managed object of the same class with no cached pointer; only its instance
    // ID field, written at the layout's offset, ties it to box.
    MonoObject* twin = mono_object_new(mono_domain_get(), mono_object_get_class(live));
    *reinterpret_cast<SInt32*>(reinterpret_cast<char*>(twin) + GetScriptingObjectLayout().instanceIDOffset) =
        box->GetInstanceID();
    Doomed doomed;
    EXPECT_EQ(CallForString("Compare", doomed.wrapper, live, twin), "1001 101110");
    DestroyObjectImmediate(box);
}

TEST(ObjectBindings, DontDestroyOnLoadKeepsTheObjectAndIgnoresNull)
{
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
    EXPECT_EQ(CallForString("KeepAcrossLevels", GetOrCreateScriptingWrapper(box)), "");
    // The keep list is expected to hold box's instance ID exactly once.
    EXPECT_EQ(PlayerGetDontDestroyOnLoadObjects().count(box->GetInstanceID()), 1u);
    DestroyObjectImmediate(box);
}
} // namespace
