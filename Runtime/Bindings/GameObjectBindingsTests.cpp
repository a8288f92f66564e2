/*
 * Runs the managed GameObject bindings through a Mono test host and checks which native objects
 * come back. Each test calls methods of the GameObjectProbe test class with at most two arguments.
 * Returned wrappers are turned back into native objects through their cached pointer, and string
 * results are compared as text, exception messages included. Every test builds its own game
 * objects, parenting children through their transforms, and destroys the roots at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// A null wrapper maps to null; otherwise the native object is read from the wrapper's cached
// pointer.
Object* NativeOf(MonoObject* object)
{
    return object != nullptr ? static_cast<Object*>(GetCachedPtrFromScriptingObject(object)) : nullptr;
}

MonoString* Text(const char* text)
{
    return mono_string_new(mono_domain_get(), text);
}

MonoObject* Call(const char* method, void* first = nullptr, void* second = nullptr)
{
    // Both argument slots are always passed, and are null when the caller leaves them out.
    void* arguments[2] = {first, second};
    return MonoTestHost::CallTestMethod("GameObjectProbe", method, arguments);
}

std::string CallForString(const char* method, void* first = nullptr, void* second = nullptr)
{
    void* arguments[2] = {first, second};
    // The probe's result comes back as text, so exception names and messages can be compared as
    // strings.
    return MonoTestHost::CallTestMethodForString("GameObjectProbe", method, arguments);
}

Transform& TransformOf(Vezud::GameObject& gameObject)
{
    // Dereferences the result unchecked, so the game object must have a Transform; every object
    // built in these tests is created with one.
    return *gameObject.QueryComponent<Transform>();
}

Vezud::GameObject* Child(const char* name, Vezud::GameObject& parent, const char* component = nullptr)
{
    // The component list is null-terminated, so a null component ends it right after Transform and
    // the child gets no other component.
    Vezud::GameObject* child = CreateGameObject(name, "Transform", component, nullptr);
    TransformOf(*child).SetParent(&TransformOf(parent));
    return child;
}

// Transform and light match their class exactly, the others any derived class; classes that no registered class
// has (rigid body, light ...) answer null.
TEST(GameObjectBindings, ShortcutsFindTheFirstComponentOfTheirClass)
{
    // Has a Transform, a BoxCollider, a Camera and a MeshRenderer, so only those shortcuts can
    // find anything.
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", "BoxCollider", "Camera", "MeshRenderer", nullptr);
    MonoObject* gameObject = GetOrCreateScriptingWrapper(box);
    MonoObject* transform = GetOrCreateScriptingWrapper(&TransformOf(*box));
    struct Case
    {
        const char* name;
        int classID;
    };
    // A class ID of 0 means the shortcut answered null, because the check below maps a null result
    // to 0.
    const std::vector<Case> cases = {
        {"transform", 4},  {"light", 0},      {"camera", 20},       {"renderer", 23},       {"rigidbody", 0},
        {"collider", 65},  {"hingeJoint", 0}, {"audio", 0},         {"particleEmitter", 0}, {"animation", 0},
        {"guiTexture", 0}, {"guiText", 0},    {"constantForce", 0}, {"networkView", 0},     {"guiElement", 0},
    };
    for (const Case& c : cases)
    {
        Object* found = NativeOf(Call("Shortcut", gameObject, Text(c.name)));
        EXPECT_EQ(found != nullptr ? found->GetClassID() : 0, c.classID) << c.name;
        // The loop stops after constantForce, so networkView and guiElement are checked only
        // through the game object and not through a component.
        if (std::string(c.name) == "constantForce")
            break;
        // Asking the same shortcut through the Transform component must give the very object the
        // game object gave.
        Object* viaComponent = NativeOf(Call("ComponentShortcut", transform, Text(c.name)));
        EXPECT_EQ(viaComponent, found) << c.name;
    }
    DestroyObjectImmediate(box);
}

// A root's name is matched as a prefix of the path: "Boxes" is Box's child "es".
TEST(GameObjectBindings, FindByNameAndPathTaggedFirst)
{
    // Registration is needed before kPlayerTag can be set.
    RegisterDefaultTagsAndLayerMasks();
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
    Vezud::GameObject* lid = Child("Lid", *box);
    Vezud::GameObject* es = Child("es", *box);
    // Two roots share the name Same, and the tagged one is created after the plain one, so finding
    // it shows tagged objects are preferred.
    Vezud::GameObject* plain = CreateGameObject("Same", "Transform", nullptr);
    Vezud::GameObject* tagged = CreateGameObject("Same", "Transform", nullptr);
    tagged->SetTag(kPlayerTag);

    struct Case
    {
        const char* path;
        Object* expected;
    };
    // A leading slash limits the match to roots, so /Box finds the root but /Lid finds nothing; an
    // empty path and a lone slash both give null.
    const std::vector<Case> cases = {
        {"/", nullptr},   {"", nullptr},     {"/Box", box}, {"/Lid", nullptr}, {"Lid", lid},
        {"Box/Lid", lid}, {"/Box/Lid", lid}, {"Boxes", es}, {"Same", tagged},  {"Missing", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeOf(Call("Find", Text(c.path))), c.expected) << c.path;

    for (Vezud::GameObject* gameObject : {box, plain, tagged})
        DestroyObjectImmediate(gameObject);
}

// The tag is converted first, so an undefined tag raises its exception even on a destroyed game object.
TEST(GameObjectBindings, CompareTagChecksTheTagBeforeTheGameObject)
{
    RegisterDefaultTagsAndLayerMasks();
    Vezud::GameObject* player = CreateGameObject("Player", "Transform", nullptr);
    player->SetTag(kPlayerTag);
    MonoObject* live = GetOrCreateScriptingWrapper(player);
    Vezud::GameObject* doomed = CreateGameObject("Doomed", "Transform", nullptr);
    MonoObject* destroyed = GetOrCreateScriptingWrapper(doomed);
    // The wrapper is kept while its native object is destroyed, so calls through it meet a dead
    // game object.
    DestroyObjectImmediate(doomed);

    EXPECT_EQ(CallForString("CompareTag", live, Text("Player")), "true");
    EXPECT_EQ(CallForString("CompareTag", live, Text("Finish")), "false");
    EXPECT_EQ(CallForString("CompareTag", destroyed, Text("Nope")), "VezudException: Tag: Nope is not defined!");
    // rfind with a start of 0 only checks that the result begins with NullReferenceException,
    // because the rest of the message is not compared.
    EXPECT_EQ(CallForString("CompareTag", destroyed, Text("Player")).rfind("NullReferenceException", 0), 0u);
    DestroyObjectImmediate(player);
}

TEST(GameObjectBindings, AnUnattachedComponentRaisesExceptThroughGameObject)
{
    // A Transform made without any game object, so reaching its game object fails.
    Transform* loose = ProduceObject<Transform>();
    EXPECT_EQ(CallForString("Unattached", GetOrCreateScriptingWrapper(loose)),
              "no game object; The component is not attached to any game object!");
    Object::DestroyLocked(loose);
}

// Depth first in child order; an inactive game object's own components are skipped, its children searched.
TEST(GameObjectBindings, ComponentInChildrenDepthFirst)
{
    Vezud::GameObject* root = CreateGameObject("Root", "Transform", "BoxCollider", nullptr);
    Vezud::GameObject* first = Child("First", *root);
    Vezud::GameObject* deep = Child("Deep", *first, "BoxCollider");
    Vezud::GameObject* second = Child("Second", *root, "BoxCollider");
    MonoObject* wrapper = GetOrCreateScriptingWrapper(root);

    EXPECT_EQ(CallForString("ColliderInChildren", wrapper), "Root");
    // Root's own collider is now skipped, but its children are still searched. Deep, First's
    // child, is found before Second, which shows the search goes depth first.
    root->Deactivate();
    EXPECT_EQ(CallForString("ColliderInChildren", wrapper), "Deep");
    deep->Deactivate();
    EXPECT_EQ(CallForString("ColliderInChildren", wrapper), "Second");
    second->Deactivate();
    EXPECT_EQ(CallForString("ColliderInChildren", wrapper), "none");
    EXPECT_EQ(CallForString("TypedForms", GetOrCreateScriptingWrapper(first)), "True True True 0 0 0 True True");
    DestroyObjectImmediate(root);
}

TEST(GameObjectBindings, ConstructorsAndPrimitivesMakeGameObjects)
{
    // The probe's constructor yields a Transform followed by a Camera, in that order.
    Vezud::GameObject* made = static_cast<Vezud::GameObject*>(NativeOf(Call("Create", Text("Made"))));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "Made");
    ASSERT_EQ(made->GetComponentCount(), 2);
    EXPECT_EQ(made->GetComponentClassIDAtIndex(0), Transform::GetClassIDStatic());
    EXPECT_EQ(made->GetComponentClassIDAtIndex(1), Camera::GetClassIDStatic());
    EXPECT_EQ(made->GetManagedWrapper() != nullptr, true);

    // Expected to get the default name and only a Transform.
    Vezud::GameObject* unnamed = static_cast<Vezud::GameObject*>(NativeOf(Call("Create", Text("(none)"))));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetName(), "New Game Object");
    EXPECT_EQ(unnamed->GetComponentCount(), 1);

    // Captures whatever creating the primitive logs, and Take drops it so it does not leak into
    // other checks.
    LogCapture log;
    Vezud::GameObject* cube = static_cast<Vezud::GameObject*>(NativeOf(Call("CreateCube")));
    log.Take();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetName(), "Cube");
    for (Vezud::GameObject* gameObject : {made, unnamed, cube})
        DestroyObjectImmediate(gameObject);
}

// get_isStatic stays false after set_isStatic(true); the animation calls log or raise.
TEST(GameObjectBindings, ActiveLayerStaticAndAnimationCalls)
{
    Vezud::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
    Vezud::GameObject* lid = Child("Lid", *box);
    // Lid starts inactive, and the probe's changes on Box are expected to make it active.
    lid->Deactivate();
    LogCapture log;
    EXPECT_EQ(CallForString("State", GetOrCreateScriptingWrapper(box)),
              "True False True 8 False False NullReferenceException");
    EXPECT_TRUE(lid->IsActive());
    // An out-of-range layer is logged instead of raised.
    EXPECT_TRUE(log.Contains("The layer needs to be in the range [0...31]"));
    EXPECT_TRUE(log.Contains("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();"));
    EXPECT_TRUE(log.Contains("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();"));
    log.Take();
    DestroyObjectImmediate(box);
}
} // namespace
