#pragma once

#include <map>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Utilities/LinkedList.h"

class Transform;
namespace Vezud
{
class Component;
class GameObject;
} // namespace Vezud

// What animations need of the scripting host, which installs it: delivering one event to the scripts of the
// animated game object (false when the object is inactive), cutting a managed state object from its native
// state, and binding script fields: whether a script component's class is the script's class or derives from
// it, and a float or bool field of its script object by name (its offset in the object and 1 for a float, 5
// for a bool; false when there is none). Without it events fire into nothing and no script field binds.
struct AnimationScriptingHooks
{
    bool (*fireEvent)(AnimationEvent& event, class AnimationState& state, Vezud::GameObject* owner);
    void (*clearNativePointer)(UInt32 gcHandle);
    bool (*behaviourIsOfScript)(Vezud::Component& behaviour, SInt32 scriptInstanceID);
    bool (*findScriptField)(Vezud::Component& behaviour, const char* name, int* offset, int* kind);
};
void SetAnimationScriptingHooks(const AnimationScriptingHooks* hooks);
const AnimationScriptingHooks* GetAnimationScriptingHooks();

// The play state of one clip in one animation: time, wrapped time, speed, weight, wrap and blend mode, the fade
// that drives the weight, the transforms it is limited to, the event cursor and the links to the clip's curves.
// A plain record owned by its animation; main thread only.
class AnimationState
{
public:
    enum Flags
    {
        kFading = 1,
        kEnabled = 2,
        kStopWhenFaded = 4,
        kAutoRemoveClone = 8,
        kOwnsBindings = 16,
        kEndFadeOutStarted = 32,
        kMarkedForRemoval = 64,
        kClipHasEvents = 128,
    };
    enum EventCursor
    {
        kEventIndexValid = 0,
        kEventSearch = 2,
        kEventNone = 4,
        kEventResting = 6,
    };
    typedef void* CurveBinding;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    void SetTime(float time);
    void SetWrapMode(int mode);
    void SetSpeed(float speed);
    void SetEnabled(bool enabled);
    void Stop();
    void SetupFade(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void SetEndFadeOutLength(float length) { m_EndFadeOutLength = length; }
    void UpdateStopTime();

    // Advances to the global time; true when the state stopped in this update.
    bool UpdateAnimation(double globalTime, Vezud::GameObject* owner);
    bool UpdateFading(float deltaTime, bool force);
    bool UpdateEndFadeOut(float deltaTime);
    // Fires the clip's events from the cursor toward the end time; false when a handler moved the state.
    bool FireEvents(float endTime, bool forward, Vezud::GameObject* owner, float reference, double base, bool mirrored);

    void AddMixingTransform(Transform* transform, bool recursive);
    bool ShouldMixTransform(Transform& transform) const;

    void ShareBindingsFrom(AnimationState& state);
    void AllocateBindings(int count);
    void FreeBindings();
    CurveBinding* GetBindings() { return m_CurveBindings; }
    const CurveBinding* GetBindingsConst() const { return m_CurveBindings; }

    void BeginFinalSample();
    void EndFinalSample();

    // The clip-changed hook: the users of a changed (or, null, ended) clip.
    static void OnClipChanged(AnimationClip* clip, AnimationClip::UserList& users);
    // Clears the managed object's pointer to this state and frees its handle.
    void ReleaseScriptingObject();

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    int GetFlags() const { return m_Flags; }
    int GetEventCursor() const { return m_EventCursor; }
    int GetEventIndex() const { return m_EventIndex; }
    bool IsClone() const { return m_IsClone; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    float GetSpeed() const { return m_Speed; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStopTime() const { return m_StopTime; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyMask |= 2;
    }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    float GetLength() const { return m_ClipRange.second; }
    float GetNormalizedTime() const { return float(m_Time / double(m_ClipRange.second)); }
    void SetNormalizedTime(float time) { SetTime(time * m_ClipRange.second); }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_StateName; }
    void SetAutoRemoveClone(bool on) { SetFlag(kAutoRemoveClone, on); }
    void MarkForRemoval() { m_Flags |= kMarkedForRemoval; }
    bool IsMarkedForRemoval() const { return (m_Flags & kMarkedForRemoval) != 0; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }

    UInt32 m_ScriptingHandle = 0;

private:
    void SetFlag(int flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    void FireEventPasses(double newTime, float t, float wrapped, bool forward, Vezud::GameObject* owner);

    CurveBinding* m_CurveBindings = nullptr;
    float m_Weight = 0.0F;
    float m_WrappedTime = 0.0F;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0F;
    float m_SyncedSpeed = 1.0F;
    float m_StopTime = 0.0F;
    float m_EndFadeOutLength = 0.0F;
    float m_FadeTarget = 0.0F;
    int m_Flags = 0;
    bool m_IsClone = false;
    int m_EventCursor = kEventSearch;
    int m_EventIndex = -1;
    int m_DirtyMask = 3;
    int m_WrapMode = 0;
    int m_BlendMode = 0;
    float m_FadeSpeed = 0.0F;
    float m_SavedWrappedTime = 0.0F;
    float m_SavedWeight = 0.0F;
    std::pair<float, float> m_ClipRange = {0.0F, 0.0F};
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipUserNode;
    std::string m_StateName;
    std::string m_ParentName;
    std::map<int, bool> m_MixingTransforms;
};

// Maps a time into the range by the wrap mode (the public numbering).
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode);
