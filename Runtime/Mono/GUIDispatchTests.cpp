// The GUI event dispatch with recording scripts: what reaches which script, in which order.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptedGameObject.h"

namespace
{
// Returns the native behaviour cached on the managed object, or null for a null object.
MonoBehaviour* BehaviourOf(MonoObject* object)
{
    return object != nullptr ? static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingObject(object)) : nullptr;
}

// Collects the component IDs first and looks each one up again after the game object is gone. A
// component destroyed along with it then gives null and is skipped, rather than being touched
// through a stale pointer.
void DestroyGameObject(Vezud::GameObject* gameObject)
{
    gameObject->WillDestroy();
    std::vector<SInt32> components;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        components.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
    Object::DestroyLocked(gameObject);
    for (SInt32 id : components)
        if (Object* component = InstanceIDToObject(id))
            Object::DestroyLocked(component);
}

// The target of GUIRecorder.SetEnabled. It does nothing when the object has no native behaviour.
void SetEnabledCall(MonoObject* object, MonoBoolean enabled)
{
    if (MonoBehaviour* behaviour = BehaviourOf(object))
        behaviour->SetEnabled(enabled != 0);
}

// Lets a recorder destroy another game object from inside a GUI pass. It does nothing without a
// behaviour or a game object.
void DestroyGameObjectCall(MonoObject* object)
{
    MonoBehaviour* behaviour = BehaviourOf(object);
    if (behaviour != nullptr && behaviour->GetGameObjectPtr() != nullptr)
        DestroyGameObject(behaviour->GetGameObjectPtr());
}

// Positions default to 1,1, which is why repaints log "@1,1".
GUIInputEvent MakeEvent(int type, float x = 1, float y = 1)
{
    GUIInputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

// The character doubles as the key code; 9 is Tab.
GUIInputEvent KeyDown(UInt16 character, int modifiers)
{
    GUIInputEvent event = MakeEvent(GUIInputEvent::kKeyDown);
    event.character = character;
    event.keyCode = character;
    event.modifiers = modifiers;
    return event;
}

class GUIDispatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Internal calls are registered once for the whole process, not once per test.
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("VezudTests.GUIRecorder::SetEnabled",
                                   reinterpret_cast<const void*>(&SetEnabledCall));
            mono_add_internal_call("VezudTests.GUIRecorder::DestroyGameObject",
                                   reinterpret_cast<const void*>(&DestroyGameObjectCall));
            registered = true;
        }
        // Clears the event manager and the recorder's static log and settings, so each test starts
        // empty.
        GUIEventManagerInstance().Reset();
        MonoTestHost::CallTestMethod("GUIRecorder", "Reset");
        m_Script = ProduceObject<MonoScript>();
        m_Script->Init("GUIRecorder", "VezudTests", "VezudTests.dll");
        m_Script->Rebuild();
        // Recorded so TearDown destroys the script with the test's game objects.
        m_Objects.push_back(m_Script->GetInstanceID());
    }
    void TearDown() override
    {
        // Destroys by ID and skips any object already gone. Game objects go through
        // DestroyGameObject so their components go too.
        for (SInt32 id : m_Objects)
            if (Object* object = InstanceIDToObject(id))
            {
                if (object->GetClassID() == Vezud::GameObject::GetClassIDStatic())
                    DestroyGameObject(static_cast<Vezud::GameObject*>(object));
                else
                    Object::DestroyLocked(object);
            }
        // Reset after the destruction, so no sorted script is kept past the test.
        GUIEventManagerInstance().Reset();
    }

    // An active game object with a recorder: its label, its depth when set, the event type it uses and how many
    // keyboard-navigable controls it takes.
    MonoBehaviour* Recorder(const char* label, bool setsDepth = false, int depth = 0, int useType = -1,
                            int controls = 0)
    {
        Vezud::GameObject* gameObject = nullptr;
        MonoBehaviour* behaviour = MakeScriptedGameObject(m_Script, &gameObject);
        m_Objects.push_back(gameObject->GetInstanceID());
        MonoBoolean sets = setsDepth ? 1 : 0;
        // The depth, use type and control count go by pointer, as value-type arguments of the
        // script method; a use type of -1 is the default.
        void* arguments[6] = {
            behaviour->GetInstance(), mono_string_new(mono_domain_get(), label), &sets, &depth, &useType, &controls};
        MonoTestHost::CallTestMethod("GUIRecorder", "Setup", arguments);
        // Activated only after Setup has given the recorder its label and settings.
        gameObject->Activate();
        return behaviour;
    }
    // recordDepth makes the recorder log its depth at each event, as "C.depth=1". exitGUI and
    // throwOther make its GUI code leave by ExitGUI or by another exception.
    static void Flags(MonoBehaviour* recorder, bool recordDepth, bool exitGUI = false, bool throwOther = false)
    {
        MonoBoolean values[3] = {MonoBoolean(recordDepth), MonoBoolean(exitGUI), MonoBoolean(throwOther)};
        void* arguments[4] = {recorder->GetInstance(), &values[0], &values[1], &values[2]};
        MonoTestHost::CallTestMethod("GUIRecorder", "Flags", arguments);
    }
    // Has the actor's recorder apply the action, such as disable, add or destroy, to the target's
    // behaviour from inside its GUI code.
    static void Act(MonoBehaviour* actor, const char* action, MonoBehaviour* target)
    {
        void* arguments[3] = {actor->GetInstance(), mono_string_new(mono_domain_get(), action), target->GetInstance()};
        MonoTestHost::CallTestMethod("GUIRecorder", "Act", arguments);
    }
    static std::string TakeLog() { return MonoTestHost::CallTestMethodForString("GUIRecorder", "TakeLog"); }
    // Queues the event and processes the queue at once, so dispatch has finished when Send
    // returns.
    static void Send(const GUIInputEvent& event)
    {
        GUIEventManagerInstance().QueueEvent(event);
        GUIEventManagerInstance().ProcessQueuedEvents();
    }
    // Returns the current keyboard focus ID, which is 0 when no control has focus.
    static int KeyboardControl()
    {
        MonoObject* result = MonoTestHost::CallTestMethod("GUIRecorder", "KeyboardControl");
        return *static_cast<int*>(mono_object_unbox(result));
    }

    MonoScript* m_Script = nullptr;
    std::vector<SInt32> m_Objects;
};
} // namespace

TEST_F(GUIDispatchTest, AMouseMoveReachesNoScriptAndTheNextRepaintCarriesIt)
{
    Recorder("A");
    // A mouse move dispatches nothing, but the repaint reports its position, 7,8.
    Send(MakeEvent(GUIInputEvent::kMouseMove, 7, 8));
    EXPECT_EQ(TakeLog(), "");
    GUIEventManagerInstance().SendRepaintEvent();
    EXPECT_EQ(TakeLog(), "A:Layout A:Repaint@7,8 ");
}

TEST_F(GUIDispatchTest, InputGoesFrontToBackUntilUsedAndTheRepaintBackToFront)
{
    Recorder("A", true, 0);
    // B sorts in front at depth -1, so it gets the input first and uses it, and A never sees the
    // MouseDown. Every script still gets its Layout.
    Recorder("B", true, -1, GUIInputEvent::kMouseDown);
    Send(MakeEvent(GUIInputEvent::kMouseDown));
    EXPECT_EQ(TakeLog(), "A:Layout B:Layout B:MouseDown ");
    EXPECT_TRUE(GUIEventManagerInstance().GetMouseUsed());
    GUIEventManagerInstance().SendRepaintEvent();
    EXPECT_EQ(TakeLog(), "A:Layout B:Layout A:Repaint@1,1 B:Repaint@1,1 ");
}

// C has no depth of its own: it logs 1 and sorts after A's 0, so A gets the unused MouseUp first.
TEST_F(GUIDispatchTest, AnUnsetDepthIsOneAndSortsAfterZero)
{
    MonoBehaviour* c = Recorder("C");
    Flags(c, true);
    Recorder("A", true, 0);
    Send(MakeEvent(GUIInputEvent::kMouseUp));
    EXPECT_EQ(TakeLog(), "C.depth=1 C:Layout A:Layout A:MouseUp C.depth=1 C:MouseUp ");
    // Sorted by depth from lowest to highest.
    const GUIEventManager::SortedScripts& sorted = GUIEventManagerInstance().GetSortedScripts();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted.front().depth, 0);
    EXPECT_EQ(sorted.back().depth, 1);
}

TEST_F(GUIDispatchTest, AnUnusedMouseDownDropsKeyboardFocus)
{
    Recorder("A", false, 0, -1, 2);
    Send(KeyDown(9, 0)); // Tab focuses the first control
    // LastIDs lists the recorder's control IDs from its last pass, separated by spaces; the first
    // is the first control.
    const std::string ids = MonoTestHost::CallTestMethodForString("GUIRecorder", "LastIDs");
    EXPECT_EQ(std::to_string(KeyboardControl()), ids.substr(0, ids.find(' ')));
    // A MouseDown no script uses clears the focus to 0 and leaves the mouse unused.
    Send(MakeEvent(GUIInputEvent::kMouseDown));
    EXPECT_EQ(KeyboardControl(), 0);
    EXPECT_FALSE(GUIEventManagerInstance().GetMouseUsed());
}

// An unused Tab ends the search forwards, Shift+Tab backwards: into the script's first or its last control.
TEST_F(GUIDispatchTest, TabAndShiftTabEndTheSearchInTheirDirection)
{
    Recorder("K", false, 0, -1, 3);
    // Shift+Tab from no focus lands on the last control.
    Send(KeyDown(9, GUIInputEvent::kShift));
    std::string ids = MonoTestHost::CallTestMethodForString("GUIRecorder", "LastIDs");
    EXPECT_EQ(std::to_string(KeyboardControl()), ids.substr(ids.rfind(' ') + 1)) << ids;
    // Tab from the last control lands on the first control.
    Send(KeyDown(9, 0));
    ids = MonoTestHost::CallTestMethodForString("GUIRecorder", "LastIDs");
    const std::string first = ids.substr(0, ids.find(' '));
    EXPECT_EQ(std::to_string(KeyboardControl()), first) << ids;
    // From the first control backwards: the search met the focus first, so the last control.
    Send(KeyDown(25, GUIInputEvent::kShift));
    EXPECT_EQ(std::to_string(KeyboardControl()), ids.substr(ids.rfind(' ') + 1)) << ids;
    TakeLog();
}

// A pass that disables, destroys or adds a GUI script: the walks go on over the scripts they started with.
TEST_F(GUIDispatchTest, PassesThatChangeTheScriptsLeaveTheWalkSound)
{
    // The action runs inside A's pass. Disabling B takes out both its Layout and its MouseDown in
    // that same event.
    MonoBehaviour* a = Recorder("A");
    MonoBehaviour* b = Recorder("B");
    Act(a, "disable", b);
    Send(MakeEvent(GUIInputEvent::kMouseDown));
    EXPECT_EQ(TakeLog(), "A:Layout A:MouseDown ");
    b->SetEnabled(true);

    Act(a, "add", b);
    Send(MakeEvent(GUIInputEvent::kMouseDown));
    // A script added in a pass is walked only from the next event on.
    EXPECT_EQ(TakeLog(), "A:Layout B:Layout A:MouseDown B:MouseDown ");
    Send(MakeEvent(GUIInputEvent::kMouseUp));
    EXPECT_EQ(TakeLog(), "A:Layout B:Layout new:Layout A:MouseUp B:MouseUp new:MouseUp ");

    Act(a, "destroy", b);
    Send(MakeEvent(GUIInputEvent::kMouseDown));
    // A destroyed script is gone from the same pass, and from later repaints too.
    EXPECT_EQ(TakeLog(), "A:Layout A:MouseDown ");
    GUIEventManagerInstance().SendRepaintEvent();
    EXPECT_EQ(TakeLog(), "A:Layout A:Repaint@1,1 ");
}

// ExitGUI ends the pass quietly; any other exception is logged once, and the next pass starts clean.
TEST_F(GUIDispatchTest, ExceptionsInGUICode)
{
    LogCapture log;
    MonoBehaviour* a = Recorder("A");
    // ExitGUI logs nothing.
    Flags(a, false, true);
    Send(MakeEvent(GUIInputEvent::kMouseDown));
    EXPECT_EQ(TakeLog(), "A:Layout A:MouseDown ");
    EXPECT_EQ(log.Text(), "");
    Flags(a, false, false, true);
    Send(MakeEvent(GUIInputEvent::kMouseUp));
    EXPECT_EQ(TakeLog(), "A:Layout A:MouseUp ");
    const std::string text = log.Take();
    EXPECT_NE(text.find("InvalidOperationException: the GUI code failed"), std::string::npos) << text;
    // The exception is logged once, with no GUIClips message following it.
    EXPECT_EQ(text.find("GUIClips"), std::string::npos) << text;
    // Flags cleared, so the repaint runs clean and logs nothing.
    Flags(a, false);
    GUIEventManagerInstance().SendRepaintEvent();
    EXPECT_EQ(TakeLog(), "A:Layout A:Repaint@1,1 ");
    EXPECT_EQ(log.Text(), "");
}

// A control is drawn hovered or pressed only while a finger is down on it; a finger over it keeps the touch from the
// game even while another control is hot.
TEST_F(GUIDispatchTest, StylesChooseTheirStateByTheFingerOnThem)
{
    Recorder("S");
    struct Case
    {
        int type;
        float x, y;
        int hot;
        const char* state;
        bool mouseUsed;
    };
    const Case cases[] = {
        {GUIInputEvent::kMouseMove, 50, 50, 0, "[False False]", false},   // no finger, the mouse inside
        {GUIInputEvent::kMouseDown, 50, 50, 0, "[True False]", true},     // a finger down, nobody hot
        {GUIInputEvent::kMouseDrag, 60, 50, 7, "[False False]", true},    // another control hot
        {GUIInputEvent::kMouseDrag, 60, 50, 5, "[True True]", true},      // this control hot
        {GUIInputEvent::kMouseDrag, 300, 300, 5, "[False False]", false}, // the finger outside
        {GUIInputEvent::kMouseUp, 50, 50, 5, "[False False]", false},     // lifted
    };
    for (const Case& c : cases)
    {
        // Names each case, so a failure shows which one broke.
        SCOPED_TRACE(c.state + std::string(" hot ") + std::to_string(c.hot) + " at " + std::to_string(c.x));
        Send(MakeEvent(c.type, c.x, c.y));
        int hot = c.hot;
        void* arguments[1] = {&hot};
        // Sets the hot control the recorder will probe with. Its log is discarded, and the state
        // is read from the repaint that follows.
        MonoTestHost::CallTestMethod("GUIRecorder", "ProbeStateWithHotControl", arguments);
        TakeLog();
        GUIEventManagerInstance().SendRepaintEvent();
        const std::string log = TakeLog();
        EXPECT_NE(log.find(c.state), std::string::npos) << log;
        // The mouse counts as used only while the finger is down on the control.
        EXPECT_EQ(GUIEventManagerInstance().GetMouseUsed(), c.mouseUsed);
    }
}

// Each colour setter pushes all three colours; the enabled flag reaches the engine.
TEST_F(GUIDispatchTest, EachColourSetterPushesAllThreeColours)
{
    // Grey differs from red and white in every channel, so any colour the setter leaves alone
    // shows.
    const ColorRGBAf red(1, 0, 0, 1), white(1, 1, 1, 1), grey(0.5F, 0.5F, 0.5F, 0.5F);
    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        // Reset to grey each round, so a colour the setter skips stays grey and fails the check.
        GUIStyle::SetGUIColors(grey, grey, grey);
        void* arguments[1] = {&which};
        MonoTestHost::CallTestMethod("GUIRecorder", "SetColour", arguments);
        ColorRGBAf colors[3];
        GUIStyle::GetGUIColors(colors[0], colors[1], colors[2]);
        for (int i = 0; i < 3; ++i)
        {
            const ColorRGBAf& expected = i == which ? red : white;
            EXPECT_TRUE(colors[i].r == expected.r && colors[i].g == expected.g && colors[i].b == expected.b &&
                        colors[i].a == expected.a)
                << i << ": " << colors[i].r << " " << colors[i].g;
        }
    }
    // -1 makes SetColour turn the GUI's enabled flag off, and 3 turns it back on.
    int disable = -1;
    void* arguments[1] = {&disable};
    MonoTestHost::CallTestMethod("GUIRecorder", "SetColour", arguments);
    EXPECT_FALSE(GUIStyle::GetGUIEnabled());
    int none = 3;
    arguments[0] = &none;
    MonoTestHost::CallTestMethod("GUIRecorder", "SetColour", arguments);
    EXPECT_TRUE(GUIStyle::GetGUIEnabled());
}
