/*
 * Exercises the Animation component together with AnimationManager and TimeManager in a test
 * scene. Each Frame advances the clock by 0.1 and then runs the manager's update over its
 * registered animations. Clips are built in code from one x-position curve, so a sampled x equals
 * the clip time. Events reach the tests through a replaced fireEvent hook that runs s_Handler.
 * That lets a test disable, replace or destroy components, states and clips in the middle of the
 * manager's pass and check what survives.
 */
#include "Runtime/Animation/Animation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Event "handlers": each event runs the test's function with the firing state.
std::function<void(AnimationEvent&, AnimationState&)> s_Handler;
// Returns true for every event, so the owner is never treated as inactive.
bool FireEvent(AnimationEvent& event, AnimationState& state, Vezud::GameObject*)
{
    if (s_Handler)
        s_Handler(event, state);
    return true;
}
const AnimationScriptingHooks kHooks = {&FireEvent, nullptr, nullptr, nullptr};

class AnimationComponentTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The managers are made as objects and registered in ManagerContext, time first; TearDown
        // unregisters them in reverse order before the scene is torn down.
        m_Time = ProduceObject<TimeManager>();
        m_Time->ResetToDefaults();
        // Every frame is 0.1 seconds, which the frame counts below rely on.
        m_Time->SetFrameStep(0.1);
        // The first two frame updates start the clock; the frames of a test then move it by a step each.
        m_Time->UpdateFrameTime();
        m_Time->UpdateFrameTime();
        m_Manager = ProduceObject<AnimationManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
        ManagerContext::Instance().SetManager(ManagerContext::kAnimationManager, m_Manager);
        // Only fireEvent is hooked; the other three entries stay null.
        SetAnimationScriptingHooks(&kHooks);
        s_Handler = nullptr;
    }
    void TearDown() override
    {
        s_Handler = nullptr;
        SetAnimationScriptingHooks(nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kAnimationManager, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
        SceneTest::TearDown();
    }

    // A clip of the length moving the root along x, with the wrap mode.
    static AnimationClip* MakeClip(const char* name, float length, int wrapMode)
    {
        AnimationClip* clip = ProduceObject<AnimationClip>();
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        Vector3Curve record;
        record.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
        // The curve moves x from 0 to length over length seconds, so x equals the time: time 0.5
        // samples x 0.5.
        record.curve.AddKey(KeyframeTpl<Vector3f>(length, Vector3f(length, 0, 0)));
        clip->GetPositionCurves().push_back(record);
        clip->NotifyChanged();
        return clip;
    }
    Animation* MakeAnimation(const char* name, std::initializer_list<AnimationClip*> clips, bool active = true)
    {
        // The object starts inactive and is activated only after the clips are in the list; with
        // active false it stays inactive.
        Vezud::GameObject* gameObject = MakeGameObject(name, false);
        Animation* animation = static_cast<Animation*>(AddComponent(*gameObject, Animation::GetClassIDStatic()));
        for (AnimationClip* clip : clips)
            animation->GetClips().push_back(clip);
        if (active)
            gameObject->Activate();
        return animation;
    }
    // One frame of the animation manager's regular list.
    void Frame()
    {
        // The clock moves first, so the manager's update sees the new frame's time.
        m_Time->UpdateFrameTime();
        m_Manager->Update();
    }
    static int Count(Animation& animation)
    {
        animation.EnsureStates();
        return int(animation.GetStates().size());
    }

    TimeManager* m_Time = nullptr;
    AnimationManager* m_Manager = nullptr;
};

TEST_F(AnimationComponentTest, PlayOfAMissingNameLogsAndReturnsTrue)
{
    Animation* animation = MakeAnimation("A", {MakeClip("Walk", 1, kWrapModeLoop)});
    LogCapture log;
    // The message is logged, but Play still reports true.
    EXPECT_TRUE(animation->Play("Run", Animation::kStopSameLayer));
    EXPECT_TRUE(log.Contains("The animation state Run could not be played because it couldn't be found!\nPlease "
                             "attach an animation clip with the name 'Run' or call this function only for existing "
                             "animations."));
}

TEST_F(AnimationComponentTest, QueuedPlayAppendsAClonStartedByTheNextUpdate)
{
    Animation* animation = MakeAnimation("A", {MakeClip("Walk", 1, kWrapModeLoop)});
    // The clone is named after the parent plus " - Queued Clone" and stays disabled until the next
    // manager update starts it at full weight.
    animation->Play("Walk", Animation::kPlayQueued);
    ASSERT_EQ(Count(*animation), 2);
    AnimationState* clone = animation->GetStates()[1];
    EXPECT_EQ(clone->GetName(), "Walk - Queued Clone");
    EXPECT_EQ(animation->GetQueuedStates().size(), 1U);
    EXPECT_FALSE(clone->IsEnabled());
    Frame();
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ(clone->GetWeight(), 1.0F);
    EXPECT_TRUE(animation->GetQueuedStates().empty());
    // The parent's name finds the clone playing.
    EXPECT_FALSE(animation->GetState("Walk")->IsEnabled());
    EXPECT_TRUE(animation->IsPlaying("Walk"));
}

TEST_F(AnimationComponentTest, TheQueueWaitsBehindLoopAndOnceStates)
{
    Animation* animation = MakeAnimation("A", {MakeClip("Loop", 1, kWrapModeLoop), MakeClip("Once", 1, kWrapModeOnce),
                                               MakeClip("Next", 1, kWrapModeOnce)});
    animation->Play("Loop", Animation::kStopSameLayer);
    // Queue mode 0 waits behind the playing state of the layer; behind a loop state it never
    // starts, as the five frames show.
    AnimationState* queued = animation->CrossFadeQueued("Next", 0.3F, 0, Animation::kStopSameLayer);
    ASSERT_NE(queued, nullptr);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(queued->IsEnabled());
    // Behind a once state it starts when the remaining time is down to its fade length.
    animation->Play("Once", Animation::kStopSameLayer);
    queued = animation->CrossFadeQueued("Next", 0.3F, 0, Animation::kStopSameLayer);
    int frames = 0;
    while (!queued->IsEnabled() && frames < 20)
    {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 8);
}

TEST_F(AnimationComponentTest, QueueModesAndStoppedClonesLeaveTheStateList)
{
    Animation* animation = MakeAnimation("A", {MakeClip("Walk", 1, kWrapModeLoop), MakeClip("Run", 1, kWrapModeLoop)});
    animation->Play("Walk", Animation::kStopSameLayer);
    animation->CrossFadeQueued("Run", 0.3F, 0, Animation::kStopSameLayer);
    // Walk, Run and Run's queued clone.
    EXPECT_EQ(Count(*animation), 3);
    // Queue mode 2 plays at once and drops the queued entries of its layer with their clones.
    AnimationState* now = animation->CrossFadeQueued("Run", 0.3F, 2, Animation::kStopSameLayer);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->IsEnabled());
    EXPECT_TRUE(animation->GetQueuedStates().empty());
    Frame();
    // Still three states after the update, although the queued clone was dropped.
    EXPECT_EQ(Count(*animation), 3);
    // A cross-fade stops the playing clone, and the next update removes it.
    animation->CrossFade("Walk", 0.0F, Animation::kStopSameLayer);
    Frame();
    // Back to the two clip states, Walk and Run.
    EXPECT_EQ(Count(*animation), 2);
    // Stop drops the queue's clones too, so queueing and stopping does not grow the list.
    for (int i = 0; i < 3; ++i)
    {
        animation->CrossFadeQueued("Run", 0.3F, 0, Animation::kStopSameLayer);
        animation->Stop();
        Frame();
    }
    // Three rounds of queue, Stop and Frame leave only the two clip states, so no clone outlives a
    // Stop.
    EXPECT_EQ(Count(*animation), 2);
}

TEST_F(AnimationComponentTest, AddClipAddsTheClipACopyOrAReplacement)
{
    AnimationClip* walk = MakeClip("Walk", 1, kWrapModeLoop);
    Animation* animation = MakeAnimation("A", {walk});
    // The same clip under its own name adds nothing; the list still holds walk itself.
    animation->AddClip(*walk, "Walk", Animation::kWholeClipFirstFrame, Animation::kWholeClipLastFrame, false);
    EXPECT_EQ(animation->GetClipCount(), 1);
    EXPECT_EQ(animation->GetClips()[0].Get(), walk);

    // Another name gets a copy of the clip, renamed to that name, with its own state.
    animation->AddClip(*walk, "Stroll", Animation::kWholeClipFirstFrame, Animation::kWholeClipLastFrame, false);
    ASSERT_EQ(animation->GetClipCount(), 2);
    AnimationClip* copy = animation->GetClips()[1].Get();
    EXPECT_NE(copy, walk);
    EXPECT_EQ(copy->GetName(), "Stroll");
    ASSERT_NE(animation->GetState("Stroll"), nullptr);

    animation->Play("Stroll", Animation::kStopSameLayer);
    AnimationClip* other = MakeClip("Other", 2, kWrapModeLoop);
    // Reusing the name of a playing state replaces its clip and state: the new state is stopped,
    // weight 0, with the new clip's length 2.
    animation->AddClip(*other, "Stroll", Animation::kWholeClipFirstFrame, Animation::kWholeClipLastFrame, false);
    EXPECT_EQ(animation->GetClipCount(), 2);
    AnimationState* replaced = animation->GetState("Stroll");
    ASSERT_NE(replaced, nullptr);
    EXPECT_FALSE(replaced->IsEnabled());
    EXPECT_EQ(replaced->GetWeight(), 0.0F);
    EXPECT_EQ(replaced->GetLength(), 2.0F);
}

TEST_F(AnimationComponentTest, RendererCullingOwnsRenderersOnce)
{
    AnimationClip* clip = MakeClip("Walk", 1, kWrapModeLoop);
    Animation* inner = MakeAnimation("Inner", {clip});
    AddComponent(*inner->GetGameObjectPtr(), MeshRenderer::GetClassIDStatic());
    inner->SetCullingType(Animation::kCulling_BasedOnRenderers);
    // Culled by renderers and not yet visible, it is kept out of the manager's list.
    inner->EnsureStates();
    EXPECT_FALSE(inner->GetManagerNode().IsInList());

    // An animation above it finds the renderer owned and turns its culling off.
    Animation* outer = MakeAnimation("Outer", {clip});
    inner->GetGameObjectPtr()->QueryComponent<Transform>()->SetParent(
        outer->GetGameObjectPtr()->QueryComponent<Transform>());
    outer->SetCullingType(Animation::kCulling_BasedOnRenderers);
    LogCapture log;
    // The renderer below Outer is already owned by Inner's culling, so Outer falls back to always
    // animating and joins the manager's list.
    outer->EnsureStates();
    EXPECT_TRUE(log.Contains("Multiple visibility culling animations in the same hierarchy, animation culling for "
                             "animation component in Outer will be turned off."));
    EXPECT_EQ(outer->GetCullingType(), Animation::kCulling_AlwaysAnimate);
    EXPECT_TRUE(outer->GetManagerNode().IsInList());

    // Without renderers it never becomes visible.
    Animation* bare = MakeAnimation("Bare", {clip});
    bare->SetCullingType(Animation::kCulling_BasedOnRenderers);
    // No renderer means nothing reports it visible, so it stays out of the list.
    bare->EnsureStates();
    EXPECT_FALSE(bare->GetManagerNode().IsInList());
}

TEST_F(AnimationComponentTest, BecomingVisibleUpdatesInThatFrame)
{
    Animation* animation = MakeAnimation("A", {MakeClip("Walk", 1, kWrapModeLoop)});
    animation->SetCullingType(Animation::kCulling_BasedOnRenderers);
    animation->Play("Walk", Animation::kStopSameLayer);
    EXPECT_FALSE(animation->GetManagerNode().IsInList());
    animation->GetState("Walk")->SetTime(0.5F);
    // Becoming visible both joins the list and samples at once: time 0.5 gives x 0.5 without a
    // Frame.
    animation->SetVisible(true);
    EXPECT_TRUE(animation->GetManagerNode().IsInList());
    EXPECT_FLOAT_EQ(animation->GetGameObjectPtr()->QueryComponent<Transform>()->GetLocalPosition().x, 0.5F);
}

TEST_F(AnimationComponentTest, DeactivationStopsUnlessItsModeIsOne)
{
    Animation* animation = MakeAnimation("A", {MakeClip("Walk", 1, kWrapModeLoop)});
    animation->Play("Walk", Animation::kStopSameLayer);
    // Mode 1 keeps the state playing; mode 0 stops it.
    animation->Deactivate(1);
    EXPECT_TRUE(animation->IsPlaying());
    animation->Deactivate(0);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(AnimationComponentTest, TheManagerPassIsSafeAgainstHandlersAndAnimatesPhysicsInFixedSteps)
{
    AnimationClip* withEvent = MakeClip("Beat", 1, kWrapModeLoop);
    AnimationEvent event;
    event.time = 0.05F;
    event.functionName = "Disable";
    withEvent->InsertEvent(event);
    withEvent->NotifyChanged();
    AnimationClip* plain = MakeClip("Walk", 1, kWrapModeLoop);
    Animation* first = MakeAnimation("First", {withEvent});
    Animation* second = MakeAnimation("Second", {plain});
    Animation* late = MakeAnimation("Late", {plain});
    first->Play("Beat", Animation::kStopSameLayer);
    second->Play("Walk", Animation::kStopSameLayer);
    late->SetEnabled(false);
    late->Play("Walk", Animation::kStopSameLayer);
    // Runs from First's event at 0.05 in the first frame, while the manager is still going through
    // its list.
    s_Handler = [&](AnimationEvent&, AnimationState&)
    {
        second->SetEnabled(false);
        late->SetEnabled(true);
    };
    Frame();
    // The disabled one was not advanced; the one enabled during the pass waits for the next.
    EXPECT_EQ(second->GetState("Walk")->GetTime(), 0.0);
    EXPECT_EQ(late->GetState("Walk")->GetTime(), 0.0);
    s_Handler = nullptr;
    Frame();
    // Its state's time runs from when it was played.
    EXPECT_NEAR(late->GetState("Walk")->GetTime(), 0.2, 1e-6);

    // Animating physics: advanced in fixed steps only.
    late->SetAnimatePhysics(true);
    // Once it is in the fixed list, a plain Update outside a fixed step leaves its time unchanged.
    EXPECT_TRUE(m_Manager->GetFixedAnimations().First() != nullptr);
    const double before = late->GetState("Walk")->GetTime();
    m_Manager->Update();
    EXPECT_EQ(late->GetState("Walk")->GetTime(), before);
    m_Time->UpdateFrameTime();
    int steps = 0;
    // After a new frame time, each fixed step the clock allows runs one manager update, and only
    // those updates advance Late.
    while (m_Time->AdvanceFixedStep())
    {
        m_Manager->Update();
        ++steps;
    }
    EXPECT_GT(steps, 0);
    EXPECT_GT(late->GetState("Walk")->GetTime(), before);
}

TEST_F(AnimationComponentTest, HandlersMayRemoveTheFiringStateOrTheAnimation)
{
    AnimationClip* beat = MakeClip("Beat", 1, kWrapModeLoop);
    AnimationEvent event;
    event.time = 0.05F;
    event.functionName = "Replace";
    beat->InsertEvent(event);
    beat->NotifyChanged();
    Animation* animation = MakeAnimation("A", {beat});
    animation->Play("Beat", Animation::kStopSameLayer);
    // Adding a clip under the firing state's name replaces that state while it fires.
    AnimationClip* other = MakeClip("Other", 1, kWrapModeLoop);
    s_Handler = [&](AnimationEvent&, AnimationState&)
    { animation->AddClip(*other, "Beat", Animation::kWholeClipFirstFrame, Animation::kWholeClipLastFrame, false); };
    Frame();
    // Still one state, now on a renamed copy of Other, which has none of Beat's events.
    EXPECT_EQ(Count(*animation), 1);
    AnimationClip* copy = animation->GetState("Beat")->GetClip();
    EXPECT_NE(copy, beat);
    EXPECT_TRUE(copy->GetEvents().empty());

    Animation* doomed = MakeAnimation("Doomed", {beat});
    doomed->Play("Beat", Animation::kStopSameLayer);
    s_Handler = [&](AnimationEvent&, AnimationState&)
    {
        if (Vezud::GameObject* gameObject = doomed->GetGameObjectPtr())
            DestroyObjectImmediate(gameObject);
    };
    Frame();
    // Destroying Doomed's object in its own event leaves only A registered with the manager.
    EXPECT_EQ(m_Manager->GetAnimations().Size(), 1U);

    // Destroying the clip under its firing state leaves the state without a clip.
    s_Handler = nullptr;
    // Same name and event as Beat but a separate clip, so destroying it affects only Orphan.
    AnimationClip* doomedClip = MakeClip("Beat", 1, kWrapModeLoop);
    doomedClip->InsertEvent(event);
    doomedClip->NotifyChanged();
    Animation* orphan = MakeAnimation("Orphan", {doomedClip});
    orphan->Play("Beat", Animation::kStopSameLayer);
    // This frame fires the event at 0.05 with no handler; the handler set next waits for the loop
    // to come back to 0.05.
    Frame();
    bool destroyed = false;
    s_Handler = [&](AnimationEvent&, AnimationState&)
    {
        DestroyObjectImmediate(doomedClip);
        destroyed = true;
        s_Handler = nullptr;
    };
    // Round the loop to the event again, then one more frame.
    for (int frame = 0; frame < 12 && !destroyed; ++frame)
        Frame();
    ASSERT_TRUE(destroyed);
    Frame();
    ASSERT_NE(orphan->GetState("Beat"), nullptr);
    // The state outlives the destroyed clip and is left with a null clip.
    EXPECT_EQ(orphan->GetState("Beat")->GetClip(), nullptr);
    // The next sampling rebinds first: nothing is left bound to the clip's curves.
    orphan->SampleAndApply();
    EXPECT_TRUE(orphan->GetBoundCurves().empty());
}
} // namespace
