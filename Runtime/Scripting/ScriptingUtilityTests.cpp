/*
 * Exercises the native scripting helpers inside a running managed test host: sending messages to
 * scripts, looking up and adding components by type or name, searching the scene by type, and
 * mapping managed classes to native class IDs. Each test builds game objects with named test
 * scripts and links their transforms into a hierarchy. It then calls either the native helper
 * directly or a static managed method that wraps it. QueueReceiver records what its handlers were
 * given, and Received drains that record, so each check sees only what happened since the previous
 * drain.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"

namespace
{
class ScriptingUtilityTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // Drains anything the receiver already holds, so a test's first Received call reports only
        // that test's messages.
        CallForString("QueueReceiver", "Take");
    }
    static std::string Received() { return CallForString("QueueReceiver", "Take"); }
    static MonoObject* Wrapper(Object* object) { return GetOrCreateScriptingWrapper(object); }
    static MonoObject* TypeOf(const char* className)
    {
        // Wraps the test class's type in a managed reflection type object, the form the managed
        // query methods take as their type argument.
        return reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(MonoTestHost::TestClass(className))));
    }
    static void Parent(Vezud::GameObject* child, Vezud::GameObject* parent)
    {
        child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    }
    std::string Query(const char* method, Vezud::GameObject* target, MonoObject* argument)
    {
        // The managed method takes the target's script wrapper first and the given argument
        // second.
        void* arguments[] = {Wrapper(target), argument};
        return CallForString("ComponentQueries", method, arguments);
    }
};

TEST_F(ScriptingUtilityTest, MessagesReachTheScriptsOfActiveGameObjects)
{
    Vezud::GameObject* root = MakeGameObject("Root", {"QueueReceiver", "SecondReceiver"});
    Vezud::GameObject* child = MakeGameObject("Child", {"QueueReceiver"});
    Vezud::GameObject* grandchild = MakeGameObject("Grandchild", {"SecondReceiver"});
    // The trailing false leaves Sibling inactive, so every send and broadcast below skips it.
    Vezud::GameObject* sibling = MakeGameObject("Sibling", {"QueueReceiver"}, false);
    Parent(child, root);
    Parent(grandchild, child);
    Parent(sibling, root);
    MonoObject* text = reinterpret_cast<MonoObject*>(String("hi"));

    // Every script with the method, in component order; an inactive game object answers false.
    EXPECT_TRUE(SendMessageToScripts(*root, "OnNativeMessage", text));
    // Root's QueueReceiver records the bare text and its SecondReceiver records it with a
    // "second:" prefix, in that component order.
    EXPECT_EQ(Received(), "hi second:hi");
    EXPECT_FALSE(SendMessageToScripts(*sibling, "OnNativeMessage", text));
    EXPECT_FALSE(SendMessageToScripts(*root, "NoSuchMethod", text));
    EXPECT_EQ(Received(), "");

    // Depth first in child order; upwards through the ancestors.
    EXPECT_TRUE(BroadcastMessageToScripts(*root, "OnNativeMessage", text));
    // Traced: Root gives "hi second:hi", Child gives "hi" and Grandchild gives "second:hi"; the
    // inactive Sibling adds nothing.
    EXPECT_EQ(Received(), "hi second:hi hi second:hi");
    EXPECT_TRUE(SendMessageUpwardsToScripts(*grandchild, "OnNativeMessage", text));
    // Upwards the order reverses: Grandchild, then Child, then Root with both its scripts.
    EXPECT_EQ(Received(), "second:hi hi hi second:hi");

    // The managed calls; a number is converted for an int parameter, an enumerator result runs as a coroutine.
    float number = 4.5F;
    void* send[] = {Wrapper(child), String("OnNumber"),
                    mono_value_box(mono_domain_get(), mono_get_single_class(), &number)};
    Call("QueueReceiver", "SendFrom", send);
    // The boxed float 4.5 reaches the int handler as 4.
    EXPECT_EQ(Received(), "number:4");
    void* routine[] = {Wrapper(root), String("OnRoutine"), String("r")};
    Call("QueueReceiver", "BroadcastFrom", routine);
    EXPECT_EQ(Received(), "routine:r routine:r");
    // Each coroutine resumes on the next frame and records its end then.
    Frame();
    EXPECT_EQ(Received(), "routineEnd routineEnd");
    void* upwards[] = {Wrapper(grandchild), String("OnNoArgument"), nullptr};
    Call("QueueReceiver", "SendUpwardsFrom", upwards);
    // A null argument reaches a handler that takes none, and two scripts on the path answer.
    EXPECT_EQ(Received(), "none none");
}

TEST_F(ScriptingUtilityTest, ComponentsByTypeAndByName)
{
    Vezud::GameObject* root = MakeGameObject("Root", {"DerivedQuery"});
    Vezud::GameObject* child = MakeGameObject("Child", {"ComponentQueries"}, false);
    Parent(child, root);

    // Root holds only DerivedQuery, yet a query for ComponentQueries returns it, so a derived
    // script matches its base type.
    EXPECT_EQ(Query("GetByType", root, TypeOf("ComponentQueries")), "DerivedQuery");
    // Child is inactive, but a query on that object itself still finds its script.
    EXPECT_EQ(Query("GetByType", child, TypeOf("ComponentQueries")), "ComponentQueries");
    EXPECT_EQ(Query("GetByType", root, TypeOf("QueueReceiver")), "null");
    MonoBoolean includeInactive = 1;
    void* inactive[] = {Wrapper(root), TypeOf("ComponentQueries"), &includeInactive};
    // With inactive objects, Root's DerivedQuery and Child's ComponentQueries make 2; without them
    // only Root's remains, giving 1.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("ComponentQueries", "CountInChildren", inactive))), 2);
    includeInactive = 0;
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("ComponentQueries", "CountInChildren", inactive))), 1);

    // By name: a script class registered with the scripting manager.
    EXPECT_EQ(Query("GetByName", root, reinterpret_cast<MonoObject*>(String("DerivedQuery"))), "null");
    GetScriptingManager()->RegisterScript(ScriptOf(root)->GetScript());
    EXPECT_EQ(Query("GetByName", root, reinterpret_cast<MonoObject*>(String("DerivedQuery"))), "DerivedQuery");

    // Adding a script by type wakes it; failures by name are logged.
    EXPECT_EQ(Query("AddByType", child, TypeOf("QueueReceiver")), "QueueReceiver");
    // Index 1: the added script comes after Child's existing ComponentQueries.
    EXPECT_NE(ScriptOf(child, 1), nullptr);
    EXPECT_EQ(ScriptOf(child, 1)->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    LogCapture log;
    EXPECT_EQ(Query("AddByName", root, reinterpret_cast<MonoObject*>(String("VezudEngine.NoSuchClass"))), "null");
    // The logged message drops the namespace from the requested name.
    EXPECT_TRUE(log.Contains("Can't add component because class 'NoSuchClass' doesn't exist!"));
    EXPECT_EQ(Query("AddByName", root, reinterpret_cast<MonoObject*>(String("GameObject"))), "null");
    EXPECT_TRUE(log.Contains("Can't add component because 'GameObject' is not derived from Component."));
}

TEST_F(ScriptingUtilityTest, FindObjectsOfTypeTakesActiveSceneObjectsInInstanceOrder)
{
    Vezud::GameObject* first = MakeGameObject("First", {"ComponentQueries"});
    MakeGameObject("Hidden", {"ComponentQueries"}, false);
    Vezud::GameObject* second = MakeGameObject("Second", {"DerivedQuery", "QueueReceiver"});
    void* arguments[] = {TypeOf("ComponentQueries")};
    const std::string found = CallForString("ComponentQueries", "FindAll", arguments);
    // Newer objects take lower (more negative) instance IDs.
    EXPECT_TRUE(ScriptOf(second)->GetInstanceID() < ScriptOf(first)->GetInstanceID());
    // Second's DerivedQuery comes first because of its lower ID; the inactive Hidden and the
    // unrelated QueueReceiver are not listed.
    EXPECT_EQ(found, "DerivedQuery ComponentQueries");

    // A scriptable object has no game object and is always a scene object.
    MonoBehaviour* asset = ProduceObject<MonoBehaviour>();
    m_Objects.push_back(asset->GetInstanceID());
    asset->SetScript(PPtr<MonoScript>(Script("AssetScript")));
    void* assets[] = {TypeOf("AssetScript")};
    EXPECT_EQ(CallForString("ComponentQueries", "FindAll", assets), "AssetScript");

    LogCapture log;
    void* notEngine[] = {reinterpret_cast<MonoObject*>(
        mono_type_get_object(mono_domain_get(), mono_class_get_type(mono_get_string_class())))};
    // A type outside the engine object hierarchy yields null and a logged error.
    EXPECT_EQ(CallForString("ComponentQueries", "FindAll", notEngine), "null");
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: The type has to be derived from VezudEngine.Object. Type is "
                             "String."));
}

TEST_F(ScriptingUtilityTest, ManagedClassesMapToTheirNativeClass)
{
    // A script class and the scriptable-object class map to the same ID, the engine object class
    // maps to 0, and CoroutineLog maps to -1.
    EXPECT_EQ(ScriptingClassToClassID(MonoTestHost::TestClass("DerivedQuery")), 114);
    EXPECT_EQ(ScriptingClassToClassID(GetScriptingManager()->GetCommonClasses().scriptableObject), 114);
    EXPECT_EQ(ScriptingClassToClassID(GetScriptingManager()->GetCommonClasses().engineObject), 0);
    EXPECT_EQ(ScriptingClassToClassID(MonoTestHost::TestClass("CoroutineLog")), -1);
}
} // namespace
