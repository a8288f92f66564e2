/*
 * Drives AnimationState directly against a real AnimationClip, with the scripting hooks replaced
 * by a recorder so that fired events show up as a string of names. Each test builds the clip with
 * MakeClip, starts the state with Play, then moves it with UpdateAnimation calls. Those calls take
 * absolute global times measured from the 0.0 that Play passes to Init. The fixture installs the
 * event and clip-changed hooks before every test and removes both afterwards. Play may be called
 * again in the middle of a test because Init restarts the same state object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Animation/AnimationState.h"
#include "Testing/LogCapture.h"

namespace
{
// Records the events fired; a test may act on the state from inside a "handler".
struct FiredEvents
{
    // Names separated by spaces, in firing order; the fixture clears it before each test.
    static std::string names;
    // Runs while the state is still inside FireEvents, so a test can change the speed or time in
    // the middle of an update.
    static std::function<void(AnimationEvent&, AnimationState&)> handler;
    static bool Fire(AnimationEvent& event, AnimationState& state, Vezud::GameObject*)
    {
        names += event.functionName + " ";
        if (handler)
            handler(event, state);
        // True reports the owner as active; the hook type uses false for an inactive object.
        return true;
    }
};
std::string FiredEvents::names;
std::function<void(AnimationEvent&, AnimationState&)> FiredEvents::handler;
// Only event delivery is hooked; the other three entries stay null, so no script field binds in
// these tests.
const AnimationScriptingHooks kHooks = {&FiredEvents::Fire, nullptr, nullptr, nullptr};

struct AnimationStateTest : ::testing::Test
{
    AnimationStateTest()
        : clip(kMemAnimation, kCreateObjectDefault)
    {
        FiredEvents::names.clear();
        FiredEvents::handler = nullptr;
        SetAnimationScriptingHooks(&kHooks);
        // Routes the clip's NotifyChanged to its users, which is how the state picks up the longer
        // range in ClipChangesAndMixingTransforms.
        AnimationClip::SetChangedHook(&AnimationState::OnClipChanged);
    }
    ~AnimationStateTest() override
    {
        // Both hooks are global, so they are cleared here to keep later tests from calling into
        // this fixture's statics.
        SetAnimationScriptingHooks(nullptr);
        AnimationClip::SetChangedHook(nullptr);
    }

    // A clip of the range (0, length) through a position curve, with events at the given times.
    void MakeClip(float start, float length, std::initializer_list<std::pair<float, const char*>> events = {})
    {
        Vector3Curve curve;
        // The last key sets the range end, so MakeClip(1, 3) gives GetLength() 3 in
        // TimesFadesAndEnabling.
        curve.curve.AddKey(KeyframeTpl<Vector3f>(start, Vector3f(0, 0, 0)));
        curve.curve.AddKey(KeyframeTpl<Vector3f>(length, Vector3f(1, 0, 0)));
        clip.GetPositionCurves().push_back(curve);
        for (const auto& e : events)
        {
            AnimationEvent event;
            event.time = e.first;
            event.functionName = e.second;
            clip.InsertEvent(event);
        }
        clip.NotifyChanged();
    }
    // Started as a cross-fade of the length does: fade in, end fade-out of the same length.
    void Play(int wrapMode, float fade = 0.0F)
    {
        // Init at global time 0, so UpdateAnimation(t) means t seconds in total since this call; a
        // second Play restarts the same state from 0.
        state.Init("Take", &clip, 0.0, wrapMode, false);
        state.SetEnabled(true);
        // With fade 0 the weight is already 1 after the first update, as OnceStateStopsAtTheEnd
        // checks.
        state.SetupFade(1.0F, fade, false);
        state.SetEndFadeOutLength(fade);
    }

    AnimationClip clip;
    AnimationState state;
};
} // namespace

TEST_F(AnimationStateTest, OnceStateStopsAtTheEnd)
{
    MakeClip(0.0F, 2.0F);
    Play(kWrapModeOnce);
    EXPECT_FALSE(state.UpdateAnimation(1.0, nullptr));
    EXPECT_EQ(state.GetWeight(), 1.0F);
    EXPECT_FALSE(state.UpdateAnimation(1.9, nullptr));
    // 2.1 passes the end of the (0, 2) range: the update reports the stop, disables the state,
    // zeroes the weight and resets the time to 0.
    EXPECT_TRUE(state.UpdateAnimation(2.1, nullptr));
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0F);
    EXPECT_EQ(state.GetTime(), 0.0);
    // The final sample still shows the clip's last frame, wrapped time 2.0, although the time was
    // reset; EndFinalSample closes the pair.
    state.BeginFinalSample();
    EXPECT_EQ(state.GetWrappedTime(), 2.0F);
    state.EndFinalSample();
}

TEST_F(AnimationStateTest, EndFadeOutFallsFromItsStartWeight)
{
    MakeClip(0.0F, 2.0F);
    // A fade of 0.3 makes the end fade-out begin when 0.3 remains, at time 1.7 of the 2.0 clip.
    Play(kWrapModeOnce, 0.3F);
    EXPECT_FALSE(state.UpdateAnimation(1.7, nullptr));
    EXPECT_FALSE(state.UpdateAnimation(1.75, nullptr));
    // Overshoot 0.05 past 1.7, then the frame's 0.05.
    EXPECT_NEAR(state.GetWeight(), 1.0F - 0.1F / 0.3F, 1e-5F);
    EXPECT_FALSE(state.UpdateAnimation(1.9, nullptr));
    // From 2/3, the next 0.15 at a speed of 1/0.3 removes 0.5: 2/3 - 1/2 = 1/6.
    EXPECT_NEAR(state.GetWeight(), 1.0F / 6.0F, 1e-5F);
    EXPECT_TRUE(state.UpdateAnimation(2.0, nullptr));
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AnimationStateTest, WrapModes)
{
    MakeClip(0.0F, 2.0F);
    Play(kWrapModeLoop);
    for (double t = 0.5; t < 10.0; t += 0.5)
        EXPECT_FALSE(state.UpdateAnimation(t, nullptr));
    // Nineteen steps of 0.5 end at 9.5; the unwrapped time keeps growing while the wrapped time is
    // 9.5 mod 2 = 1.5.
    EXPECT_EQ(state.GetTime(), 9.5);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.5F);

    Play(kWrapModePingPong);
    state.UpdateAnimation(3.0, nullptr);
    // Ping-pong runs forward over 0 to 2 and back over 2 to 4, so time 3.0 maps to 4 - 3 = 1.0,
    // and 3.5 maps to 0.5.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.0F);
    state.UpdateAnimation(3.5, nullptr);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5F);

    Play(kWrapModeClampForever);
    EXPECT_FALSE(state.UpdateAnimation(5.0, nullptr));
    EXPECT_FALSE(state.UpdateAnimation(9.0, nullptr));
    // Clamp-forever holds the last frame and stays enabled, unlike once and default.
    EXPECT_EQ(state.GetWrappedTime(), 2.0F);
    EXPECT_TRUE(state.IsEnabled());

    Play(kWrapModeDefault);
    EXPECT_TRUE(state.UpdateAnimation(2.5, nullptr));
    EXPECT_FALSE(state.IsEnabled());

    Play(kWrapModeOnce);
    state.SetTime(1.0F);
    state.SetSpeed(-1.0F);
    // With a negative speed the stop time is the range start, 0.
    EXPECT_EQ(state.GetStopTime(), 0.0F);
    EXPECT_FALSE(state.UpdateAnimation(0.5, nullptr));
    // From 1.0 at speed -1, global 0.5 gives time 0.5 and global 1.1 gives -0.1, past the start,
    // so the state stops.
    EXPECT_TRUE(state.UpdateAnimation(1.1, nullptr));

    LogCapture log;
    Play(3);
    state.UpdateAnimation(0.5, nullptr);
    // A wrap mode the code does not know is logged, and the time is left unwrapped: 0.5 stays 0.5.
    EXPECT_TRUE(log.Contains("Unknown wrapMode"));
    EXPECT_EQ(state.GetWrappedTime(), 0.5F);
}

TEST_F(AnimationStateTest, TimesFadesAndEnabling)
{
    MakeClip(1.0F, 3.0F);
    Play(kWrapModeOnce);
    // Normalized time scales by the range end, 3, not by the width 2: 0.5 gives 1.5, and time 2.0
    // gives 2/3.
    state.SetNormalizedTime(0.5F);
    EXPECT_EQ(state.GetTime(), 1.5);
    state.SetTime(2.0F);
    EXPECT_FLOAT_EQ(state.GetNormalizedTime(), 2.0F / 3.0F);
    EXPECT_EQ(state.GetLength(), 3.0F);

    // A fade toward the same target keeps the faster speed.
    state.SetWeightImmediate(0.0F, false);
    state.SetupFade(1.0F, 0.1F, false);
    // The speed of 10 from the 0.1 fade is kept over 1 from the 1.0 fade; the shorter 0.05 fade
    // raises it to 20.
    state.SetupFade(1.0F, 1.0F, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 10.0F);
    state.SetupFade(1.0F, 0.05F, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 20.0F);
    // Setting the weight during a fade: the fade goes on from it with its speed.
    state.SetWeightImmediate(0.0F, false);
    state.SetupFade(1.0F, 1.0F, false);
    state.SetWeight(0.5F);
    state.UpdateFading(0.25F, false);
    // A 1.0 fade to 1 has speed 1, so 0.25 seconds adds 0.25 to the 0.5 set by hand.
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.75F);
    EXPECT_TRUE(state.IsFading());

    // Enabling does not reset the time.
    state.SetEnabled(false);
    state.SetTime(2.5F);
    state.SetEnabled(true);
    EXPECT_EQ(state.GetTime(), 2.5);

    // A speed of the opposite sign makes the next update search the event position again.
    state.UpdateAnimation(0.1, nullptr);
    state.SetSpeed(-2.0F);
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kEventSearch);
}

TEST_F(AnimationStateTest, ClipChangesAndMixingTransforms)
{
    MakeClip(0.0F, 2.0F);
    Play(kWrapModeLoop);
    state.ClearDirtyMask();
    // A key at 4 extends the range to (0, 4); the clip change sets dirty bit 1, while SetLayer
    // sets bit 2.
    clip.GetPositionCurves()[0].curve.AddKey(KeyframeTpl<Vector3f>(4.0F, Vector3f()));
    clip.NotifyChanged();
    EXPECT_EQ(state.GetClipRange(), std::make_pair(0.0F, 4.0F));
    EXPECT_EQ(state.GetDirtyMask(), 1);
    // Null transforms with both recursion settings; the test only checks that these calls return.
    state.AddMixingTransform(nullptr, true);
    state.AddMixingTransform(nullptr, false);
    AnimationState other;
    other.Init("Other", &clip, 0.0, kWrapModeLoop, true);
    EXPECT_TRUE(other.IsClone());
    // Three bindings, all null; after sharing, both states point at this one array.
    other.AllocateBindings(3);
    state.ShareBindingsFrom(other);
    EXPECT_EQ(state.GetBindings(), other.GetBindings());
    EXPECT_EQ(state.GetBindings()[2], nullptr);
}

TEST_F(AnimationStateTest, EventPassesAcrossTheLoopAndOnceEnds)
{
    MakeClip(0.0F, 1.0F, {{0.0F, "Start"}, {1.0F, "End"}});
    Play(kWrapModeLoop);
    state.SetTime(0.9F);
    // Global 0.2 from 0.9 on a 1-second loop: End at 1.0 fires before Start at the wrapped 0.0,
    // and the wrapped time lands at 0.1.
    state.UpdateAnimation(0.2, nullptr); // 0.9 to 1.1
    EXPECT_EQ(FiredEvents::names, "End Start ");
    EXPECT_NEAR(state.GetWrappedTime(), 0.1F, 1e-5F);

    FiredEvents::names.clear();
    Play(kWrapModeOnce);
    state.SetTime(0.9F);
    // Past the end of a once state only End fires; Start at 0 is not reached again.
    EXPECT_TRUE(state.UpdateAnimation(0.6, nullptr)); // 0.9 to 1.5, and the end stops it
    EXPECT_EQ(FiredEvents::names, "End ");
    state.BeginFinalSample();
    EXPECT_EQ(state.GetWrappedTime(), 1.0F);
    state.EndFinalSample();

    // Ping-pong: the bounce at the end fires "End" once, and the way back does not fire it again.
    FiredEvents::names.clear();
    Play(kWrapModePingPong);
    state.SetTime(0.9F);
    // 0.9 + 0.2 = 1.1 bounces back to wrapped 0.9; End fires once at the turn.
    state.UpdateAnimation(0.2, nullptr);
    EXPECT_EQ(FiredEvents::names, "End ");
    EXPECT_NEAR(state.GetWrappedTime(), 0.9F, 1e-5F);
    state.UpdateAnimation(0.5, nullptr);
    // The times are 1.4, then 2.1; the second update crosses the bounce at 0, so Start fires.
    state.UpdateAnimation(1.2, nullptr); // past the start: "Start" on the bounce
    EXPECT_EQ(FiredEvents::names, "End Start ");
}

TEST_F(AnimationStateTest, HandlersThatStopOrReverseTheState)
{
    MakeClip(0.0F, 2.0F, {{0.5F, "A"}, {1.0F, "B"}, {1.5F, "C"}});
    Play(kWrapModeClampForever);
    FiredEvents::handler = [](AnimationEvent& event, AnimationState& s)
    {
        if (event.functionName == "B")
            s.SetSpeed(0.0F);
    };
    // At B the speed becomes 0, so the update ends on B's time 1.0 instead of 1.2, the cursor
    // rests, and C is not fired while stopped.
    state.UpdateAnimation(1.2, nullptr);
    EXPECT_EQ(FiredEvents::names, "A B ");
    EXPECT_EQ(state.GetWrappedTime(), 1.0F);
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kEventResting);
    state.UpdateAnimation(1.5, nullptr);
    EXPECT_EQ(FiredEvents::names, "A B ");
    FiredEvents::handler = nullptr;
    state.SetSpeed(1.0F);
    // Speed 1 from 1.0 over global 1.5 to 2.0 moves 0.5 and lands exactly on C at 1.5, which
    // fires.
    state.UpdateAnimation(2.0, nullptr);
    EXPECT_EQ(FiredEvents::names, "A B C ");

    // Reversing without moving the time: the state sits on the event and goes back from its neighbour.
    FiredEvents::names.clear();
    Play(kWrapModeClampForever);
    FiredEvents::handler = [](AnimationEvent& event, AnimationState& s)
    {
        if (event.functionName == "B")
            s.SetSpeed(-1.0F);
    };
    // Speed -1 set at B holds the time at 1.0; from global 1.2 to 1.8 it moves back 0.6 to 0.4,
    // passing A at 0.5 again but not B.
    state.UpdateAnimation(1.2, nullptr);
    EXPECT_EQ(FiredEvents::names, "A B ");
    EXPECT_EQ(state.GetWrappedTime(), 1.0F);
    EXPECT_EQ(state.GetTime(), 1.0);
    FiredEvents::handler = nullptr;
    state.UpdateAnimation(1.8, nullptr);
    EXPECT_EQ(FiredEvents::names, "A B A ");
}
