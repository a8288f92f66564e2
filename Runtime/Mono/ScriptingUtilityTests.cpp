/*
 * Exercises the scripting utility through managed test scripts hosted by ScriptFrameTest. Each
 * test builds game objects carrying named scripts, calls the native functions directly or through
 * managed entry points such as UtilityCalls and ComponentQueries, and checks the text that
 * receiver scripts queue and Received drains. Frame and the delayed-call manager advance time for
 * coroutines and deferred destruction, and LogCapture checks logged errors and warnings. Objects
 * added to m_Objects are destroyed with the fixture.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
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
        // Draining the queue here means each test starts without text left over from earlier ones.
        CallForString("QueueReceiver", "Take");
    }
    // Returns the text queued since the previous call and empties the queue, so each expectation
    // sees only what the calls just before it produced.
    static std::string Received() { return CallForString("QueueReceiver", "Take"); }
    static MonoObject* Wrapper(Object* object) { return GetOrCreateScriptingWrapper(object); }
    // The managed API takes a System.Type, so the test class is turned into its reflection object.
    static MonoObject* TypeOf(const char* className)
    {
        return reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(MonoTestHost::TestClass(className))));
    }
    // Parents by Transform, so both game objects must have one.
    static void Parent(Vezud::GameObject* child, Vezud::GameObject* parent)
    {
        child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    }
    std::string Query(const char* method, Vezud::GameObject* target, MonoObject* argument)
    {
        // The managed query methods take the target game object's wrapper first, then the query
        // argument.
        void* arguments[] = {Wrapper(target), argument};
        return CallForString("ComponentQueries", method, arguments);
    }
};

TEST_F(ScriptingUtilityTest, MessagesReachTheScriptsOfActiveGameObjects)
{
    Vezud::GameObject* root = MakeGameObject("Root", {"QueueReceiver", "SecondReceiver"});
    Vezud::GameObject* child = MakeGameObject("Child", {"QueueReceiver"});
    Vezud::GameObject* grandchild = MakeGameObject("Grandchild", {"SecondReceiver"});
    // The false argument makes Sibling inactive, so it is a child of Root that never receives.
    Vezud::GameObject* sibling = MakeGameObject("Sibling", {"QueueReceiver"}, false);
    Parent(child, root);
    Parent(grandchild, child);
    Parent(sibling, root);
    MonoObject* text = reinterpret_cast<MonoObject*>(String("hi"));

    // Every script with the method, in component order; an inactive game object answers false.
    EXPECT_TRUE(SendMessageToScripts(*root, "OnNativeMessage", text));
    // Root carries QueueReceiver then SecondReceiver, and their answers come in that component
    // order.
    EXPECT_EQ(Received(), "hi second:hi");
    EXPECT_FALSE(SendMessageToScripts(*sibling, "OnNativeMessage", text));
    EXPECT_FALSE(SendMessageToScripts(*root, "NoSuchMethod", text));
    EXPECT_EQ(Received(), "");

    // Depth first in child order; upwards through the ancestors.
    EXPECT_TRUE(BroadcastMessageToScripts(*root, "OnNativeMessage", text));
    // Root answers "hi second:hi", Child "hi" and Grandchild "second:hi"; the inactive Sibling
    // adds nothing.
    EXPECT_EQ(Received(), "hi second:hi hi second:hi");
    EXPECT_TRUE(SendMessageUpwardsToScripts(*grandchild, "OnNativeMessage", text));
    // The reverse path: Grandchild answers "second:hi", Child "hi", Root "hi second:hi".
    EXPECT_EQ(Received(), "second:hi hi hi second:hi");

    // The managed calls; a number is converted for an int parameter, an enumerator result runs as a coroutine.
    float number = 4.5F;
    void* send[] = {Wrapper(child), String("OnNumber"),
                    mono_value_box(mono_domain_get(), mono_get_single_class(), &number)};
    Call("QueueReceiver", "SendFrom", send);
    // The boxed single 4.5 arrives as 4 in the receiver's int parameter.
    EXPECT_EQ(Received(), "number:4");
    void* routine[] = {Wrapper(root), String("OnRoutine"), String("r")};
    Call("QueueReceiver", "BroadcastFrom", routine);
    EXPECT_EQ(Received(), "routine:r routine:r");
    Frame();
    // Each coroutine queues its end only after a frame has passed, showing it kept running past
    // the first yield.
    EXPECT_EQ(Received(), "routineEnd routineEnd");
    // A null argument reaches methods that take no parameter.
    void* upwards[] = {Wrapper(grandchild), String("OnNoArgument"), nullptr};
    Call("QueueReceiver", "SendUpwardsFrom", upwards);
    EXPECT_EQ(Received(), "none none");
}

TEST_F(ScriptingUtilityTest, ComponentsByTypeAndByName)
{
    Vezud::GameObject* root = MakeGameObject("Root", {"DerivedQuery"});
    Vezud::GameObject* child = MakeGameObject("Child", {"ComponentQueries"}, false);
    Parent(child, root);

    // Root's DerivedQuery counts as a ComponentQueries, since subclasses of the requested script
    // class match.
    EXPECT_EQ(Query("GetByType", root, TypeOf("ComponentQueries")), "DerivedQuery");
    // The lookup on a single game object finds the script even though Child is inactive.
    EXPECT_EQ(Query("GetByType", child, TypeOf("ComponentQueries")), "ComponentQueries");
    EXPECT_EQ(Query("GetByType", root, TypeOf("QueueReceiver")), "null");
    MonoBoolean includeInactive = 1;
    void* inactive[] = {Wrapper(root), TypeOf("ComponentQueries"), &includeInactive};
    // With inactive objects included both scripts count; without, the inactive Child's script is
    // left out.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("ComponentQueries", "CountInChildren", inactive))), 2);
    includeInactive = 0;
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("ComponentQueries", "CountInChildren", inactive))), 1);

    // By name: a script class registered with the scripting manager.
    EXPECT_EQ(Query("GetByName", root, reinterpret_cast<MonoObject*>(String("DerivedQuery"))), "null");
    GetScriptingManager()->RegisterScript(ScriptOf(root)->GetScript());
    EXPECT_EQ(Query("GetByName", root, reinterpret_cast<MonoObject*>(String("DerivedQuery"))), "DerivedQuery");

    // Adding a script by type wakes it; failures by name are logged.
    EXPECT_EQ(Query("AddByType", child, TypeOf("QueueReceiver")), "QueueReceiver");
    EXPECT_NE(ScriptOf(child, 1), nullptr);
    EXPECT_EQ(ScriptOf(child, 1)->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    LogCapture log;
    // The namespace prefix is dropped from the class name in the logged message.
    EXPECT_EQ(Query("AddByName", root, reinterpret_cast<MonoObject*>(String("VezudEngine.NoSuchClass"))), "null");
    EXPECT_TRUE(log.Contains("Can't add component because class 'NoSuchClass' doesn't exist!"));
    // GameObject is a native class but not a Component, so adding it fails with its own message.
    EXPECT_EQ(Query("AddByName", root, reinterpret_cast<MonoObject*>(String("GameObject"))), "null");
    EXPECT_TRUE(log.Contains("Can't add component because 'GameObject' is not derived from Component."));
}

TEST_F(ScriptingUtilityTest, FindObjectsOfTypeTakesActiveSceneObjectsInInstanceOrder)
{
    Vezud::GameObject* first = MakeGameObject("First", {"ComponentQueries"});
    // Hidden is inactive, so the scene search leaves its script out.
    MakeGameObject("Hidden", {"ComponentQueries"}, false);
    Vezud::GameObject* second = MakeGameObject("Second", {"DerivedQuery", "QueueReceiver"});
    void* arguments[] = {TypeOf("ComponentQueries")};
    const std::string found = CallForString("ComponentQueries", "FindAll", arguments);
    // Newer objects take lower (more negative) instance IDs.
    EXPECT_TRUE(ScriptOf(second)->GetInstanceID() < ScriptOf(first)->GetInstanceID());
    // Second's QueueReceiver shares the native MonoBehaviour class but is dropped by the managed
    // class check; Second's DerivedQuery has the lower instance ID and comes first.
    EXPECT_EQ(found, "DerivedQuery ComponentQueries");

    // A scriptable object has no game object and is always a scene object.
    MonoBehaviour* asset = ProduceObject<MonoBehaviour>();
    // Added to m_Objects so the fixture destroys the asset afterward.
    m_Objects.push_back(asset->GetInstanceID());
    asset->SetScript(PPtr<MonoScript>(Script("AssetScript")));
    void* assets[] = {TypeOf("AssetScript")};
    EXPECT_EQ(CallForString("ComponentQueries", "FindAll", assets), "AssetScript");

    LogCapture log;
    // System.String is outside the engine hierarchy, so it has no native class ID.
    void* notEngine[] = {reinterpret_cast<MonoObject*>(
        mono_type_get_object(mono_domain_get(), mono_class_get_type(mono_get_string_class())))};
    EXPECT_EQ(CallForString("ComponentQueries", "FindAll", notEngine), "null");
    EXPECT_TRUE(log.Contains("FindAllObjectsOfType: The type has to be derived from VezudEngine.Object. Type is "
                             "String."));
}

TEST_F(ScriptingUtilityTest, ManagedClassesMapToTheirNativeClass)
{
    // A script and ScriptableObject reach the same class ID, the latter through the
    // ScriptableObject-to-MonoBehaviour rename.
    EXPECT_EQ(ScriptingClassToClassID(MonoTestHost::TestClass("DerivedQuery")), 114);
    EXPECT_EQ(ScriptingClassToClassID(GetScriptingManager()->GetCommonClasses().scriptableObject), 114);
    EXPECT_EQ(ScriptingClassToClassID(GetScriptingManager()->GetCommonClasses().engineObject), 0);
    // A class whose ancestors include no registered VezudEngine class maps to -1.
    EXPECT_EQ(ScriptingClassToClassID(MonoTestHost::TestClass("CoroutineLog")), -1);
}
class ScriptUtilityCallsTest : public ScriptingUtilityTest
{
protected:
    static std::string Utility(const char* method, void** arguments)
    {
        return CallForString("UtilityCalls", method, arguments);
    }
    // Looks the ID up without taking a lock, so it can test objects that may already be gone.
    static bool Alive(SInt32 instanceID) { return InstanceIDToObjectNoLock(instanceID) != nullptr; }
    // Reads the count that the DisableProbe scripts keep of their disablings.
    static int Disabled() { return *static_cast<int*>(mono_object_unbox(Call("DisableProbe", "Disabled"))); }
    // The managed object's native side is destroyed with the fixture.
    Object* Keep(MonoObject* object)
    {
        const SInt32 instanceID = GetInstanceIDFromScriptingObject(object);
        // A managed object with no native side has ID 0 and is not registered for cleanup.
        if (instanceID != 0)
            m_Objects.push_back(instanceID);
        return InstanceIDToObjectNoLock(instanceID);
    }
};

TEST_F(ScriptUtilityCallsTest, DestroyWithoutDelayDisablesAtOnceAndRemovesAtTheNextDelayedCallRun)
{
    Vezud::GameObject* root = MakeGameObject("Root", {"DisableProbe"});
    Vezud::GameObject* child = MakeGameObject("Child", {"DisableProbe"});
    Vezud::GameObject* grandchild = MakeGameObject("Grandchild", {"DisableProbe"});
    Parent(child, root);
    Parent(grandchild, child);
    const SInt32 rootID = root->GetInstanceID();
    const SInt32 grandchildID = grandchild->GetInstanceID();
    Frame();

    float delay = 0.0F;
    void* now[] = {Wrapper(root), &delay};
    EXPECT_EQ(Utility("Destroy", now), "");
    // The game object's behaviours and its direct children's stop now; the rest waits for the destruction.
    EXPECT_FALSE(ScriptOf(root)->GetEnabled());
    EXPECT_FALSE(ScriptOf(child)->GetEnabled());
    EXPECT_TRUE(ScriptOf(grandchild)->GetEnabled());
    // Only Root's and Child's probes were disabled, matching the two scripts switched off above.
    EXPECT_EQ(Disabled(), 2);
    EXPECT_TRUE(Alive(rootID));
    // An end-of-frame run does not perform the destruction; the run that follows it does, and
    // takes the grandchild along with the root.
    m_Calls->RunDueCalls(DelayedCallManager::kEndOfFrame);
    EXPECT_TRUE(Alive(rootID));
    m_Calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_FALSE(Alive(rootID));
    EXPECT_FALSE(Alive(grandchildID));

    // A behaviour with no delay is disabled at once; with a delay nothing changes until it has passed.
    Vezud::GameObject* holder = MakeGameObject("Holder", {"DisableProbe", "DisableProbe"});
    const SInt32 holderID = holder->GetInstanceID();
    MonoBehaviour* first = ScriptOf(holder);
    const SInt32 firstID = first->GetInstanceID();
    void* behaviourNow[] = {Wrapper(first), &delay};
    EXPECT_EQ(Utility("Destroy", behaviourNow), "");
    EXPECT_FALSE(first->GetEnabled());
    // With a positive delay the behaviour stays enabled until the delay has passed.
    delay = 0.1F;
    MonoBehaviour* second = ScriptOf(holder, 1);
    const SInt32 secondID = second->GetInstanceID();
    void* later[] = {Wrapper(second), &delay};
    EXPECT_EQ(Utility("Destroy", later), "");
    EXPECT_TRUE(second->GetEnabled());
    Frame();
    // The zero-delay behaviour goes at the next frame while the delayed one survives it.
    EXPECT_FALSE(Alive(firstID));
    EXPECT_TRUE(Alive(secondID));
    Frames(6);
    EXPECT_FALSE(Alive(secondID));
    // Destroying components leaves their game object alive.
    EXPECT_TRUE(Alive(holderID));

    // Null and destroyed objects are no error; DestroyImmediate removes at once.
    void* none[] = {nullptr, &delay};
    EXPECT_EQ(Utility("Destroy", none), "");
    void* noObject[] = {nullptr};
    EXPECT_EQ(Utility("DestroyObject", noObject), "");
    EXPECT_EQ(Utility("DestroyImmediate", noObject), "");
    void* gone[] = {Wrapper(holder)};
    EXPECT_EQ(Utility("DestroyImmediate", gone), "");
    EXPECT_FALSE(Alive(holderID));
    // A second DestroyImmediate on a destroyed game object is no error either.
    EXPECT_EQ(Utility("DestroyImmediate", gone), "");
}

TEST_F(ScriptUtilityCallsTest, TagsByName)
{
    // Registers the default tag names, which Player and MainCamera need in order to resolve.
    RegisterDefaultTagsAndLayerMasks();
    Vezud::GameObject* player = MakeGameObject("Player", {});
    Vezud::GameObject* other = MakeGameObject("Other", {});
    // An inactive game object tagged Player must not be found by FindWithTag or CountWithTag.
    MakeGameObject("Inactive", {}, false)->SetTag(kPlayerTag);

    void* setPlayer[] = {Wrapper(player), String("Player")};
    EXPECT_EQ(Utility("SetTag", setPlayer), "");
    EXPECT_EQ(player->GetTag(), UInt32(kPlayerTag));
    void* getPlayer[] = {Wrapper(player)};
    EXPECT_EQ(Utility("GetTag", getPlayer), "Player");
    EXPECT_EQ(Utility("CompareTag", setPlayer), "True");
    void* compareOther[] = {Wrapper(other), String("Player")};
    EXPECT_EQ(Utility("CompareTag", compareOther), "False");
    void* findPlayer[] = {String("Player")};
    EXPECT_EQ(Call("UtilityCalls", "FindWithTag", findPlayer), Wrapper(player));
    EXPECT_EQ(Utility("CountWithTag", findPlayer), "1");
    void* findCamera[] = {String("MainCamera")};
    EXPECT_EQ(Call("UtilityCalls", "FindWithTag", findCamera), nullptr);
    EXPECT_EQ(Utility("CountWithTag", findCamera), "0");

    // An undefined name raises in every call, in CompareTag before the game object is looked at.
    const std::string undefined = "VezudException: Tag: Boss is not defined!";
    void* setBoss[] = {Wrapper(other), String("Boss")};
    EXPECT_EQ(Utility("SetTag", setBoss), undefined);
    // The failed SetTag leaves the tag as it was.
    EXPECT_EQ(other->GetTag(), UInt32(kUntagged));
    void* findBoss[] = {String("Boss")};
    EXPECT_EQ(Utility("CountWithTag", findBoss), undefined);
    MonoObject* destroyed = Wrapper(other);
    DestroyObjectImmediate(other);
    void* compareDestroyed[] = {destroyed, String("Boss")};
    // The destroyed game object only matters once the tag name resolves; with Boss the tag error
    // comes first.
    EXPECT_EQ(Utility("CompareTag", compareDestroyed), undefined);
    compareDestroyed[1] = String("Player");
    // With a defined name the destroyed game object is reached and the call fails with a
    // NullReferenceException.
    EXPECT_EQ(Utility("CompareTag", compareDestroyed).rfind("NullReferenceException", 0), 0u);

    // A tag number without a name cannot be read back.
    player->SetTag(12345);
    EXPECT_EQ(Utility("GetTag", getPlayer), "VezudException: GameObject has undefined tag!");
}

TEST_F(ScriptUtilityCallsTest, MissingReceiversAreReportedOnlyWhenRequired)
{
    Vezud::GameObject* root = MakeGameObject("Root", {"QueueReceiver"});
    Vezud::GameObject* child = MakeGameObject("Child", {"SecondReceiver"});
    Parent(child, root);
    // These match the managed SendMessageOptions; 0 is kSendMessageRequireReceiver, so only it
    // leads to a log.
    const int require = 0;
    const int dontRequire = 1;
    LogCapture log;
    // The options int is passed by pointer so the managed call receives it as a value argument.
    auto send = [&](const char* call, MonoObject* target, const char* method, int options)
    {
        int value = options;
        void* arguments[] = {target, String(method), &value};
        Call("UtilityCalls", call, arguments);
    };

    send("Send", Wrapper(root), "NoSuchMethod", dontRequire);
    send("Broadcast", Wrapper(root), "NoSuchMethod", dontRequire);
    send("SendFromComponent", Wrapper(ScriptOf(child)), "NoSuchMethod", dontRequire);
    send("Send", Wrapper(root), "OnNoArgument", require);
    // A missing receiver without the require option, and a required one that was found, log
    // nothing.
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(Received(), "none");

    send("Send", Wrapper(root), "NoSuchMethod", require);
    EXPECT_TRUE(log.Contains("SendMessage: object Root does not have receiver for function NoSuchMethod!"));
    send("SendUpwards", Wrapper(child), "NoSuchMethod", require);
    EXPECT_TRUE(log.Contains("SendMessageUpwards: object Child does not have receiver for function NoSuchMethod!"));
    send("Broadcast", Wrapper(root), "NoSuchMethod", require);
    EXPECT_TRUE(log.Contains("BroadcastMessage: object Root does not have receiver for function NoSuchMethod!"));
    send("SendFromComponent", Wrapper(ScriptOf(child)), "NoSuchMethod", require);
    // Sending from a component reports its game object's name under the SendMessage call name.
    EXPECT_TRUE(log.Contains("SendMessage: object Child does not have receiver for function NoSuchMethod!"));
    // An inactive game object has no receivers.
    root->Deactivate(kNormalDeactivate);
    // After deactivation Root's scripts are not called, so even an existing method counts as
    // missing.
    send("Send", Wrapper(root), "OnNoArgument", require);
    EXPECT_TRUE(log.Contains("SendMessage: object Root does not have receiver for function OnNoArgument!"));
    EXPECT_EQ(Received(), "");
}

TEST_F(ScriptUtilityCallsTest, ScriptAssetsFromNewAndFromCreateInstance)
{
    // Both scripts are registered because FindScriptByClass only finds registered scripts.
    GetScriptingManager()->RegisterScript(Script("MadeAsset"));
    GetScriptingManager()->RegisterScript(Script("QueueReceiver"));
    auto take = [] { return CallForString("MadeAsset", "TakeLog"); };
    {
        LogCapture log;
        Object* made = Keep(Call("UtilityCalls", "NewAsset"));
        EXPECT_TRUE(log.Contains("VezudTests.MadeAsset must be instantiated using the ScriptableObject.CreateInstance "
                                 "method instead of new MadeAsset."));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassID(), MonoBehaviour::GetClassIDStatic());
        EXPECT_EQ(static_cast<MonoBehaviour*>(made)->GetScriptType(), kScriptTypeScriptableObjectDerived);
        // The native side is made inside the base constructor, before the class's own constructor body.
        EXPECT_EQ(take(), "Awake linked");
    }
    {
        LogCapture log;
        Object* created = Keep(Call("UtilityCalls", "CreateAssetGeneric"));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(static_cast<MonoBehaviour*>(created)->GetScriptType(), kScriptTypeScriptableObjectDerived);
        EXPECT_EQ(log.Take(), "");
        // CreateInstance links first and wakes afterward, and logs no warning.
        EXPECT_EQ(take(), "linked Awake");
    }

    // Failures answer null with the reason.
    LogCapture log;
    void* noType[] = {nullptr};
    EXPECT_EQ(Call("UtilityCalls", "CreateAsset", noType), nullptr);
    EXPECT_TRUE(log.Contains("Instance couldn't be created because type was null."));
    // AssetScript is not registered in this test, so no script is found for it.
    void* unregistered[] = {TypeOf("AssetScript")};
    EXPECT_EQ(Call("UtilityCalls", "CreateAsset", unregistered), nullptr);
    EXPECT_TRUE(log.Contains("Instance of AssetScript couldn't be created because there is no script with that name."));
    // QueueReceiver is registered but is not a scriptable-object script, so it fails on the
    // derivation check.
    void* behaviourClass[] = {TypeOf("QueueReceiver")};
    EXPECT_EQ(Call("UtilityCalls", "CreateAsset", behaviourClass), nullptr);
    EXPECT_TRUE(log.Contains("Instance of QueueReceiver couldn't be created. The the script class needs to derive "
                             "from ScriptableObject."));
}
} // namespace
