/*
 * Poses a game object's hierarchy from a clip at one time, without an animation component. The
 * time is wrapped once. Rotation, position and scale records are each bound to a Transform field
 * of the node their path finds under the root, and written through a lambda for that value type.
 * Float records are bound by their own class, attribute and script, then written as float or bool
 * values or as material values on a renderer. Bindings are made anew on each call and are not
 * kept.
 */
#include "Runtime/Animation/SampleAnimation.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Renderer.h"

namespace
{
// Class ID put in every key built for the three Transform curve lists.
constexpr int kTransformClassID = 4;

// Shared loop for the three Transform curve lists; Write stores the evaluated value into the bound
// field, so each list's value type, quaternion or vector, stays with its own lambda.
template <class Record, class Write>
void SampleTransformCurves(Transform& root, Record& records, const char* attribute, float time, Write write)
{
    for (auto& record : records)
    {
        // A curve of fewer than two keys is skipped, so a single-key record leaves its field as it
        // is.
        if (record.curve.GetKeyCount() < 2)
            continue;
        const CurveKey key{record.path, kTransformClassID, attribute, 0, 0, -1};
        BoundCurve bound;
        // A record whose path or attribute finds no target under the root is skipped without a
        // message.
        if (!BindCurveKey(key, root, bound))
            continue;
        write(bound, record.curve.EvaluateClamp(time));
        // Lets the changed object react to the new values as it does after a load.
        bound.targetObject->OnAfterLoad(0);
    }
}
} // namespace

void SampleAnimation(Vezud::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    Transform* root = gameObject.QueryComponent<Transform>();
    if (root == nullptr)
        return;
    // Wrapped once here, so every record is sampled at the same time within the clip's range.
    const float t = WrapTime(time, clip.GetTimeRange(), wrapMode);
    SampleTransformCurves(*root, clip.GetRotationCurves(), "m_LocalRotation", t,
                          [](const BoundCurve& bound, const Quaternionf& value)
                          { *static_cast<Quaternionf*>(bound.target) = QuaternionNormalizeSafe(value); });
    SampleTransformCurves(*root, clip.GetPositionCurves(), "m_LocalPosition", t,
                          [](const BoundCurve& bound, const Vector3f& value)
                          { *static_cast<Vector3f*>(bound.target) = value; });
    SampleTransformCurves(*root, clip.GetScaleCurves(), "m_LocalScale", t,
                          [](const BoundCurve& bound, const Vector3f& value)
                          {
                              *static_cast<Vector3f*>(bound.target) = value;
                              // Scale writes also refresh the transform's cached scale kind, which
                              // depends on the new scale.
                              static_cast<Transform*>(bound.targetObject)->RecalculateLocalScaleKind();
                          });
    for (FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        const CurveKey key{record.path, record.classID, record.attribute, record.script.GetInstanceID(), 0, -1};
        BoundCurve bound;
        if (!BindCurveKey(key, *root, bound))
            continue;
        // Float and bool bindings are written directly; any other kind goes to a renderer's
        // material, and its target pointer carries an integer rather than an address.
        const int kind = bound.Kind();
        if (kind == kBoundFloat || kind == kBoundBool)
        {
            WriteBoundValue(bound, record.curve.EvaluateClamp(t));
            bound.targetObject->OnAfterLoad(0);
        }
        else
            WriteMaterialValue(bound, *static_cast<Renderer*>(bound.targetObject),
                               int(reinterpret_cast<intptr_t>(bound.target)), record.curve.EvaluateClamp(t));
    }
}

void SampleAnimation(Vezud::GameObject& gameObject, Object& clip, float time)
{
    if (AnimationClip* animationClip = dynamic_cast<AnimationClip*>(&clip))
        SampleAnimation(gameObject, *animationClip, time, animationClip->GetWrapMode());
}
