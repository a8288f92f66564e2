/*
 * Drives clip playback for one object. The serialized clip list in m_Animations is turned lazily
 * into one AnimationState per non-null clip on first lookup. Play, CrossFade and Blend fade states
 * in and out by layer. Queued plays become clones held in m_QueuedStates until ProcessQueue sees
 * the playing states near their end. The component joins the animation manager only while it is
 * enabled, active, has states and is not culled. Visibility comes either from the renderers found
 * in its hierarchy or from clip or user bounds in a culling scene.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(Animation)

namespace
{
// Serves both as the remaining time of states that never finish and as the empty starting value
// for bounds.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Returns 0 when there is no time manager, so states created then start at time zero.
double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// A nonzero wrap mode on the clip wins; otherwise the component's applies. For example, clip 0 and
// component 2 give 2.
int StateWrapMode(const AnimationClip& clip, int animationWrapMode)
{
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : animationWrapMode;
}
} // namespace

Animation::Animation(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ManagerNode(this)
    , m_CullingNode(this)
{
}

Animation::~Animation()
{
    // Renderers are unlinked first so none keeps this component as its culling owner; states go
    // through deferred destruction before the lists are cleared.
    ClearCullingRenderers();
    ReleaseStates();
    ClearBindings();
    m_CullingNode.RemoveFromList();
    m_QueuedStates.clear();
    m_Animations.clear();
    m_ManagerNode.RemoveFromList();
}

Transform* Animation::GetOwnTransform()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void Animation::InitializeClass()
{
    // Installs the clip-changed hook that CleanupClass removes, and maps two older field names
    // onto the current ones.
    AnimationClip::SetChangedHook(&AnimationState::OnClipChanged);
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationClip::SetChangedHook(nullptr);
    ClearBindingTypeTreeCache();
}

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The field order and the Align call define the stream layout; SetVersion tags that layout.
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kHideInEditorMask);
    transfer.Transfer(m_Animations, "m_Animations", kHideInEditorMask);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kHideInEditorMask);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB");
}
IMPLEMENT_OBJECT_SERIALIZE(Animation)

// ---- life cycle ----

void Animation::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Culling is reset before it is rebuilt for the loaded m_CullingType: renderers are unlinked
    // and the scene entry is removed. Clip bounds are recomputed before the scene entry is added.
    ClearCullingRenderers();
    m_CullingNode.RemoveFromList();
    if (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds)
    {
        if (m_CullingType == kCulling_BasedOnClipBounds)
            RecalculateClipsBounds();
        if (Vezud::Scene* scene = GetCullingScene())
            scene->AddAnimationNode(*this);
    }
    else if (m_CullingType == kCulling_BasedOnRenderers && !m_States.empty())
        SetupRendererCulling();
    if (m_PlayAutomatically && (mode & 0xD) != 0 && IsGameObjectActive())
        PlayDefaultAnimation(kStopAll);
}

void Animation::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (mode != 1)
    {
        Stop();
        ClearBindings();
    }
}

void Animation::AddToManager()
{
    // The node is always unlinked first, so a later call re-adds it with the current
    // m_AnimatePhysics, or leaves it out when disabled, inactive, culled or without states.
    m_ManagerNode.RemoveFromList();
    // Bounds culling needs the entry in a culling scene: without one the animation always animates.
    const bool boundsCulled =
        (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds) &&
        m_CullingNode.IsInList();
    // Example: renderer culling with m_Visible false keeps the animation out of the manager.
    // Bounds culling without a scene entry never counts as culled.
    const bool culled = (m_CullingType == kCulling_BasedOnRenderers || boundsCulled) && !m_Visible;
    if (!GetEnabled() || culled || !IsGameObjectActive() || m_States.empty())
        return;
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->AddAnimation(m_ManagerNode, m_AnimatePhysics);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    // Re-adding happens only when the node is already linked, so an unlisted component is not
    // added by this call.
    if (m_ManagerNode.IsInList())
        AddToManager();
}

// ---- states ----

void Animation::EnsureStates()
{
    // States are built only once, and only when there are clips; null clips are skipped, so there
    // may be fewer states than clips.
    if (!m_States.empty() || m_Animations.empty())
        return;
    ReleaseStates();
    m_States.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry.Get();
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        state->Init(clip->GetName(), clip, now, StateWrapMode(*clip, m_WrapMode), false);
        m_States.push_back(state);
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
        SetupRendererCulling();
    // Bindings are rebuilt for the new states, and AddToManager now passes its empty-states check.
    m_DirtyFlags |= kRebuildBindings;
    AddToManager();
}

void Animation::ReleaseStates()
{
    // The queue is cleared as well because its entries point at the states being destroyed.
    for (AnimationState* state : m_States)
        DestroyStateDeferred(state);
    m_States.clear();
    m_QueuedStates.clear();
    m_ActiveStateCount = 0;
}

AnimationState* Animation::GetState(const std::string& name)
{
    // Linear search after the lazy build; with duplicate names the first state wins.
    EnsureStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::FindStateWithClip(const AnimationClip* clip)
{
    EnsureStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

bool Animation::HasState(const AnimationState* state)
{
    EnsureStates();
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

// Only states in m_States can be cloned. The clone keeps the original's name as parent name, which
// Stop(name) and IsPlaying(name) match on. It shares the original's bindings, so its dirty mask is
// cleared and no rebuild is flagged, but the state list must be re-sorted.
AnimationState* Animation::CloneQueuedState(AnimationState& state)
{
    if (!HasState(&state))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), CurrentTime(), state.GetWrapMode(), true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareBindingsFrom(state);
    clone->ClearDirtyMask();
    m_States.push_back(clone);
    m_DirtyFlags |= kSortStates;
    return clone;
}

// ---- messages ----

void Animation::LogNotFound(const std::string& name, int line)
{
    LogStringWithLocation(Format("The animation state %s could not be played because it couldn't be found!\nPlease "
                                 "attach an animation clip with the name '%s' or call this function only for "
                                 "existing animations.",
                                 name.c_str(), name.c_str()),
                          0, "Runtime/Animation/Animation", line, LogMode::kError, GetInstanceID(), 0);
}

void Animation::LogNotAttached(const AnimationState& state, int line)
{
    LogStringWithLocation(Format("The animation state %s could not be played because it is not attached to the "
                                 "animation component!\nYou have to provide an animation state that is attached to "
                                 "the same animation component.",
                                 state.GetName().c_str()),
                          0, "Runtime/Animation/Animation", line, LogMode::kError, GetInstanceID(), 0);
}

// ---- playing ----

void Animation::CrossFadeState(AnimationState& target, float fadeLength, int mode, bool clearQueue)
{
    bool found = false;
    const bool allLayers = (mode & kStopAll) != 0;
    // Without kStopAll only the target's layer is touched. The target fades to weight 1, or jumps
    // there when the fade is 0.001 or shorter. Every other state fades to 0 or is stopped.
    // Example: fade 0.3 on layer 0 brings the target up over 0.3 while the other layer-0 states
    // fall to 0.
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fadeLength > 0.001F)
                state->SetupFade(1.0F, fadeLength, false);
            else
                state->SetWeightImmediate(1.0F, false);
            state->SetEndFadeOutLength(fadeLength);
            found = true;
        }
        else if (fadeLength > 0.001F)
            state->SetupFade(0.0F, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0F);
        }
    }
    if (clearQueue)
    {
        // Matching queued clones are stopped and marked for auto removal; the index only advances
        // when an entry is kept, because erase shifts the rest down.
        for (size_t i = 0; i < m_QueuedStates.size();)
        {
            AnimationState* queued = m_QueuedStates[i].state;
            if (allLayers || queued->GetLayer() == target.GetLayer())
            {
                queued->Stop();
                queued->SetAutoRemoveClone(true);
                queued->MarkForRemoval();
                m_QueuedStates.erase(m_QueuedStates.begin() + ptrdiff_t(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        LogNotAttached(target, 522);
}

// Unlike a cross-fade, a blend leaves every other state's weight alone.
void Animation::BlendState(AnimationState& target, float targetWeight, float fadeLength)
{
    if (!HasState(&target))
    {
        LogNotAttached(target, 460);
        return;
    }
    target.SetEnabled(true);
    target.SetupFade(targetWeight, fadeLength, false);
    target.SetEndFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int mode)
{
    AnimationState* clone = CloneQueuedState(state);
    if (clone == nullptr)
    {
        LogNotAttached(state, 530);
        return nullptr;
    }
    // A nonzero queueMode starts the clone at once and clears the layer's queue. Zero appends it
    // to wait for ProcessQueue, which later uses mode as its play mode.
    clone->SetAutoRemoveClone(true);
    if (queueMode != 0)
        CrossFadeState(*clone, fadeLength, mode, true);
    else
        m_QueuedStates.push_back(QueuedState{mode, 0, fadeLength, clone});
    return clone;
}

void Animation::PlayState(AnimationState& state, int mode)
{
    // A queued play is a zero-length queued cross-fade with mode 0, so it waits on the remaining
    // time of its layer only.
    if (mode == kPlayQueued)
        QueueCrossFadeState(state, 0.0F, 0, 0);
    else
        CrossFadeState(state, 0.0F, mode, true);
}

bool Animation::Play(const std::string& name, int mode)
{
    // Returns true even when the name is missing; that case is only logged.
    if (mode == kPlayQueued)
        CrossFadeQueued(name, 0.0F, 0, 0);
    else
        CrossFade(name, 0.0F, mode);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFadeState(*state, fadeLength, mode, true);
    else
        LogNotFound(name, 427);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        BlendState(*state, targetWeight, fadeLength);
    else
        LogNotFound(name, 419);
}

AnimationState* Animation::CrossFadeQueued(const std::string& name, float fadeLength, int queueMode, int mode)
{
    if (AnimationState* state = GetState(name))
        return QueueCrossFadeState(*state, fadeLength, queueMode, mode);
    LogNotFound(name, 436);
    return nullptr;
}

bool Animation::PlayDefaultAnimation(int mode)
{
    // The default clip is found by clip pointer rather than by name, so a renamed copy added
    // through AddClip does not match.
    AnimationClip* clip = m_Animation.Get();
    if (clip == nullptr)
        return false;
    if (AnimationState* state = FindStateWithClip(clip))
    {
        PlayState(*state, mode);
        return true;
    }
    LogStringWithLocation("Default clip could not be found in attached animations list.", 0,
                          "Runtime/Animation/Animation", 406, LogMode::kLog, GetInstanceID(), 0);
    return false;
}

// Returns the longest remaining time over enabled states on all layers, and over those on the
// given layer. Wrap modes above 1 as unsigned, negatives included, count as infinite. Example:
// layer 0 ends at 2.0 with time 0.5 and layer 1 ends at 3.0 with time 1.0; for layer 0 this gives
// (2.0, 1.5).
std::pair<float, float> Animation::GetRemainingPlayTimes(int layer) const
{
    float all = 0.0F;
    float one = 0.0F;
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled())
            continue;
        if (UInt32(state->GetWrapMode()) > 1)
        {
            all = kInfinity;
            if (state->GetLayer() == layer)
                one = kInfinity;
            continue;
        }
        const float remaining = float(double(state->GetClipRange().second) - state->GetTime());
        all = std::max(all, remaining);
        if (state->GetLayer() == layer)
            one = std::max(one, remaining);
    }
    return std::make_pair(all, one);
}

void Animation::ProcessQueue(bool& started)
{
    // -1 marks the cached times as stale.
    float allLayers = -1.0F;
    float oneLayer = -1.0F;
    int cachedLayer = -1;
    for (size_t i = 0; i < m_QueuedStates.size();)
    {
        // The entry is copied because it is erased before CrossFadeState uses it.
        const QueuedState entry = m_QueuedStates[i];
        const int layer = entry.state->GetLayer();
        float wait;
        // kStopAll entries wait for every layer; others wait only for their own, recomputed when
        // the layer changes.
        if (entry.playMode == kStopAll)
        {
            if (allLayers < 0.0F)
            {
                std::tie(allLayers, oneLayer) = GetRemainingPlayTimes(layer);
                cachedLayer = layer;
            }
            wait = allLayers;
        }
        else
        {
            if (layer != cachedLayer || oneLayer < 0.0F)
            {
                std::tie(allLayers, oneLayer) = GetRemainingPlayTimes(layer);
                cachedLayer = layer;
            }
            wait = oneLayer;
        }
        // The cross-fade begins once the remaining time is no longer than its fade, so it overlaps
        // the end. Example: fade 0.25 with 0.2 left starts now. The caches are then reset because
        // the fade changed the states.
        if (entry.fadeLength >= wait)
        {
            m_QueuedStates.erase(m_QueuedStates.begin() + ptrdiff_t(i));
            CrossFadeState(*entry.state, entry.fadeLength, entry.playMode, false);
            started = true;
            allLayers = oneLayer = -1.0F;
        }
        else
            ++i;
    }
}

// ---- stopping and queries ----

void Animation::Stop()
{
    // Clones in m_States are stopped here too; the queued ones are not yet active.
    for (AnimationState* state : m_States)
        state->Stop();
    // The clones of dropped entries go with the next update, as a cross-fade's queue clearing does.
    for (QueuedState& entry : m_QueuedStates)
    {
        entry.state->SetAutoRemoveClone(true);
        entry.state->MarkForRemoval();
    }
    m_QueuedStates.clear();
}

void Animation::Stop(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->IsClone() ? state->GetParentName() == name : state->GetName() == name)
            state->Stop();
    for (size_t i = 0; i < m_QueuedStates.size();)
    {
        if (m_QueuedStates[i].state->GetParentName() == name)
        {
            m_QueuedStates[i].state->MarkForRemoval();
            m_QueuedStates.erase(m_QueuedStates.begin() + ptrdiff_t(i));
        }
        else
            ++i;
    }
}

bool Animation::IsPlaying(const std::string& name)
{
    // Also true when only a clone of the named state is enabled; GetState may build the states
    // first.
    AnimationState* state = GetState(name);
    if (state != nullptr && state->IsEnabled())
        return true;
    for (AnimationState* s : m_States)
        if (s->IsClone() && s->GetParentName() == name && s->IsEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying()
{
    // Does not build states, so it returns false before the first lookup.
    for (AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

// ---- adding clips ----

void Animation::AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    // A clip is used directly only when it covers its whole range with no loop frame and keeps its
    // name; otherwise a renamed, possibly cut, copy is made.
    const bool wholeClip = firstFrame == kWholeClipFirstFrame && lastFrame == kWholeClipLastFrame && !addLoopFrame;
    AnimationClip* added = &clip;
    if (!wholeClip || newName != clip.GetName())
    {
        added = ProduceObject<AnimationClip>(0, kMemBaseObject, kCreateObjectDefault);
        CopySerializedData(clip, *added);
        added->SetName(newName.c_str());
        if (!wholeClip)
            added->CutToFrameRange(firstFrame, lastFrame, addLoopFrame);
        added->NotifyChanged();
    }
    bool replaced = false;
    // The first entry with the same name is replaced; otherwise the clip is appended.
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry.Get();
        if (existing != nullptr && existing->GetName() == newName)
        {
            entry = added;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(added);
    // Without states nothing more is needed, since EnsureStates later reads m_Animations.
    // Otherwise any state with that name is removed together with its queue entries before the new
    // one is added.
    if (!m_States.empty())
    {
        m_DirtyFlags |= kRebuildBindings;
        for (size_t i = 0; i < m_States.size(); ++i)
            if (m_States[i]->GetName() == newName)
            {
                AnimationState* old = m_States[i];
                m_States.erase(m_States.begin() + ptrdiff_t(i));
                for (size_t q = 0; q < m_QueuedStates.size();)
                    if (m_QueuedStates[q].state == old)
                        m_QueuedStates.erase(m_QueuedStates.begin() + ptrdiff_t(q));
                    else
                        ++q;
                DestroyStateDeferred(old);
                m_DirtyFlags |= kSortStates;
                m_ActiveStateCount = 0;
                break;
            }
        AnimationState* state = new AnimationState();
        state->Init(newName, added, CurrentTime(), StateWrapMode(*added, m_WrapMode), false);
        m_States.push_back(state);
    }
    if (m_CullingType == kCulling_BasedOnClipBounds)
        RecalculateClipsBounds();
}

// ---- culling ----

void Animation::SetupRendererCulling()
{
    ClearCullingRenderers();
    if (Transform* transform = GetOwnTransform())
        CollectCullingRenderers(*transform);
    if (m_CullingType == kCulling_BasedOnRenderers)
    {
        RecomputeVisibilityFromRenderers();
        return;
    }
    ClearCullingRenderers();
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    LogStringWithLocation(Format("Multiple visibility culling animations in the same hierarchy, animation culling "
                                 "for animation component in %s will be turned off.",
                                 gameObject != nullptr ? gameObject->GetName().c_str() : ""),
                          0, "Runtime/Animation/Animation", 1759, LogMode::kLog, GetInstanceID(), 0);
    AddToManager();
}

// Depth-first over the hierarchy, one Renderer or Renderer subclass per GameObject. A renderer
// owned by another component ends the walk in that branch.
void Animation::CollectCullingRenderers(Transform& transform)
{
    Vezud::GameObject* gameObject = transform.GetGameObjectPtr();
    Renderer* renderer = gameObject != nullptr
                             ? static_cast<Renderer*>(gameObject->QueryComponentDerived(Renderer::GetClassIDStatic()))
                             : nullptr;
    if (renderer != nullptr)
    {
        if (renderer->GetAnimationCullingOwner() != nullptr)
        {
            m_CullingType = kCulling_AlwaysAnimate;
            return;
        }
        m_CullingRenderers.push_back(renderer);
        renderer->SetAnimationCullingOwner(this);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectCullingRenderers(*child);
}

void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        renderer->SetAnimationCullingOwner(nullptr);
    m_CullingRenderers.clear();
}

void Animation::RecomputeVisibilityFromRenderers()
{
    // Visible if any renderer is visible; an empty list counts as not visible.
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisible();
    SetVisible(visible);
}

void Animation::RemoveCullingRenderer(Renderer* renderer)
{
    // Swap-with-last removal, so renderer order is not kept.
    auto found = std::find(m_CullingRenderers.begin(), m_CullingRenderers.end(), renderer);
    if (found == m_CullingRenderers.end())
        return;
    *found = m_CullingRenderers.back();
    m_CullingRenderers.pop_back();
}

// Unions the bounds of every non-null clip into center and extent form; with no clips the result
// is a default AABB. Example: x ranges [-1,1] and [0,3] give min -1 and max 3, so center 1 and
// extent 2.
void Animation::RecalculateClipsBounds()
{
    bool grew = false;
    Vector3f min(kInfinity, kInfinity, kInfinity);
    Vector3f max(-kInfinity, -kInfinity, -kInfinity);
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry.Get();
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        for (const Vector3f& corner : {bounds.GetMin(), bounds.GetMax()})
            for (int axis = 0; axis < 3; ++axis)
            {
                min[axis] = std::min(min[axis], corner[axis]);
                max[axis] = std::max(max[axis], corner[axis]);
            }
        grew = true;
    }
    m_ClipsBounds = grew ? AABB((max + min) * 0.5F, (max - min) * 0.5F) : AABB();
}

AABB Animation::GetCullingWorldBounds()
{
    // Culling types other than clip or user bounds leave the default AABB.
    AABB local;
    if (m_CullingType == kCulling_BasedOnClipBounds)
        local = m_ClipsBounds;
    else if (m_CullingType == kCulling_BasedOnUserBounds)
        local = m_UserAABB;
    Transform* transform = GetOwnTransform();
    // Without a transform the local bounds are returned unchanged.
    if (transform == nullptr)
        return local;
    return TransformAABB(local, transform->GetLocalToWorldMatrix());
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    // The animation is sampled once at the current time only when this call links a component that
    // was not linked before.
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    if (m_ManagerNode.IsInList() && !wasLinked)
        UpdateAnimation(CurrentTime());
}
