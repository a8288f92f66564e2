/*
 * Plays one clip for an animation component: an unwrapped time and its wrapped clip time, a speed,
 * a weight fading toward a target, and the clip's events fired as the time passes them.
 * UpdateAnimation advances the time by the global clock, wraps it by the wrap mode, hands the
 * crossed stretch to FireEventPasses and FireEvents, then runs the end fade-out and fading. An
 * event cursor carries the event position between updates; SetTime, SetSpeed and the event loop
 * move it. Each state sits in its clip's user list, through which OnClipChanged refreshes it.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Set process-wide by SetAnimationScriptingHooks; while null, events call no handler and releasing
// the scripting object only frees the handle.
const AnimationScriptingHooks* s_Hooks = nullptr;

int Sign(float value)
{
    return value == 0.0F ? 0 : (value > 0.0F ? 1 : -1);
}

void LogUnknownWrapMode()
{
    LogStringWithLocation("Unknown wrapMode", 0, "Runtime/Animation/AnimationState", 520, LogMode::kError, 0, 0);
}

// The ping-pong cycle of a time: even forward, odd backward.
int PingPongCycle(double time, const std::pair<float, float>& range)
{
    // Example: range (0, 2), time 3.5 gives 1.75, cycle 1, backward; time -0.5 gives -0.25, which
    // FloorToIntCurve turns into -1, also backward.
    return FloorToIntCurve(float((time - double(range.first)) / double(range.second - range.first)));
}
} // namespace

void SetAnimationScriptingHooks(const AnimationScriptingHooks* hooks)
{
    s_Hooks = hooks;
}

const AnimationScriptingHooks* GetAnimationScriptingHooks()
{
    return s_Hooks;
}

// Times inside the half-open range return unchanged. Once and ClampForever pin to the end on the
// time's side: range (1, 3), time 5 gives 3 and time 0 gives 1. Default and unknown modes leave
// the time unwrapped.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode)
{
    const float s = range.first;
    const float e = range.second;
    if (time >= s && time < e)
        return time;
    switch (wrapMode)
    {
    case kWrapModeLoop:
        return s + RepeatTime(time - s, e - s);
    case kWrapModeOnce:
    case kWrapModeClampForever:
        return time >= e ? e : s;
    case kWrapModePingPong:
        return s + PingPongTime(time - s, e - s);
    default:
        return time;
    }
}

AnimationState::AnimationState()
    : m_ClipUserNode(this)
{
}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_StateName.clear();
    FreeBindings();
    m_ClipUserNode.RemoveFromList();
    ReleaseScriptingObject();
}

// With a null clip the range and name stay as they were and the event flag stays cleared. The flag
// mask keeps only the event and bindings-ownership bits. SetWrapMode runs after m_Time and the
// speed are reset, since it wraps m_Time and picks the stop time by the speed's sign.
void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_IsClone = isClone;
    m_Clip = clip;
    SetFlag(kClipHasEvents, false);
    if (clip != nullptr)
    {
        m_ClipRange = clip->GetTimeRange();
        m_ClipUserNode.RemoveFromList();
        clip->GetUsers().PushBack(m_ClipUserNode);
        m_StateName = name;
        SetFlag(kClipHasEvents, !clip->GetEvents().empty());
    }
    m_EventIndex = -1;
    m_EventCursor = kEventSearch;
    m_Time = 0.0;
    m_BlendMode = 0;
    m_Layer = 0;
    m_LastGlobalTime = globalTime;
    m_Speed = m_SyncedSpeed = 1.0F;
    m_Flags &= kClipHasEvents | kOwnsBindings;
    m_Weight = 0.0F;
    m_EndFadeOutLength = 0.0F;
    m_WrappedTime = 0.0F;
    SetWrapMode(wrapMode);
    SetTime(0.0F);
    m_DirtyMask = 3;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_ClipRange, m_WrapMode);
    m_EventCursor = kEventSearch;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_ClipRange, mode);
    UpdateStopTime();
}

// Default (0) and Once (1) stop at the clip's end, or its start when playing backward: range (0,
// 2), Once, speed -1 gives 0. Other modes, negative ones included through the unsigned cast, never
// stop.
void AnimationState::UpdateStopTime()
{
    if (UInt32(m_WrapMode) > 1)
        m_StopTime = m_Speed < 0.0F ? -kInfinity : kInfinity;
    else
        m_StopTime = m_Speed < 0.0F ? m_ClipRange.first : m_ClipRange.second;
}

// A cursor resting at an event moves one event along the new direction, reversed on an odd
// ping-pong cycle because the clip plays backward there. Otherwise any change of sign, to or from
// zero too, sends the cursor back to searching.
void AnimationState::SetSpeed(float speed)
{
    if (m_EventCursor == kEventResting)
    {
        int direction = Sign(speed);
        if (direction != 0)
        {
            if (m_WrapMode == kWrapModePingPong && (PingPongCycle(m_Time, m_ClipRange) & 1) != 0)
                direction = -direction;
            m_EventCursor = kEventIndexValid;
            m_EventIndex += direction > 0 ? 1 : -1;
        }
    }
    else if (Sign(m_Speed) != Sign(speed))
        m_EventCursor = kEventSearch;
    m_Speed = m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    if (enabled && !IsEnabled())
        if (TimeManager* time = GetTimeManagerPtr())
            m_LastGlobalTime = time->GetCurTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    if (IsEnabled() && (m_Flags & kAutoRemoveClone) != 0)
        m_Flags |= kMarkedForRemoval;
    SetFlag(kEnabled, false);
    SetTime(0.0F);
    m_Flags &= ~(kFading | kStopWhenFaded);
}

// Speed is weight change per second: weight 0.2, target 1, length 0.5 gives 1.6; lengths up to
// 0.001 use 100000 times the change. A repeated fade to the same target keeps a faster running
// speed. A speed under 0.0001 in size, as when the weight already equals the target, becomes
// 100000.
void AnimationState::SetupFade(float target, float length, bool stopWhenFaded)
{
    const float speed = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0F;
    if (!(IsFading() && std::fabs(m_FadeTarget - target) < 0.0001F && std::fabs(m_FadeSpeed) > std::fabs(speed)))
        m_FadeSpeed = speed;
    m_Flags |= kFading;
    SetFlag(kStopWhenFaded, stopWhenFaded);
    m_Flags &= ~kEndFadeOutStarted;
    m_FadeTarget = target;
    if (std::fabs(m_FadeSpeed) < 0.0001F)
        m_FadeSpeed = 100000.0F;
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    SetFlag(kStopWhenFaded, stopWhenFaded);
    m_Flags &= ~(kFading | kEndFadeOutStarted);
}

// Arrival is passing the target in the fade's direction, or force. The wrapped time is saved
// before Stop resets it, for BeginFinalSample. Returns true only when the fade stopped the state.
bool AnimationState::UpdateFading(float deltaTime, bool force)
{
    m_Weight += deltaTime * m_FadeSpeed;
    const bool arrived =
        force || (m_FadeSpeed > 0.0F && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0F && m_Weight < m_FadeTarget);
    if (!arrived)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= ~(kFading | kEndFadeOutStarted);
    if ((m_Flags & kStopWhenFaded) != 0)
    {
        m_SavedWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

// Only Default and Once, once per fade: past is how far the time has entered the last
// m_EndFadeOutLength seconds before the stop time, mirrored backward. Example: stop 2, length 0.5,
// time 1.8 gives 0.3, so a fade to zero starts and is advanced 0.3 s at once, forced when the
// length is 0. A stop there clears the fading flag, so the second call is skipped.
bool AnimationState::UpdateEndFadeOut(float deltaTime)
{
    bool stopped = false;
    if ((m_Flags & kEndFadeOutStarted) == 0 && UInt32(m_WrapMode) <= 1)
    {
        const double past = m_Speed >= 0.0F ? m_Time - double(m_StopTime - m_EndFadeOutLength)
                                            : double(m_StopTime + m_EndFadeOutLength) - m_Time;
        if (float(past) > 0.0F)
        {
            SetupFade(0.0F, m_EndFadeOutLength, true);
            m_Flags |= kEndFadeOutStarted;
            stopped = UpdateFading(float(past), m_EndFadeOutLength == 0.0F);
        }
    }
    if (IsFading())
        stopped = UpdateFading(deltaTime, false);
    return stopped;
}

// t is the old wrapped time plus the step, not yet wrapped; m_Time keeps the unwrapped total in
// double. Returns true when fading stopped the state.
bool AnimationState::UpdateAnimation(double globalTime, Vezud::GameObject* owner)
{
    const float deltaTime = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float step = deltaTime * m_SyncedSpeed;
    if (step != 0.0F)
    {
        const float old = m_WrappedTime;
        m_Time += step;
        const float t = old + step;
        const float s = m_ClipRange.first;
        const float e = m_ClipRange.second;
        const bool forward = m_SyncedSpeed >= 0.0F;
        float wrapped = t;
        bool known = true;
        switch (m_WrapMode)
        {
        case kWrapModeLoop:
            if (t >= e || t < s)
            {
                // A floored modulo of the double total: range (0, 2), m_Time 5.5 gives 5.5 - 2 * 2
                // = 1.5, and -0.5 gives 1.5 too.
                const double length = double(e) - double(s);
                const double x = m_Time - double(s);
                wrapped = float(double(s) + (x - length * std::floor(x / length)));
            }
            break;
        case kWrapModeOnce:
        case kWrapModeClampForever:
            wrapped = m_Time < double(s) ? s : (m_Time > double(e) ? e : float(m_Time));
            break;
        case kWrapModeDefault:
            break;
        case kWrapModePingPong:
            wrapped = s + PingPongTime(float(m_Time) - s, e - s);
            break;
        default:
            // An unknown mode logs and fires no events, but t still becomes the wrapped time.
            known = false;
            LogUnknownWrapMode();
            break;
        }
        if (known && (m_Flags & kClipHasEvents) != 0)
            FireEventPasses(m_Time, t, wrapped, forward, owner);
        // A handler that moved the wrapped time, or FireEvents placing the state on an event, wins
        // over the computed value.
        if (m_WrappedTime == old)
            m_WrappedTime = wrapped;
    }
    return UpdateEndFadeOut(deltaTime);
}

void AnimationState::FireEventPasses(double u, float t, float wrapped, bool forward, Vezud::GameObject* owner)
{
    const float s = m_ClipRange.first;
    const float e = m_ClipRange.second;
    const float length = e - s;
    const int eventCount = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) : 0;
    if (eventCount == 0)
        return;
    switch (m_WrapMode)
    {
    case kWrapModeLoop:
        if (t >= e)
        {
            // Example: range (0, 2), old wrapped 1.5, step 1, u 4.5: t 2.5, wrapped 0.5, base 4.5
            // - 0.5 - 2 = 2, the unwrapped start of the cycle just left; the pass from event 0
            // uses 4.
            const double base = u - double(wrapped - s) - double(length);
            if (FireEvents(e, forward, owner, s, base, false))
            {
                m_EventIndex = 0;
                m_EventCursor = kEventIndexValid;
                FireEvents(wrapped, forward, owner, s, base + double(length), false);
            }
        }
        else if (t < s)
        {
            const double base = u + double(e - wrapped);
            if (FireEvents(s, forward, owner, s, base, false))
            {
                m_EventIndex = eventCount - 1;
                m_EventCursor = kEventIndexValid;
                FireEvents(wrapped, forward, owner, s, base - double(length), false);
            }
        }
        else
            FireEvents(t, forward, owner, s, u - double(t - s), false);
        break;
    case kWrapModeOnce:
    case kWrapModeClampForever:
        FireEvents(float(u), forward, owner, s, double(s), false);
        break;
    case kWrapModeDefault:
        FireEvents(t, forward, owner, s, double(s), false);
        break;
    case kWrapModePingPong:
    {
        // u less the step. direction is the playback direction in the new cycle: forward in even
        // cycles, reversed in odd ones.
        const double oldTime = u - double(t - m_WrappedTime);
        const int oldCycle = PingPongCycle(oldTime, m_ClipRange);
        const int newCycle = PingPongCycle(u, m_ClipRange);
        const bool direction = (newCycle & 1) != 0 ? !forward : forward;
        const float speed = m_SyncedSpeed;
        if (oldCycle == newCycle)
            FireEvents(wrapped, direction, owner, s, u - double(wrapped - s), false);
        else if (direction)
        {
            // Turned at the start of the clip.
            const double base = speed >= 0.0F ? u - double(wrapped - s) : u + double(wrapped - s);
            if (FireEvents(s, false, owner, s, base, speed >= 0.0F))
            {
                // The second pass skips an event sitting exactly on the turning point, which the
                // first pass fired.
                m_EventIndex = m_Clip->GetEvents().front().time == s ? 1 : 0;
                m_EventCursor = kEventIndexValid;
                FireEvents(wrapped, true, owner, e, base, speed < 0.0F);
            }
        }
        else
        {
            // Turned at the end of the clip.
            const double base = speed >= 0.0F ? u - double(e - wrapped) : u + double(e - wrapped);
            if (FireEvents(e, true, owner, e, base, speed < 0.0F))
            {
                m_EventIndex = m_Clip->GetEvents().back().time == e ? eventCount - 2 : eventCount - 1;
                m_EventCursor = kEventIndexValid;
                FireEvents(wrapped, false, owner, s, base, speed >= 0.0F);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Fires events from the current wrapped time up to endTime inclusive in the given direction.
// Returns true when the pass reached endTime or ran out of events; false when a handler removed
// the clip, changed the event count or sent the cursor back to searching.
bool AnimationState::FireEvents(float endTime, bool forward, Vezud::GameObject* owner, float reference, double base,
                                bool mirrored)
{
    if (m_Clip == nullptr)
        return true;
    AnimationClip::Events& events = m_Clip->GetEvents();
    const int count = int(events.size());
    const float startWrapped = m_WrappedTime;
    const int startSign = Sign(m_SyncedSpeed);
    const SInt32 ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    // A search takes the first event at or after the start going forward, or the last at or before
    // it going backward; finding none, nothing fires until the cursor is reset.
    if (m_EventCursor == kEventSearch)
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= startWrapped)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= startWrapped)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            m_EventCursor = kEventIndexValid;
        }
        else
            m_EventCursor = kEventNone;
    }
    // Nothing to fire once the search found nothing in this direction.
    if (m_EventCursor == kEventNone)
        return true;
    while (m_EventIndex >= 0 && m_EventIndex < count)
    {
        AnimationEvent& event = events[size_t(m_EventIndex)];
        if (forward ? event.time > endTime : event.time < endTime)
            return true;
        const float eventTime = event.time;
        if (s_Hooks != nullptr && s_Hooks->fireEvent != nullptr)
        {
            s_Hooks->fireEvent(event, *this, owner);
            // A handler may have destroyed the animated object.
            owner = ownerID != 0 ? static_cast<Vezud::GameObject*>(InstanceIDToObject(ownerID)) : nullptr;
        }
        // A handler may have changed the clip's events: re-read what is needed.
        if (m_Clip == nullptr)
            return false;
        // A handler sent the cursor back to searching. If it changed the wrapped time or kept the
        // speed's sign, its own state stands. Otherwise it only reversed or stopped the speed: the
        // state is placed on the fired event, m_Time mapped from base, and at speed zero the
        // cursor rests there for SetSpeed.
        if (m_EventCursor == kEventSearch)
        {
            if (Sign(m_SyncedSpeed) == startSign || m_WrappedTime != startWrapped)
                return false;
            m_WrappedTime = eventTime;
            const double offset = double(eventTime - reference);
            m_Time = mirrored ? base - offset : base + offset;
            if (m_SyncedSpeed == 0.0F)
            {
                m_EventCursor = kEventResting;
                return false;
            }
            // One event along the new, reversed direction, so the fired event is not fired again.
            m_EventIndex += forward ? -1 : 1;
            m_EventCursor = kEventIndexValid;
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
        if (int(m_Clip->GetEvents().size()) != count)
            return false;
    }
    return true;
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive)
{
    m_MixingTransforms.insert(std::make_pair(transform != nullptr ? transform->GetInstanceID() : 0, recursive));
    m_DirtyMask |= 1;
}

// A recursive entry matches its transform or any descendant, found by walking parents up from the
// given one; an entry whose transform no longer resolves is skipped.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.second)
        {
            Transform* root = PPtr<Transform>(entry.first).Get();
            if (root == nullptr)
                continue;
            for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
                if (t == root)
                    return true;
        }
        else if (entry.first == transform.GetInstanceID())
            return true;
    }
    return false;
}

// Borrows the other state's array without ownership, so it is never deleted here; the other state
// must keep it alive while this one uses it.
void AnimationState::ShareBindingsFrom(AnimationState& state)
{
    FreeBindings();
    m_Flags &= ~kOwnsBindings;
    m_CurveBindings = state.m_CurveBindings;
}

void AnimationState::AllocateBindings(int count)
{
    FreeBindings();
    m_Flags |= kOwnsBindings;
    m_CurveBindings = new CurveBinding[size_t(count > 0 ? count : 0)]();
}

void AnimationState::FreeBindings()
{
    if ((m_Flags & kOwnsBindings) != 0)
        delete[] m_CurveBindings;
    m_CurveBindings = nullptr;
}

// Swaps in the wrapped time saved when a fade stopped the state and enables it at a tiny weight
// for one sample; EndFinalSample swaps back, restores the weight and always leaves the state
// disabled.
void AnimationState::BeginFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001F;
    m_Flags |= kEnabled;
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags &= ~kEnabled;
}

void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClip::UserList& users)
{
    for (AnimationClip::UserList::iterator i = users.begin(); i != users.end(); ++i)
    {
        AnimationState& state = *(*i).GetData();
        if (clip == nullptr)
        {
            state.m_Clip = nullptr;
            state.SetFlag(kClipHasEvents, false);
        }
        else
        {
            state.m_ClipRange = clip->GetTimeRange();
            state.SetFlag(kClipHasEvents, !clip->GetEvents().empty());
        }
        state.m_DirtyMask |= 1;
    }
    if (clip == nullptr)
        users.Clear();
}

// Zero means no scripting object. The hook gets the handle to clear its native pointer before the
// handle is freed.
void AnimationState::ReleaseScriptingObject()
{
    if (m_ScriptingHandle == 0)
        return;
    if (s_Hooks != nullptr && s_Hooks->clearNativePointer != nullptr)
        s_Hooks->clearNativePointer(m_ScriptingHandle);
    ScriptingGCHandleFree(m_ScriptingHandle);
    m_ScriptingHandle = 0;
}
