/*
 * Plays an AnimationState over a two-key clip and checks, through a C# log class, which script
 * handlers the clip's events reach and with which arguments. SetUp builds the clip and clears the
 * log, AddEvents inserts events, and Play creates a fresh state, starts it at a local time and
 * advances it through global times with the receiving game object. Events takes the log, so each
 * expectation sees only the entries written since the previous one.
 */
#include "Runtime/Mono/MonoAnimationHooks.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"

namespace
{
// Trailing members have defaults, so a brace list can stop early, as in {0.3F, "OnInt", 0.0F, 7}.
struct EventEntry
{
    float time;
    const char* name;
    float floatParameter = 0.0F;
    int intParameter = 0;
    const char* data = "";
    bool objectParameter = false;
};

// Event handlers in C# scripts on one game object, fired by one state of a clip of the range (0, 1).
class AnimationEventTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        m_Clip = ProduceObject<AnimationClip>();
        m_Objects.push_back(m_Clip->GetInstanceID());
        Vector3Curve curve;
        curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
        curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(1, 0, 0)));
        m_Clip->GetPositionCurves().push_back(curve);
        // The log is cleared so that each test starts from an empty log.
        Call("AnimationEventLog", "Reset");
    }
    void TearDown() override
    {
        // The state is released before the base teardown runs.
        m_State.reset();
        Call("AnimationEventLog", "Reset");
        ScriptFrameTest::TearDown();
    }
    void AddEvents(std::initializer_list<EventEntry> events)
    {
        for (const EventEntry& entry : events)
        {
            AnimationEvent event;
            event.time = entry.time;
            event.functionName = entry.name;
            event.floatParameter = entry.floatParameter;
            event.intParameter = entry.intParameter;
            event.data = entry.data;
            // The object parameter refers to the clip itself, so an OnObject handler sees a
            // non-null Object.
            if (entry.objectParameter)
                event.objectReferenceParameter = PPtr<Object>(m_Clip->GetInstanceID());
            m_Clip->InsertEvent(event);
        }
        // Called once, after all the events have been inserted.
        m_Clip->NotifyChanged();
    }
    // Plays from the time at global time 0, then advances to each global time in turn.
    void Play(int wrapMode, float from, std::initializer_list<double> times, Vezud::GameObject* owner)
    {
        m_State = std::make_unique<AnimationState>();
        m_State->Init("Take", m_Clip, 0.0, wrapMode, false);
        m_State->SetEnabled(true);
        m_State->SetWeightImmediate(1.0F, false);
        // The start time offsets each global time: starting at 0.9, a global time of 0.2 reaches
        // local time 1.1.
        m_State->SetTime(from);
        for (double time : times)
            m_State->UpdateAnimation(time, owner);
    }
    static std::string Events() { return CallForString("AnimationEventLog", "Take"); }

    AnimationClip* m_Clip = nullptr;
    std::unique_ptr<AnimationState> m_State;
};

TEST_F(AnimationEventTest, EachParameterKindGetsItsArgumentAndOtherSignaturesAreRefused)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"EventReceiver", "OtherReceiver"});
    AddEvents({{0.1F, "Plain"},
               {0.2F, "OnFloat", 1.5F},
               {0.3F, "OnInt", 0.0F, 7},
               {0.4F, "OnString", 0.0F, 0, "hello"},
               {0.5F, "OnEnum", 0.0F, 2},
               {0.6F, "OnObject", 0.0F, 0, "", true},
               {0.65F, "OnObject"},
               {0.7F, "OnTwo"},
               {0.8F, "OnBool"},
               {0.9F, "Missing"}});
    LogCapture log;
    Play(kWrapModeDefault, 0.0F, {1.0}, receiver);
    // Both receivers answer Plain. The 0.6 entry carries the clip and the 0.65 entry has no
    // object. OnTwo and OnBool are refused, and Missing is skipped without an entry.
    EXPECT_EQ(Events(), "Plain Other float:1.5 int:7 string:hello enum:Third object:set object:null");
    for (const char* method : {"OnTwo", "OnBool"})
        EXPECT_TRUE(log.Contains(std::string("Failed to call AnimationEvent ") + method +
                                 " of class EventReceiver.\nThe function must have either 0 or 1 parameters and the "
                                 "parameter can only be: string, float, int, enum, Object and AnimationEvent."))
            << method;
}

TEST_F(AnimationEventTest, WrapModesFireAcrossTheClipEnds)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"EventReceiver"});
    AddEvents({{0.0F, "Loop0"}, {1.0F, "Loop1"}});
    // Loop: the end's event, then the start's on the way round.
    Play(kWrapModeLoop, 0.9F, {0.2}, receiver);
    EXPECT_EQ(Events(), "Loop1 Loop0");
    // 0.9 + 0.2 = 1.1 passes the end and wraps to 0.1.
    EXPECT_NEAR(m_State->GetWrappedTime(), 0.1F, 1e-5F);
    // Ping-pong: each bounce fires the event it turns on once; the way back goes on beside it.
    Play(kWrapModePingPong, 0.9F, {0.2}, receiver);
    EXPECT_EQ(Events(), "Loop1");
    // Local time 0.9 + 1.0 = 1.9 is on the way back, at 0.1, so no key is crossed; at 1.15 the
    // local time is 2.05, which bounces at 0 and fires Loop0.
    m_State->UpdateAnimation(1.0, receiver);
    EXPECT_EQ(Events(), "");
    m_State->UpdateAnimation(1.15, receiver);
    EXPECT_EQ(Events(), "Loop0");
    // Once: the end's event fires, and the state stops there; hold keeps the end's time.
    Play(kWrapModeOnce, 0.9F, {0.6}, receiver);
    EXPECT_EQ(Events(), "Loop1");
    EXPECT_FALSE(m_State->IsEnabled());
    Play(kWrapModeClampForever, 0.9F, {0.6}, receiver);
    EXPECT_EQ(Events(), "Loop1");
    EXPECT_EQ(m_State->GetWrappedTime(), 1.0F);
}

TEST_F(AnimationEventTest, AnEventArgumentIsTheClipsOwnAndIsCutAfterTheCall)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"EventReceiver"});
    AddEvents({{0.5F, "OnEvent"}});
    Play(kWrapModeDefault, 0.0F, {1.0}, receiver);
    // The logged text is the message the handler received when it tried to modify the event.
    EXPECT_EQ(Events(),
              "event:AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    MonoClass* logClass = MonoTestHost::TestClass("AnimationEventLog");
    MonoObject* kept = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), logClass),
                                mono_class_get_field_from_name(logClass, "s_Kept"), &kept);
    ASSERT_NE(kept, nullptr);
    // The event the script kept has its record pointer cleared after the call.
    EXPECT_EQ(GetFirstFieldPointer(kept), nullptr);
    EXPECT_EQ(m_Clip->GetEvents()[0].time, 0.5F);
    // The clip's record is unchanged and its stateSender was cleared after the call.
    EXPECT_EQ(m_Clip->GetEvents()[0].stateSender, nullptr);
}

TEST_F(AnimationEventTest, AnIteratorHandlerRunsAsACoroutine)
{
    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"EventReceiver"});
    AddEvents({{0.5F, "Routine"}});
    Play(kWrapModeDefault, 0.0F, {1.0}, receiver);
    EXPECT_EQ(Events(), "routine");
    // The iterator handler leaves one active coroutine, which the next frame resumes.
    EXPECT_EQ(ScriptOf(receiver)->GetActiveCoroutines().Size(), 1U);
    Frame();
    EXPECT_EQ(Events(), "resumed");
}

TEST_F(AnimationEventTest, AnInactiveObjectHearsNothingAndAThrowingHandlerDoesNotStopTheRest)
{
    Vezud::GameObject* inactive = MakeGameObject("Inactive", {"EventReceiver"}, false);
    AddEvents({{0.2F, "Throws"}, {0.5F, "Plain"}});
    Play(kWrapModeDefault, 0.0F, {1.0}, inactive);
    // Even the throwing handler does not run on an inactive object.
    EXPECT_EQ(Events(), "");

    Vezud::GameObject* receiver = MakeGameObject("Receiver", {"EventReceiver"});
    LogCapture log;
    Play(kWrapModeDefault, 0.0F, {1.0}, receiver);
    // The exception from Throws is logged, and the later Plain event still fires.
    EXPECT_EQ(Events(), "Plain");
    EXPECT_TRUE(log.Contains("handler failed"));
    log.Clear();
}

TEST_F(AnimationEventTest, AScriptMadeEventIsCopiedIntoTheClip)
{
    // The clip's managed wrapper is the script's argument.
    void* arguments[] = {GetOrCreateScriptingWrapper(m_Clip)};
    EXPECT_EQ(CallForString("AnimationEventLog", "AddScriptEvent", arguments), "");
    ASSERT_EQ(m_Clip->GetEvents().size(), 1U);
    EXPECT_EQ(m_Clip->GetEvents()[0].time, 0.5F);
    EXPECT_EQ(m_Clip->GetEvents()[0].functionName, "Plain");
}
} // namespace
