/*
 * Runs script behaviours inside a test Mono host and checks the order in which their script
 * methods run. Each test builds scripts from VezudTests.dll and places them on game objects. It
 * then activates, enables, disables or destroys them, runs simulated frames, and compares the log
 * text that the managed test classes build up. The fixture registers two internal calls so managed
 * code can enable behaviours and destroy game objects. It resets the managed LifeCycle class
 * before each test and destroys every recorded object by instance id afterwards. Later tests check
 * engine messages, render manager receivers and camera image filters.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptedGameObject.h"

namespace
{
// The native behaviour is found through the pointer cached on the managed wrapper. A null managed
// object gives null without reading that cache.
MonoBehaviour* BehaviourOf(MonoObject* object)
{
    return object != nullptr ? static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingObject(object)) : nullptr;
}

// Target of the LifeCycle::SetEnabled internal call. The managed bool arrives as a MonoBoolean, so
// any nonzero value means enabled. An object with no native behaviour is ignored.
void SetEnabledCall(MonoObject* object, MonoBoolean enabled)
{
    if (MonoBehaviour* behaviour = BehaviourOf(object))
        behaviour->SetEnabled(enabled != 0);
}

// Immediate destruction of a game object and its components.
void DestroyGameObject(Vezud::GameObject* gameObject)
{
    // WillDestroy runs first so scripts get OnDisable and OnDestroy while their components still
    // exist. The component ids are collected before the game object is destroyed, because that
    // destruction can change its component list. Each id is then looked up again, so a component
    // that is already gone is skipped instead of being destroyed twice.
    gameObject->WillDestroy();
    std::vector<SInt32> components;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        components.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
    Object::DestroyLocked(gameObject);
    for (SInt32 id : components)
        if (Object* component = InstanceIDToObject(id))
            Object::DestroyLocked(component);
}

// Target of the LifeCycle::DestroyGameObject internal call. It does nothing for an unknown object
// or for a behaviour that has no game object.
void DestroyGameObjectCall(MonoObject* object)
{
    MonoBehaviour* behaviour = BehaviourOf(object);
    if (behaviour != nullptr && behaviour->GetGameObjectPtr() != nullptr)
        DestroyGameObject(behaviour->GetGameObjectPtr());
}

// m_Objects holds the instance ids of everything a test creates, so TearDown can free them even
// when an assertion ends the test early.
class ScriptBehaviourTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Internal calls stay registered for the whole runtime, so the static flag limits
        // registration to the first SetUp.
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("VezudTests.LifeCycle::SetEnabled", reinterpret_cast<const void*>(&SetEnabledCall));
            mono_add_internal_call("VezudTests.LifeCycle::DestroyGameObject",
                                   reinterpret_cast<const void*>(&DestroyGameObjectCall));
            registered = true;
        }
        // Resets the managed LifeCycle class between tests. The assertions depend on TakeLog
        // returning an empty string before anything has run.
        MonoTestHost::CallTestMethod("LifeCycle", "Reset");
    }
    void TearDown() override
    {
        // Game objects go through DestroyGameObject so their components are freed too, and other
        // objects are destroyed directly. An id whose object is already gone, for example one a
        // test destroyed, resolves to null and is skipped.
        for (SInt32 id : m_Objects)
        {
            Object* object = InstanceIDToObject(id);
            if (object != nullptr && object->GetClassID() == Vezud::GameObject::GetClassIDStatic())
                DestroyGameObject(static_cast<Vezud::GameObject*>(object));
            else if (object != nullptr)
                Object::DestroyLocked(object);
        }
    }
    MonoScript* Script(const char* className)
    {
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init(className, "VezudTests", "VezudTests.dll");
        // The script is rebuilt before any behaviour uses it, so its class and script type are
        // already set when the behaviour is made.
        script->Rebuild();
        m_Objects.push_back(script->GetInstanceID());
        return script;
    }
    // An inactive game object with a Transform and one script behaviour.
    MonoBehaviour* Make(MonoScript* script, Vezud::GameObject** gameObjectOut = nullptr)
    {
        Vezud::GameObject* gameObject = nullptr;
        MonoBehaviour* behaviour = MakeScriptedGameObject(script, &gameObject);
        // Only the game object's id is recorded. TearDown destroys its components through
        // DestroyGameObject.
        m_Objects.push_back(gameObject->GetInstanceID());
        if (gameObjectOut != nullptr)
            *gameObjectOut = gameObject;
        return behaviour;
    }
    // One simulated frame runs the fixed, normal and late managers in that order. This is why
    // every frame in the logs reads FixedUpdate, then Update, then LateUpdate.
    static void Frame()
    {
        FixedBehaviourManagerInstance().Update();
        BehaviourManagerInstance().Update();
        LateBehaviourManagerInstance().Update();
    }
    // Each call returns only the entries logged since the previous call, which is why tests call
    // it once just to discard output.
    static std::string TakeLog() { return MonoTestHost::CallTestMethodForString("LifeCycle", "TakeLog"); }

    std::vector<SInt32> m_Objects;
};

TEST_F(ScriptBehaviourTest, LifeCycleRunsInOrder)
{
    Vezud::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = Make(Script("LifeCycle"), &gameObject);
    // The managed instance exists while the game object is still inactive, yet no script method
    // has run.
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(TakeLog(), "");
    gameObject->Activate();
    // Activation calls Awake and then OnEnable at once, not at the next frame.
    EXPECT_EQ(TakeLog(), "Awake OnEnable ");
    Frame();
    // Start runs in the first frame after activation, ahead of that frame's first FixedUpdate.
    EXPECT_EQ(TakeLog(), "Start FixedUpdate Update LateUpdate ");
    Frame();
    EXPECT_EQ(TakeLog(), "FixedUpdate Update LateUpdate ");
    // Disabling calls OnDisable at once, and the next frame gives the disabled behaviour no
    // updates.
    behaviour->SetEnabled(false);
    EXPECT_EQ(TakeLog(), "OnDisable ");
    Frame();
    EXPECT_EQ(TakeLog(), "");
    behaviour->SetEnabled(true);
    Frame();
    // Awake and Start run once per instance.
    EXPECT_EQ(TakeLog(), "OnEnable FixedUpdate Update LateUpdate ");
    // Deactivating the game object disables the behaviour, and reactivating it calls only
    // OnEnable.
    gameObject->Deactivate(kNormalDeactivate);
    EXPECT_EQ(TakeLog(), "OnDisable ");
    gameObject->Activate();
    EXPECT_EQ(TakeLog(), "OnEnable ");
    // The internal-call target is called directly here. Destroying the game object gives the
    // still-enabled behaviour OnDisable and then OnDestroy.
    DestroyGameObjectCall(behaviour->GetInstance());
    EXPECT_EQ(TakeLog(), "OnDisable OnDestroy ");
}

TEST_F(ScriptBehaviourTest, DisablingAndDestroyingDuringUpdates)
{
    MonoScript* script = Script("LifeCycle");
    Vezud::GameObject* first = nullptr;
    Vezud::GameObject* second = nullptr;
    MonoBehaviour* a = Make(script, &first);
    MonoBehaviour* b = Make(script, &second);
    first->Activate();
    second->Activate();
    Frame();
    // Discards the Awake, OnEnable and Start entries of both objects.
    TakeLog();

    // A disables itself in its Update: its LateUpdate of that frame is skipped.
    MonoClass* lifeCycle = MonoTestHost::TestClass("LifeCycle");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), lifeCycle);
    // Both behaviours share LifeCycle's static fields. s_Other names A as the behaviour the
    // switches act on, and s_DisableAt names the method in which the switch fires.
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(lifeCycle, "s_Other"), a->GetInstance());
    MonoString* update = mono_string_new(mono_domain_get(), "Update");
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(lifeCycle, "s_DisableAt"), update);
    Frame();
    // The trace reads: A's and B's FixedUpdate, A's Update followed by its OnDisable, then B's
    // Update and LateUpdate. A's LateUpdate is missing because A was disabled during the same
    // frame.
    EXPECT_EQ(TakeLog(), "FixedUpdate FixedUpdate Update OnDisable Update LateUpdate ");

    // B enables A again from its LateUpdate, then destroys its own game object in its next Update.
    MonoString* late = mono_string_new(mono_domain_get(), "LateUpdate");
    // Only B runs while A is disabled. B's LateUpdate enables A, so the frame ends with A's
    // OnEnable and A gets no further calls in that frame.
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(lifeCycle, "s_EnableOtherAt"), late);
    Frame();
    EXPECT_EQ(TakeLog(), "FixedUpdate Update LateUpdate OnEnable ");
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(lifeCycle, "s_DestroyAt"), update);
    // The id is saved because the game object pointer dangles once B destroys its own game object.
    const SInt32 secondID = second->GetInstanceID();
    Frame();
    // Re-enabled, A now runs after B: B's Update destroys B's game object and A runs on.
    EXPECT_EQ(TakeLog(), "FixedUpdate FixedUpdate Update OnDisable OnDestroy Update LateUpdate ");
    // The destroyed game object can no longer be found by its id, while A keeps its managed
    // instance.
    EXPECT_EQ(InstanceIDToObject(secondID), nullptr);
    EXPECT_NE(a->GetInstance(), nullptr);
    Frame();
    // Only A remains, so each phase appears once.
    EXPECT_EQ(TakeLog(), "FixedUpdate Update LateUpdate ");
    (void)b;
}

TEST_F(ScriptBehaviourTest, MissingAndUnusableScriptsGiveNoInstance)
{
    {
        LogCapture log;
        MonoBehaviour* behaviour = ProduceObject<MonoBehaviour>();
        m_Objects.push_back(behaviour->GetInstanceID());
        // A null script reference logs the missing-script error and leaves the behaviour with no
        // managed instance.
        behaviour->SetScript(PPtr<MonoScript>());
        EXPECT_TRUE(log.Contains("The referenced script on this Behaviour is missing!"));
        EXPECT_EQ(behaviour->GetInstance(), nullptr);
    }
    struct Case
    {
        const char* className;
        const char* message;
    };
    // Each class can be found or built as a script but cannot be instantiated as a behaviour. The
    // log has to give the specific reason.
    const Case cases[] = {
        {"AbstractScript", "The class in script file named 'AbstractScript' is abstract. Change script to be not "
                           "abstract!"},
        {"NotAScript", "The class defined in the script file named '' is not derived from MonoBehaviour or "
                       "ScriptableObject!"},
        {"NoSuchClass", "The class defined in script file named '' does not match the file name!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        MonoBehaviour* behaviour = Make(Script(c.className));
        EXPECT_EQ(behaviour->GetInstance(), nullptr) << c.className;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
}

TEST_F(ScriptBehaviourTest, AnExceptionInAwakeIsLoggedAndUpdatesGoOn)
{
    Vezud::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = Make(Script("Thrower"), &gameObject);
    MonoClass* thrower = MonoTestHost::TestClass("Thrower");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), thrower);
    int zero = 0;
    // Zeroes the static counter so this run's count starts at zero.
    mono_field_static_set_value(vtable, mono_class_get_field_from_name(thrower, "s_Updates"), &zero);
    LogCapture log;
    gameObject->Activate();
    Frame();
    EXPECT_TRUE(log.Contains("InvalidOperationException: awake failed"));
    // The exception from Awake is logged, but the behaviour is still marked awake and its Update
    // runs in that frame. s_Updates then reads 1.
    EXPECT_TRUE(behaviour->IsAwake());
    int updates = 0;
    mono_field_static_get_value(vtable, mono_class_get_field_from_name(thrower, "s_Updates"), &updates);
    EXPECT_EQ(updates, 1);
}

TEST_F(ScriptBehaviourTest, ReentrantDestructionIsRefused)
{
    Vezud::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = Make(Script("LifeCycle"), &gameObject);
    gameObject->Activate();
    TakeLog();
    // Calling WillDestroyComponent directly runs OnDestroy once.
    behaviour->WillDestroyComponent();
    EXPECT_EQ(TakeLog(), "OnDestroy ");
    LogCapture log;
    // A second call on the same behaviour logs an error and does not run OnDestroy again, as the
    // empty log below shows.
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(
        log.Contains("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    EXPECT_EQ(TakeLog(), "");
}
} // namespace

namespace
{
TEST_F(ScriptBehaviourTest, EngineMessagesReachTheScript)
{
    Vezud::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = Make(Script("MessageReceiver"), &gameObject);
    gameObject->Activate();
    // OnCollisionExit gives 2, OnWillRenderObject 16.
    EXPECT_EQ(behaviour->GetSupportedMessages(), 18);
    // The payload supplies the script method's argument. The bool is logged as True and the int as
    // 3.
    MessagePayload pause = MessagePayload::Bool(true);
    behaviour->SendMessage(kPlayerPause, pause);
    MessagePayload level = MessagePayload::Int(3);
    behaviour->SendMessage(kLevelWasLoaded, level);
    behaviour->SendMessage(kBecameVisible);
    behaviour->SendMessage(kOnWillRenderObject);
    EXPECT_EQ(TakeLog(), "Pause True Level 3 Visible WillRender ");
    // Disabled, it still gets the messages without the enabled-only option.
    behaviour->SetEnabled(false);
    behaviour->SendMessage(kBecameVisible);
    behaviour->SendMessage(kOnWillRenderObject);
    EXPECT_EQ(TakeLog(), "Visible ");
}

// A script with "OnRenderObject" joins the render manager's receivers while it is enabled and is called from there.
TEST_F(ScriptBehaviourTest, OnRenderObjectIsCalledThroughTheRenderManager)
{
    // The render manager is installed in ManagerContext so behaviours can register with it when
    // enabled. It is removed again at the end so later tests do not reach this instance after
    // TearDown destroys it.
    RenderManager* renderManager = ProduceObject<RenderManager>();
    m_Objects.push_back(renderManager->GetInstanceID());
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
    MonoScript* script = Script("RenderObjectReceiver");
    Vezud::GameObject* first = nullptr;
    Vezud::GameObject* second = nullptr;
    MonoBehaviour* a = Make(script, &first);
    Make(script, &second);
    first->SetName("A");
    second->SetName("B");
    // Neither game object is active yet, so no receiver has joined.
    renderManager->InvokeOnRenderObject();
    EXPECT_EQ(TakeLog(), "");
    first->Activate();
    second->Activate();
    renderManager->InvokeOnRenderObject();
    // A is logged before B, matching the order in which they were activated.
    EXPECT_EQ(TakeLog(), "RenderObject A RenderObject B ");
    a->SetEnabled(false);
    renderManager->InvokeOnRenderObject();
    EXPECT_EQ(TakeLog(), "RenderObject B ");
    // Behaviours without the method never join.
    Vezud::GameObject* other = nullptr;
    // LifeCycle defines no OnRenderObject, so activating it adds no receiver.
    Make(Script("LifeCycle"), &other);
    other->Activate();
    // Discards LifeCycle's Awake and OnEnable entries.
    TakeLog();
    renderManager->InvokeOnRenderObject();
    EXPECT_EQ(TakeLog(), "RenderObject B ");
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, nullptr);
}
} // namespace

// A script with "OnRenderImage" joins the filters of the camera on its game object while enabled, with the
// flags its method's attributes give, and receives the chain's source and destination.
TEST_F(ScriptBehaviourTest, ImageEffectsJoinTheCameraOnTheirGameObject)
{
    Vezud::GameObject* gameObject = nullptr;
    MonoBehaviour* effect = Make(Script("RenderImageReceiver"), &gameObject);
    Camera* camera = ProduceObject<Camera>();
    camera->ResetToDefaults();
    // The camera joins the same game object as the effect script. opaque is added to the game
    // object before its script is set.
    gameObject->AddComponentInternal(camera);
    MonoBehaviour* opaque = ProduceObject<MonoBehaviour>();
    gameObject->AddComponentInternal(opaque);
    opaque->SetScript(PPtr<MonoScript>(Script("OpaqueLDRImageEffect")));
    ImageFilters& filters = camera->GetImageFilters();
    // While the game object is inactive, neither effect has registered with the camera.
    EXPECT_FALSE(filters.HasAnyFilter());

    gameObject->Activate();
    // Activation puts each effect in exactly one list. RenderImageReceiver goes into the
    // after-everything list without flags. The OpaqueLDRImageEffect script goes into the
    // after-opaque list with transformsToLDR set.
    ASSERT_EQ(filters.GetAfterEverythingFilters().size(), 1u);
    ASSERT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    // The filter is copied by value, so the vector changing when the effect is disabled later
    // cannot invalidate it.
    const ImageFilter everything = filters.GetAfterEverythingFilters()[0];
    EXPECT_EQ(everything.behaviour, effect);
    EXPECT_FALSE(everything.afterOpaque);
    EXPECT_FALSE(everything.transformsToLDR);
    EXPECT_EQ(filters.GetAfterOpaqueFilters()[0].behaviour, opaque);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters()[0].transformsToLDR);

    RenderTexture* source = ProduceObject<RenderTexture>();
    RenderTexture* destination = ProduceObject<RenderTexture>();
    source->SetName("Source");
    destination->SetName("Destination");
    m_Objects.push_back(source->GetInstanceID());
    m_Objects.push_back(destination->GetInstanceID());
    TakeLog();
    // Calls the filter's render callback directly. The script logs the names it receives, "Source"
    // and "Destination".
    everything.render(everything.behaviour, source, destination);
    EXPECT_EQ(TakeLog(), "RenderImage Source Destination ");

    // Disabling removes only this effect's entry and leaves the opaque one, and enabling adds it
    // back.
    effect->SetEnabled(false);
    EXPECT_TRUE(filters.GetAfterEverythingFilters().empty());
    EXPECT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    effect->SetEnabled(true);
    EXPECT_EQ(filters.GetAfterEverythingFilters().size(), 1u);
}
