// The sampling half of the animation component: binding the clips' curves to the members they animate, the
// per-frame update, and the blending of the states by layer and weight into those members.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Renderer.h"

namespace
{
// Weights at or below this count as zero, both in candidate selection and after normalisation.
constexpr float kWeightEpsilon = 0.0001F;
constexpr int kTransformClassID = 4;
// Scratch arrays up to this many entries live on the stack.
constexpr size_t kStackEntries = 496;

// The number of UpdateAnimation calls currently in progress across all animations, which grows
// when event handlers update other animations. Deferred states are freed only when it returns to
// zero.
int s_UpdateDepth = 0;
std::vector<AnimationState*>& DeferredStates()
{
    static std::vector<AnimationState*> states;
    return states;
}

// Pops before deleting, so the vector never holds a freed pointer.
void FlushDeferredStates()
{
    std::vector<AnimationState*>& deferred = DeferredStates();
    while (!deferred.empty())
    {
        AnimationState* state = deferred.back();
        deferred.pop_back();
        delete state;
    }
}

// A scratch array on the stack while small, else on the heap.
template <class T> class ScratchArray
{
public:
    // The stack array always exists, so every instance takes 496 entries of stack space and T must
    // be default-constructible. Only counts above 496 use the heap vector.
    explicit ScratchArray(size_t count)
    {
        if (count > kStackEntries)
        {
            m_Heap.resize(count);
            m_Data = m_Heap.data();
        }
        else
            m_Data = m_Stack;
    }
    T& operator[](size_t i) { return m_Data[i]; }
    T* Data() { return m_Data; }
    bool OnHeap() const { return m_Data != m_Stack; }

private:
    T m_Stack[kStackEntries];
    std::vector<T> m_Heap;
    T* m_Data;
};

struct CurveKeyHasher
{
    // The stored key hash is used directly. Keys whose hashes collide are told apart by
    // CurveKey::operator==.
    size_t operator()(const CurveKey& key) const { return key.hash; }
};
typedef std::unordered_map<CurveKey, int, CurveKeyHasher> KeySet;

// Computes the hash once and stores it in the clip's record. Because ComputeCurveKeyHash never
// returns 0, a stored 0 always means not yet computed.
template <class Record> CurveKey TransformKey(Record& record, const char* attribute)
{
    CurveKey key;
    key.path = record.path;
    key.classID = kTransformClassID;
    key.attribute = attribute;
    if (record.hash == 0)
        record.hash = ComputeCurveKeyHash(key.path, key.attribute, key.classID);
    key.hash = record.hash;
    return key;
}

// The script's instance ID takes part in equality but not in the hash. Keys that differ only by
// script land in one bucket and are separated by operator==.
CurveKey FloatKey(FloatCurve& record)
{
    CurveKey key;
    key.path = record.path;
    key.classID = record.classID;
    key.attribute = record.attribute;
    key.script = record.script.GetInstanceID();
    if (record.hash == 0)
        record.hash = ComputeCurveKeyHash(key.path, key.attribute, key.classID);
    key.hash = record.hash;
    return key;
}

// Calls the visitor with (key, curve pointer, key count) for every record of the clip, in the binding order.
template <class Visitor> void ForEachRecord(AnimationClip& clip, Visitor visit)
{
    // Rotation, then position, then scale, then float records. Both passes in RebuildBindings rely
    // on this order.
    for (QuaternionCurve& record : clip.GetRotationCurves())
        visit(TransformKey(record, "m_LocalRotation"), static_cast<void*>(&record.curve), record.curve.GetKeyCount());
    for (Vector3Curve& record : clip.GetPositionCurves())
        visit(TransformKey(record, "m_LocalPosition"), static_cast<void*>(&record.curve), record.curve.GetKeyCount());
    for (Vector3Curve& record : clip.GetScaleCurves())
        visit(TransformKey(record, "m_LocalScale"), static_cast<void*>(&record.curve), record.curve.GetKeyCount());
    for (FloatCurve& record : clip.GetFloatCurves())
        visit(FloatKey(record), static_cast<void*>(&record.curve), record.curve.GetKeyCount());
}

bool IsTransformKind(int kind)
{
    return kind == kBoundRotation || kind == kBoundPosition || kind == kBoundScale;
}

// Only blend mode 0 takes part in the weighted blend; mode 1 states are layered on top by
// ApplyAdditiveStates.
bool IsCandidate(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kWeightEpsilon &&
           state.GetBlendMode() == 0;
}

// Layer shares over the contributing states (sorted, highest layer first), normalised to a sum of 1.
void ComputeBlendWeights(AnimationState* const* states, int count, float* weights)
{
    float remaining = 1.0F;
    int begin = 0;
    while (begin < count)
    {
        int end = begin;
        float sum = 0.0F;
        // Relies on SortStates having made the states of one layer adjacent, highest layer first.
        while (end < count && states[end]->GetLayer() == states[begin]->GetLayer())
            sum += states[end++]->GetWeight();
        // A layer whose weights sum below 1 keeps them unscaled, apart from the remaining share.
        // Above 1 they are shrunk to fit within it.
        const float factor = remaining / std::max(sum, 1.0F);
        remaining = remaining - remaining * sum;
        if (!(remaining > 0.0F))
            remaining = 0.0F;
        for (int i = begin; i < end; ++i)
            weights[i] = states[i]->GetWeight() * factor;
        begin = end;
    }
    float total = 0.0F;
    for (int i = 0; i < count; ++i)
        total += weights[i];
    // When every weight is zero or tiny the scale is 0, so the caller writes zero-weighted sums.
    const float scale = total > kWeightEpsilon ? 1.0F / total : 0.0F;
    for (int i = 0; i < count; ++i)
        weights[i] *= scale;
}

// What the blend reads of one contributing state: its curve per bound curve, its wrapped time, its final weight.
struct Contribution
{
    const AnimationState::CurveBinding* bindings;
    float time;
    float weight;
};

// EvaluateClamp with the cached segment's cubic computed here, whole vectors at a time.
template <class T> T SampleClamp(const void* binding, float time)
{
    const AnimationCurveTpl<T>& curve = *static_cast<const AnimationCurveTpl<T>*>(binding);
    const typename AnimationCurveTpl<T>::Cache& cache = curve.GetClampCache();
    if (!(time >= cache.time && time < cache.timeEnd))
        return curve.EvaluateClamp(time);
    const float u = time - cache.time;
    return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
}

// The same cubic, applied to each quaternion component separately.
template <> Quaternionf SampleClamp<Quaternionf>(const void* binding, float time)
{
    const AnimationCurveQuat& curve = *static_cast<const AnimationCurveQuat*>(binding);
    const AnimationCurveQuat::Cache& cache = curve.GetClampCache();
    if (!(time >= cache.time && time < cache.timeEnd))
        return curve.EvaluateClamp(time);
    const float u = time - cache.time;
    const Quaternionf* c = cache.coeff;
    return Quaternionf(
        ((c[0].x * u + c[1].x) * u + c[2].x) * u + c[3].x, ((c[0].y * u + c[1].y) * u + c[2].y) * u + c[3].y,
        ((c[0].z * u + c[1].z) * u + c[2].z) * u + c[3].z, ((c[0].w * u + c[1].w) * u + c[2].w) * u + c[3].w);
}

// Writes bound curve b from its contributing states' values and weights.
void BlendInto(const BoundCurve& bound, size_t b, const Contribution* states, int count,
               const Animation::AnimatedMaterials& materials)
{
    switch (bound.Kind())
    {
    case kBoundRotation:
    {
        float x = 0.0F, y = 0.0F, z = 0.0F, w = 0.0F;
        for (int i = 0; i < count; ++i)
        {
            const Quaternionf v = SampleClamp<Quaternionf>(states[i].bindings[b], states[i].time);
            // Negated on the far hemisphere, without a branch: + 0 turns a dot of -0 into +0.
            const float share = std::copysign(states[i].weight, (v.x * x + v.y * y + v.z * z + v.w * w) + 0.0F);
            x += share * v.x;
            y += share * v.y;
            z += share * v.z;
            w += share * v.w;
        }
        // QuaternionNormalizeSafe, inline: the identity for a length below the epsilon.
        const float length = std::sqrt(x * x + y * y + z * z + w * w);
        Quaternionf& target = *static_cast<Quaternionf*>(bound.target);
        if (length < Vector3f::epsilon)
            target = Quaternionf::identity();
        else
            target = Quaternionf(x / length, y / length, z / length, w / length);
        break;
    }
    case kBoundPosition:
    case kBoundScale:
    {
        Vector3f sum(0.0F, 0.0F, 0.0F);
        for (int i = 0; i < count; ++i)
            sum = sum + SampleClamp<Vector3f>(states[i].bindings[b], states[i].time) * states[i].weight;
        *static_cast<Vector3f*>(bound.target) = sum;
        // Scale is written straight into the transform's storage, so the transform's cached scale
        // classification is refreshed here.
        if (bound.Kind() == kBoundScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateLocalScaleKind();
        break;
    }
    default:
    {
        float sum = 0.0F;
        for (int i = 0; i < count; ++i)
            sum += SampleClamp<float>(states[i].bindings[b], states[i].time) * states[i].weight;
        if (bound.Kind() == kBoundFloat || bound.Kind() == kBoundBool)
            WriteBoundValue(bound, sum);
        else
        {
            // The material kinds' target is an index into the animated-material list; pair.first
            // is the renderer's own material index.
            const auto& pair = materials[size_t(reinterpret_cast<intptr_t>(bound.target))];
            WriteMaterialValue(bound, *pair.second, pair.first, sum);
        }
        break;
    }
    }
}

// Tells a component once per run of consecutive curves that its animated members changed.
class ChangeNotifier
{
public:
    void Wrote(const BoundCurve& bound)
    {
        if (bound.Kind() != kBoundFloat && bound.Kind() != kBoundBool)
            return;
        if (bound.targetObject == m_Last)
            return;
        Flush();
        m_Last = bound.targetObject;
    }
    void Flush()
    {
        if (m_Last != nullptr)
            m_Last->OnAfterLoad(0);
        m_Last = nullptr;
    }

private:
    Object* m_Last = nullptr;
};

// Registered for every bound object. Destroying any of them drops all bindings and flags a rebuild
// for the next sample.
void OnBoundObjectDestroyed(Vezud::Component*, void* userData)
{
    static_cast<Animation*>(userData)->ClearBindings();
}
} // namespace

void Animation::DestroyStateDeferred(AnimationState* state)
{
    if (state == nullptr)
        return;
    if (s_UpdateDepth > 0)
        DeferredStates().push_back(state);
    else
        delete state;
}

// ---- the update ----

void Animation::UpdateAnimation(double globalTime)
{
    // Every return path below decrements this again and flushes at zero, so states removed during
    // the update stay alive while it runs.
    ++s_UpdateDepth;
    // The ID is kept because, after an event handler runs, `this` may be destroyed; only the ID
    // lookup can tell.
    const SInt32 selfID = GetInstanceID();
    Vezud::GameObject* owner = GetGameObjectPtr();
    bool sample = false;
    std::vector<AnimationState*> stopped;
    // i advances only when the state stays; an erase leaves i on the next state.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled())
        {
            // Read before updating, because only states whose clip has events can run handlers
            // that change this list.
            const bool hasEvents = (state->GetFlags() & AnimationState::kClipHasEvents) != 0;
            const bool didStop = state->UpdateAnimation(globalTime, owner);
            if (hasEvents)
            {
                // An event handler may have destroyed this animation, or removed states.
                if (InstanceIDToObject(selfID) != this)
                {
                    if (--s_UpdateDepth == 0)
                        FlushDeferredStates();
                    return;
                }
                if (i >= m_States.size() || m_States[i] != state)
                {
                    auto found = std::find(m_States.begin(), m_States.end(), state);
                    // The state is gone, so the loop re-examines whatever now sits at index i.
                    if (found == m_States.end())
                        continue;
                    i = size_t(found - m_States.begin());
                }
            }
            // Stopped states get one final sample below; states already marked for removal are not
            // sampled.
            if (didStop && !state->IsMarkedForRemoval())
                stopped.push_back(state);
        }
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kWeightEpsilon)
            sample = true;
        // Each state's dirty mask is moved into the component's flags and cleared on the state.
        m_DirtyFlags |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->IsMarkedForRemoval())
        {
            m_States.erase(m_States.begin() + ptrdiff_t(i));
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DestroyStateDeferred(state);
            m_DirtyFlags |= kSortStates;
            // The cache holds the removed pointer, so it is invalidated and rebuilt on the next
            // sample.
            m_ActiveStateCount = 0;
        }
        else
            ++i;
    }
    bool started = false;
    ProcessQueue(started);
    // The final sample runs between BeginFinalSample and EndFinalSample on the stopped states, so
    // it also covers states that just stopped.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->BeginFinalSample();
        SampleAndApply();
        for (AnimationState* state : stopped)
            state->EndFinalSample();
    }
    else if (sample || started)
        SampleAndApply();
    if (--s_UpdateDepth == 0)
        FlushDeferredStates();
}

void Animation::SampleAndApply()
{
    if (m_DirtyFlags != 0)
    {
        // Bindings are rebuilt before sorting; SortStates then resets the active cache, since the
        // index-to-state mapping changes.
        if ((m_DirtyFlags & kRebuildBindings) != 0)
            RebuildBindings();
        if ((m_DirtyFlags & kSortStates) != 0)
            SortStates();
    }
    // With nothing bound, neither additive states nor transform-changed messages run.
    if (m_BoundCurves.empty())
        return;
    // When the cache holds states, only those are blended. An empty cache skips the weighted blend
    // but still applies additive states and sends the transform-changed messages.
    if (!RebuildActiveStateCache())
        BlendAllStates();
    else if (m_ActiveStateCount != 0)
        BlendActiveStates();
    ApplyAdditiveStates();
    SendTransformChanged();
}

// Highest layer first, then name descending. The name order keeps the result stable between sorts.
// ComputeBlendWeights needs each layer's states to be adjacent.
void Animation::SortStates()
{
    std::sort(m_States.begin(), m_States.end(),
              [](const AnimationState* a, const AnimationState* b)
              {
                  if (a->GetLayer() != b->GetLayer())
                      return a->GetLayer() > b->GetLayer();
                  return a->GetName() > b->GetName();
              });
    m_DirtyFlags &= ~kSortStates;
    m_ActiveStateCount = 0;
}

bool Animation::RebuildActiveStateCache()
{
    int count = 0;
    bool changed = false;
    for (AnimationState* state : m_States)
    {
        if (count == kMaxActiveStates)
            return false;
        if (!IsCandidate(*state))
            continue;
        // The cached list counts as changed when any slot now holds a different state or the count
        // differs. Only then are the masks recomputed.
        changed = changed || m_ActiveStates[count] != state;
        m_ActiveStates[count++] = state;
    }
    if (count == m_ActiveStateCount && !changed)
        return true;
    m_ActiveStateCount = count;
    // Bit n of a curve's mask is set when cached state n has a curve for it. For example, states 0
    // and 2 animating curve b give mask 0b101.
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        UInt32 mask = 0;
        for (int n = 0; n < count; ++n)
            if (m_ActiveStates[n]->GetBindingsConst()[b] != nullptr)
                mask |= 1U << n;
        m_BoundCurves[b].stateMask = mask;
    }
    return true;
}

void Animation::BlendActiveStates()
{
    AnimationState* states[kMaxActiveStates];
    float weights[kMaxActiveStates];
    Contribution contributions[kMaxActiveStates];
    int count = 0;
    UInt32 previousMask = 0;
    ChangeNotifier notifier;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const BoundCurve& bound = m_BoundCurves[b];
        // A member no cached state animates keeps its current value.
        if (bound.stateMask == 0)
            continue;
        // Consecutive bound curves with the same mask reuse the weights and contributions computed
        // for the first of them.
        if (bound.stateMask != previousMask)
        {
            count = 0;
            for (int n = 0; n < m_ActiveStateCount; ++n)
                if ((bound.stateMask & (1U << n)) != 0)
                    states[count++] = m_ActiveStates[n];
            ComputeBlendWeights(states, count, weights);
            for (int i = 0; i < count; ++i)
                contributions[i] = Contribution{states[i]->GetBindingsConst(), states[i]->GetWrappedTime(), weights[i]};
            previousMask = bound.stateMask;
        }
        notifier.Wrote(bound);
        BlendInto(bound, b, contributions, count, m_AnimatedMaterials);
    }
    notifier.Flush();
}

// Used when more than 32 candidates exist. Weights are recomputed for every bound curve from all
// states, and states whose normalised weight falls to the epsilon or below are dropped.
void Animation::BlendAllStates()
{
    const size_t stateCount = m_States.size();
    ScratchArray<AnimationState*> states(stateCount);
    ScratchArray<float> weights(stateCount);
    ScratchArray<Contribution> contributions(stateCount);
    ChangeNotifier notifier;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        int count = 0;
        for (AnimationState* state : m_States)
            if (IsCandidate(*state) && state->GetBindingsConst()[b] != nullptr)
                states[size_t(count++)] = state;
        ComputeBlendWeights(states.Data(), count, weights.Data());
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (weights[size_t(i)] > kWeightEpsilon)
                contributions[size_t(kept++)] = Contribution{states[size_t(i)]->GetBindingsConst(),
                                                             states[size_t(i)]->GetWrappedTime(), weights[size_t(i)]};
        // A member with no remaining contribution is not written.
        if (kept == 0)
            continue;
        notifier.Wrote(m_BoundCurves[b]);
        BlendInto(m_BoundCurves[b], b, contributions.Data(), kept, m_AnimatedMaterials);
    }
    notifier.Flush();
}

// Adds each mode 1 state's change from its curve's first key onto the value already blended, with
// the weight clamped to [0, 1]. Only transform members are affected; additive float and material
// curves are ignored.
void Animation::ApplyAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == 1 && state->GetClip() != nullptr && state->IsEnabled() &&
            state->GetWeight() > kWeightEpsilon)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const BoundCurve& bound = m_BoundCurves[b];
        const int kind = bound.Kind();
        if (!IsTransformKind(kind))
            continue;
        bool wrote = false;
        if (kind == kBoundRotation)
        {
            Quaternionf value = *static_cast<Quaternionf*>(bound.target);
            for (AnimationState* state : additive)
            {
                const AnimationCurveQuat* curve = static_cast<const AnimationCurveQuat*>(state->GetBindingsConst()[b]);
                if (curve == nullptr)
                    continue;
                const float w = std::clamp(state->GetWeight(), 0.0F, 1.0F);
                // The rotation from the first key to the current sample. Flipping it onto the
                // positive-w hemisphere keeps the blend below on the short path.
                Quaternionf d = Conjugate(curve->GetKey(0).value) * curve->EvaluateClamp(state->GetWrappedTime());
                if (d.w < 0.0F)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // A lerp from the identity toward d, then normalised. For example, weight 0 gives
                // the identity and weight 1 gives d itself. Each state's result is multiplied onto
                // the right of the value.
                const Quaternionf lerp(w * d.x, w * d.y, w * d.z, (1.0F - w) + w * d.w);
                value = value * QuaternionNormalizeSafe(lerp);
                wrote = true;
            }
            if (wrote)
                *static_cast<Quaternionf*>(bound.target) = QuaternionNormalizeSafe(value);
        }
        else
        {
            Vector3f value = *static_cast<Vector3f*>(bound.target);
            for (AnimationState* state : additive)
            {
                const AnimationCurveVec3* curve = static_cast<const AnimationCurveVec3*>(state->GetBindingsConst()[b]);
                if (curve == nullptr)
                    continue;
                const float w = std::clamp(state->GetWeight(), 0.0F, 1.0F);
                // For example, a first key of (0,0,0), a current sample of (0,1,0) and weight 0.5
                // add (0,0.5,0). Scale is offset the same way, not multiplied.
                value = value + (curve->EvaluateClamp(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                wrote = true;
            }
            if (wrote)
            {
                *static_cast<Vector3f*>(bound.target) = value;
                if (kind == kBoundScale)
                    static_cast<Transform*>(bound.targetObject)->RecalculateLocalScaleKind();
            }
        }
    }
}

void Animation::SendTransformChanged()
{
    // Bits 1, 2 and 8 come from the bound position, rotation and scale curves. 16 is added when
    // animating physics.
    const int mask = m_AnimatedChannelMask | (m_AnimatePhysics ? 16 : 0);
    for (Transform* transform : m_AnimatedRootTransforms)
        transform->SendTransformChanged(mask);
}

// ---- bindings ----

void Animation::ClearBindings()
{
    // Returns without flagging a rebuild when nothing is bound.
    if (m_BoundCurves.empty())
        return;
    // Stops the destroyed-object observers that RebuildBindings registered, because the bound
    // addresses are about to go.
    if (NotificationManager* notifications = NotificationManagerInstance())
        notifications->RemoveObserver(kDestroyedComponentNotification, this);
    m_BoundCurves.clear();
    m_AnimatedMaterials.clear();
    m_AnimatedRootTransforms.clear();
    m_DirtyFlags |= kRebuildBindings;
}

// Runs in three passes. The first gathers the distinct keys of all states' clips, and the first
// state to use a key decides its index. BuildBoundCurves then binds them, drops the failures and
// regroups, which renumbers the keys, so the set is rebuilt from the final indices. Last, every
// state's binding array is resized to the bound count and filled with its curve pointers.
void Animation::RebuildBindings()
{
    ++m_RebuildCount;
    NotificationManager* notifications = NotificationManagerInstance();
    // Old observers are removed first, so each bound object ends up with exactly one observer from
    // this component.
    if (!m_BoundCurves.empty() && notifications != nullptr)
        notifications->RemoveObserver(kDestroyedComponentNotification, this);
    std::vector<CurveKey> keys;
    KeySet set;
    set.reserve(1024);
    for (AnimationState* state : m_States)
    {
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        ForEachRecord(*clip,
                      [&](CurveKey key, void*, int)
                      {
                          if (set.find(key) != set.end())
                              return;
                          key.index = int(keys.size());
                          set.emplace(key, key.index);
                          keys.push_back(std::move(key));
                      });
    }
    BuildBoundCurves(keys);
    set.clear();
    for (const CurveKey& key : keys)
        set.emplace(key, key.index);

    // One observer per distinct bound object, even when many curves target it.
    std::unordered_set<Object*> observed;
    if (notifications != nullptr)
        for (const BoundCurve& bound : m_BoundCurves)
            if (bound.targetObject != nullptr && observed.insert(bound.targetObject).second)
                notifications->AddObserver(kDestroyedComponentNotification, &OnBoundObjectDestroyed, this,
                                           bound.targetObject);

    for (AnimationState* state : m_States)
    {
        state->FreeBindings();
        state->AllocateBindings(int(m_BoundCurves.size()));
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        AnimationState::CurveBinding* bindings = state->GetBindings();
        ForEachRecord(*clip,
                      [&](const CurveKey& key, void* curve, int keyCount)
                      {
                          // A curve with fewer than two keys is left unbound for this state. Its
                          // member may still be bound for other states; a member with no bound
                          // state gets mask 0 and is never written.
                          if (keyCount < 2)
                              return;
                          auto found = set.find(key);
                          if (found == set.end())
                              return;
                          const BoundCurve& bound = m_BoundCurves[size_t(found->second)];
                          // States can exclude transforms from mixing. Excluded transform curves
                          // stay null for that state.
                          if (IsTransformKind(bound.Kind()) &&
                              !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                              return;
                          bindings[found->second] = curve;
                      });
    }
    // The bindings the cache's masks were computed from have changed, so the cache is forced to
    // rebuild.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~kRebuildBindings;
}

void Animation::GroupTransformCurves(std::vector<CurveKey>& keys)
{
    // A transform's curves move up behind its first one, so its rotation, position and scale are written together;
    // other curves keep their order.
    std::unordered_map<const Object*, size_t> firstOfTransform;
    std::vector<std::pair<size_t, size_t>> order(m_BoundCurves.size());
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        // Example: [rotation A, float X, position A, rotation B] gets groups 0, 1, 0, 3. The
        // stable sort turns it into rotation A, position A, float X, rotation B.
        size_t group = i;
        if (IsTransformKind(m_BoundCurves[i].Kind()))
            group = firstOfTransform.emplace(m_BoundCurves[i].targetObject, i).first->second;
        order[i] = std::make_pair(group, i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<size_t, size_t>& a, const std::pair<size_t, size_t>& b)
                     { return a.first < b.first; });
    BoundCurves curves(m_BoundCurves.size());
    std::vector<CurveKey> sortedKeys(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        curves[i] = m_BoundCurves[order[i].second];
        sortedKeys[i] = std::move(keys[order[i].second]);
        // Keys are renumbered to their new slots so the caller's key set maps to the reordered
        // curves.
        sortedKeys[i].index = int(i);
    }
    m_BoundCurves.swap(curves);
    keys.swap(sortedKeys);
}

void Animation::BuildBoundCurves(std::vector<CurveKey>& keys)
{
    // On entry each key's index equals its position in keys, which is how it picks its slot here.
    m_BoundCurves.assign(keys.size(), BoundCurve());
    m_AnimatedMaterials.clear();
    m_AnimatedRootTransforms.clear();
    m_AnimatedChannelMask = 0;
    Transform* root = GetOwnTransform();
    std::unordered_set<Transform*> animated;
    bool erased = false;
    for (CurveKey& key : keys)
    {
        BoundCurve& bound = m_BoundCurves[size_t(key.index)];
        // A key that fails to bind gets index -1 and its slot is reset. The compaction below
        // removes it.
        if (root == nullptr || !BindCurveKey(key, *root, bound))
        {
            bound = BoundCurve();
            key.index = -1;
            erased = true;
            continue;
        }
        if (key.classID == kTransformClassID)
        {
            animated.insert(static_cast<Transform*>(bound.targetObject));
            // Prefix tests, so attributes that extend these names set the same channel bits.
            if (key.attribute.rfind("m_LocalRotation", 0) == 0)
                m_AnimatedChannelMask |= 2;
            if (key.attribute.rfind("m_LocalPosition", 0) == 0)
                m_AnimatedChannelMask |= 1;
            if (key.attribute.rfind("m_LocalScale", 0) == 0)
                m_AnimatedChannelMask |= 8;
        }
        // All four material kinds are at or above kBoundMaterialFloat. Each distinct (material
        // index, renderer) pair is added to the animated-material list once, and the target is
        // replaced by its position in that list.
        if (bound.Kind() >= kBoundMaterialFloat)
        {
            const std::pair<int, Renderer*> material(int(reinterpret_cast<intptr_t>(bound.target)),
                                                     static_cast<Renderer*>(bound.targetObject));
            auto found = std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material);
            if (found == m_AnimatedMaterials.end())
                found = m_AnimatedMaterials.insert(m_AnimatedMaterials.end(), material);
            bound.target = reinterpret_cast<void*>(intptr_t(found - m_AnimatedMaterials.begin()));
        }
    }
    if (erased)
    {
        BoundCurves kept;
        std::vector<CurveKey> keptKeys;
        for (CurveKey& key : keys)
            if (key.index >= 0)
            {
                kept.push_back(m_BoundCurves[size_t(key.index)]);
                key.index = int(keptKeys.size());
                keptKeys.push_back(std::move(key));
            }
        m_BoundCurves.swap(kept);
        keys.swap(keptKeys);
        // With nothing bound, grouping and the root transform search are skipped, so the root
        // transform list stays empty.
        if (keys.empty())
            return;
    }
    GroupTransformCurves(keys);
    if (root == nullptr)
        return;
    // The top-most animated transforms, depth first.
    std::vector<Transform*> pending(1, root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        // The walk stops descending at an animated transform, so only the top-most one on each
        // branch is recorded. Children are pushed in reverse so the first child is visited first.
        if (animated.count(transform) != 0)
        {
            m_AnimatedRootTransforms.push_back(transform);
            continue;
        }
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
}
