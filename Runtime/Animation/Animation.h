/*
 * Declares the animation component and the types its two halves share. Clips become states.
 * RebuildBindings merges every state's curve keys into m_BoundCurves, and each state holds one
 * curve pointer per bound curve at the same index. UpdateAnimation advances the states and then
 * SampleAndApply blends them into the bound members. Work that changes the layout is not done at
 * once: it is marked in m_DirtyFlags and done at the start of the next SampleAndApply, so bindings
 * and the state order are refreshed before any blending reads them.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class Renderer;
class Transform;

// The component that plays clips on the transform hierarchy of its game object: one state per clip, made on first
// use; play, cross-fade, blend, queue and stop commands; layers and weights blended into the bound members of the
// hierarchy in each update the animation manager runs. Main thread only.
class Animation : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour, 111, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum PlayMode
    {
        kStopSameLayer = 0,
        kPlayQueued = 1,
        kStopAll = 4,
    };
    enum CullingType
    {
        kCulling_AlwaysAnimate = 0,
        kCulling_BasedOnRenderers = 1,
        kCulling_BasedOnClipBounds = 2,
        kCulling_BasedOnUserBounds = 3,
    };
    // Set in m_DirtyFlags by ClearBindings and by the states' own dirty masks, then consumed by
    // SampleAndApply: kRebuildBindings runs RebuildBindings, and kSortStates runs SortStates.
    enum DirtyFlags
    {
        kRebuildBindings = 1,
        kSortStates = 2,
    };
    // Caps the active-state cache. A bound curve's stateMask has one bit per cached state, so 32
    // fits a UInt32. When more candidates than this exist, the blend falls back to BlendAllStates.
    static constexpr int kMaxActiveStates = 32;
    // The smallest and largest int values.
    static constexpr int kWholeClipFirstFrame = -2147483647 - 1;
    static constexpr int kWholeClipLastFrame = 2147483647;

    // Containers whose memory is counted under the animation memory label.
    template <class T> using AnimationVector = std::vector<T, STLAllocator<T, kMemAnimation>>;
    typedef AnimationVector<AnimationState*> States;
    typedef AnimationVector<PPtr<AnimationClip>> Clips;
    // One entry waiting in m_QueuedStates, with the play and queue modes and fade length it was
    // queued with.
    struct QueuedState
    {
        int playMode;
        int queueMode;
        float fadeLength;
        AnimationState* state;
    };
    typedef AnimationVector<QueuedState> QueuedStates;
    typedef AnimationVector<BoundCurve> BoundCurves;
    // Each entry is a renderer's material index paired with its renderer, with no duplicate pairs.
    // After binding, a material-kind BoundCurve's target holds an index into this list.
    typedef AnimationVector<std::pair<int, Renderer*>> AnimatedMaterials;

    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    int GetMemoryFootprint() const override { return int(sizeof(Animation)); }

    // ---- commands ----
    bool Play(const std::string& name, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    AnimationState* CrossFadeQueued(const std::string& name, float fadeLength, int queueMode, int mode);
    bool PlayDefaultAnimation(int mode);
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name);
    bool IsPlaying();
    AnimationState* GetState(const std::string& name);
    void AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    int GetClipCount() const { return int(m_Animations.size()); }

    void PlayState(AnimationState& state, int mode);
    void CrossFadeState(AnimationState& state, float fadeLength, int mode, bool clearQueue);
    void BlendState(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int mode);
    AnimationState* CloneQueuedState(AnimationState& state);
    void EnsureStates();
    void ReleaseStates();
    AnimationState* FindStateWithClip(const AnimationClip* clip);
    bool HasState(const AnimationState* state);
    const States& GetStates() const { return m_States; }
    const QueuedStates& GetQueuedStates() const { return m_QueuedStates; }

    // ---- culling ----
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    void RecomputeVisibilityFromRenderers();
    void RemoveCullingRenderer(Renderer* renderer);
    AABB GetCullingWorldBounds();
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type) { m_CullingType = type; }
    void RecalculateClipsBounds();
    const AABB& GetUserAABB() const { return m_UserAABB; }
    void SetUserAABB(const AABB& bounds) { m_UserAABB = bounds; }
    // The entry in the culling scene's list for bounds culling, and whether a camera saw it this frame.
    ListNode<Animation>& GetCullingNode() { return m_CullingNode; }
    bool IsCullingNodeSeen() const { return m_CullingNodeSeen; }
    void SetCullingNodeSeen(bool seen) { m_CullingNodeSeen = seen; }

    // ---- sampling (AnimationBlending.cpp) ----
    // One update at the global time: advance the states, process the queue, sample what changed.
    void UpdateAnimation(double globalTime);
    void SampleAndApply();
    void ClearBindings();
    void RebuildBindings();
    void SortStates();
    // Returns false once 32 candidates are cached and another state still follows; the caller then
    // blends every state instead of the cache.
    bool RebuildActiveStateCache();
    void BlendActiveStates();
    void BlendAllStates();
    void ApplyAdditiveStates();
    void SendTransformChanged();
    const BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    int GetAnimatedChannelMask() const { return m_AnimatedChannelMask; }
    // The top-most bound transforms of the hierarchy; each one is sent SendTransformChanged after
    // every blend.
    const AnimationVector<Transform*>& GetAnimatedRootTransforms() const { return m_AnimatedRootTransforms; }

    // ---- fields ----
    AnimationClip* GetClip() const { return m_Animation.Get(); }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    Clips& GetClips() { return m_Animations; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }
    // Counts RebuildBindings calls, one per call.
    int GetRebuildCount() const { return m_RebuildCount; }

    // While any animation updates, states it removes live on until the outermost update ends: an event
    // handler may remove the state that is firing it.
    static void DestroyStateDeferred(AnimationState* state);

private:
    // Sets started to true when the queue starts something, which makes UpdateAnimation sample
    // even if no other state asked for it.
    void ProcessQueue(bool& started);
    std::pair<float, float> GetRemainingPlayTimes(int layer) const;
    void SetupRendererCulling();
    void CollectCullingRenderers(Transform& transform);
    void ClearCullingRenderers();
    void LogNotFound(const std::string& name, int line);
    void LogNotAttached(const AnimationState& state, int line);
    void BuildBoundCurves(std::vector<CurveKey>& keys);
    void GroupTransformCurves(std::vector<CurveKey>& keys);
    Transform* GetOwnTransform();

    int m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    // Read through IsVisible and set by SetVisible.
    bool m_Visible = false;
    int m_CullingType = kCulling_AlwaysAnimate;
    // Filled by BuildBoundCurves: transforms with bound curves that have no bound ancestor below
    // the root.
    AnimationVector<Transform*> m_AnimatedRootTransforms;
    // Bit 1 means a position curve is bound, bit 2 rotation, bit 8 scale. SendTransformChanged
    // adds bit 16 when animating physics.
    int m_AnimatedChannelMask = 0;
    AnimationVector<Renderer*> m_CullingRenderers;
    BoundCurves m_BoundCurves;
    AnimatedMaterials m_AnimatedMaterials;
    States m_States;
    // The blend-mode-0 states that currently contribute, in sorted order. Zeroing
    // m_ActiveStateCount forces RebuildActiveStateCache to recompute the masks.
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    // Bits of DirtyFlags that wait for the next SampleAndApply.
    int m_DirtyFlags = 0;
    ListNode<Animation> m_ManagerNode;
    PPtr<AnimationClip> m_Animation;
    Clips m_Animations;
    QueuedStates m_QueuedStates;
    AABB m_ClipsBounds;
    AABB m_UserAABB;
    ListNode<Animation> m_CullingNode;
    bool m_CullingNodeSeen = false;
    int m_RebuildCount = 0;
};
