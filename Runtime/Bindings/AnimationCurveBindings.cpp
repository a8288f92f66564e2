// Internal calls of VezudEngine.AnimationCurve; the managed curve owns its native float curve from Init to
// Cleanup.

#include <algorithm>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Keys cross between managed arrays and the native container as raw copies of sizeof(Keyframe)
// bytes, so the native key must keep the managed 16-byte layout.
static_assert(sizeof(Keyframe) == 16, "a managed key is 16 bytes");

// The native curve; a managed curve without one raises NullReferenceException.
AnimationCurve* Curve(MonoObject* self)
{
    AnimationCurve* curve = self != nullptr ? GetTrackedReferenceRecord<AnimationCurve>(self) : nullptr;
    if (curve == nullptr)
        RaiseNullReferenceExceptionFormat("%s", "");
    return curve;
}

// The curve when the index names a key; else IndexOutOfRangeException, before the curve is touched.
AnimationCurve* CurveAtKey(MonoObject* self, int index)
{
    AnimationCurve* curve = Curve(self);
    // Curve has already raised when there is no curve, so only a real curve is range-checked: with
    // three keys, an index of 3 or -1 raises and returns null.
    if (curve != nullptr && (index < 0 || index >= curve->GetKeyCount()))
    {
        RaiseOutOfRangeException("%s", "");
        return nullptr;
    }
    return curve;
}

// Replaces every key with a copy of the array's elements and sorts them by time. The sort is
// stable, so keys at times 2, 0, 2 end up as 0 followed by the two at 2 in array order. A null
// array leaves the curve empty, and the cache is invalidated after the copy and again after the
// sort.
void ReplaceKeys(AnimationCurve& curve, MonoArray* keys)
{
    AnimationCurve::KeyframeContainer& container = curve.GetKeys();
    container.clear();
    const int count = keys != nullptr ? GetScriptingArrayLength(keys) : 0;
    for (int i = 0; i < count; ++i)
        container.push_back(*reinterpret_cast<Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), i)));
    curve.InvalidateCache();
    std::stable_sort(container.begin(), container.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    if (self == nullptr)
        return;
    // A null self allocates nothing; otherwise the new curve is stored in the first field and
    // stays empty when keys is null.
    AnimationCurve* curve = new AnimationCurve();
    SetFirstFieldPointer(self, curve);
    if (keys != nullptr)
        ReplaceKeys(*curve, keys);
}

// Runs on the collector's thread from the finalizer: frees this object's own curve and nothing else.
void AnimationCurve_Cleanup(MonoObject* self)
{
    if (self == nullptr)
        return;
    // Deletes the tracked curve, then clears the first field that Init filled.
    delete GetTrackedReferenceRecord<AnimationCurve>(self);
    SetFirstFieldPointer(self, nullptr);
}

void AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys)
{
    if (AnimationCurve* curve = Curve(self))
        ReplaceKeys(*curve, keys);
}

MonoArray* AnimationCurve_GetKeys(MonoObject* self)
{
    AnimationCurve* curve = Curve(self);
    if (curve == nullptr)
        return nullptr;
    MonoClass* keyframe = GetScriptingManager()->GetCommonClasses().keyframe;
    // Each call builds a new managed array of GetKeyCount keys and copies them in order, so
    // writing to the array does not change the curve.
    MonoArray* array = mono_array_new(mono_domain_get(), keyframe, uintptr_t(curve->GetKeyCount()));
    for (int i = 0; i < curve->GetKeyCount(); ++i)
        *reinterpret_cast<Keyframe*>(mono_array_addr_with_size(array, sizeof(Keyframe), i)) = curve->GetKey(i);
    return array;
}

Keyframe AnimationCurve_GetKey_Internal(MonoObject* self, int index)
{
    AnimationCurve* curve = CurveAtKey(self, index);
    // When CurveAtKey has raised, a default Keyframe is returned.
    return curve != nullptr ? curve->GetKey(index) : Keyframe();
}

int AnimationCurve_get_length(MonoObject* self)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

int AnimationCurve_INTERNAL_CALL_AddKey_Internal(MonoObject* self, Keyframe* key)
{
    AnimationCurve* curve = Curve(self);
    // Returns -1 when there is no curve or the key pointer is null; otherwise AddKey's result is
    // passed back.
    return curve != nullptr && key != nullptr ? curve->AddKey(*key) : -1;
}

int AnimationCurve_AddKey(MonoObject* self, float time, float value)
{
    AnimationCurve* curve = Curve(self);
    // AddKeyAndSmooth builds the key from the time and value alone.
    return curve != nullptr ? curve->AddKeyAndSmooth(time, value) : -1;
}

int AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, Keyframe* key)
{
    AnimationCurve* curve = CurveAtKey(self, index);
    // The index is range-checked before the key pointer is looked at; a bad index raises, while a
    // null key just returns -1.
    return curve != nullptr && key != nullptr ? curve->MoveKey(index, *key) : -1;
}

void AnimationCurve_RemoveKey(MonoObject* self, int index)
{
    if (AnimationCurve* curve = CurveAtKey(self, index))
    {
        // The cache is invalidated before RemoveKeys drops the one key in the range from index to
        // index + 1.
        curve->InvalidateCache();
        curve->RemoveKeys(index, index + 1);
    }
}

void AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight)
{
    if (AnimationCurve* curve = CurveAtKey(self, index))
        curve->SmoothTangents(index, weight);
}

float AnimationCurve_Evaluate(MonoObject* self, float time)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->Evaluate(time) : 0.0F;
}

int AnimationCurve_get_preWrapMode(MonoObject* self)
{
    AnimationCurve* curve = Curve(self);
    // Wrap modes pass through as plain ints in both directions, and read as 0 without a curve.
    return curve != nullptr ? curve->GetPreInfinity() : 0;
}

void AnimationCurve_set_preWrapMode(MonoObject* self, int mode)
{
    if (AnimationCurve* curve = Curve(self))
        curve->SetPreInfinity(mode);
}

int AnimationCurve_get_postWrapMode(MonoObject* self)
{
    AnimationCurve* curve = Curve(self);
    return curve != nullptr ? curve->GetPostInfinity() : 0;
}

void AnimationCurve_set_postWrapMode(MonoObject* self, int mode)
{
    if (AnimationCurve* curve = Curve(self))
        curve->SetPostInfinity(mode);
}
} // namespace

void RegisterAnimationCurveBindings()
{
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, Init);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, Cleanup);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, Evaluate);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, AddKey);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, INTERNAL_CALL_AddKey_Internal);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, INTERNAL_CALL_MoveKey);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, RemoveKey);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, get_length);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, SetKeys);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, GetKey_Internal);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, GetKeys);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, SmoothTangents);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, get_preWrapMode);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, set_preWrapMode);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, get_postWrapMode);
    VEZUD_BIND_INTERNAL_CALL(AnimationCurve, set_postWrapMode);
}
