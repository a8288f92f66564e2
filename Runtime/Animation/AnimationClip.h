#pragma once

#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/AnimationCurveRecords.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationState;
class CompressedAnimationCurve;

// The asset an animation plays: rotation, position and scale curves of transforms by path, float curves of
// component properties, and events in time order. Rotation curves may be stored compressed; whoever plays a
// clip only ever sees plain curves. The states playing a clip are in its user list and hear of every change.
class AnimationClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(AnimationClip, NamedObject, 74, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    template <class T> using AnimationVector = std::vector<T, STLAllocator<T, kMemAnimation>>;
    typedef AnimationVector<QuaternionCurve> QuaternionCurves;
    typedef AnimationVector<Vector3Curve> Vector3Curves;
    typedef AnimationVector<FloatCurve> FloatCurves;
    typedef AnimationVector<AnimationEvent> Events;
    typedef AnimationVector<CompressedAnimationCurve> CompressedCurves;
    typedef ListHead<AnimationState> UserList;
    // Told of every change (the clip) and of the clip's end (null) with the clip's users.
    typedef void (*ChangedHook)(AnimationClip* clip, UserList& users);

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;

    static void InitializeClass();
    static void SetChangedHook(ChangedHook hook);

    void OnAfterLoad(int mode) override;
    int GetMemoryFootprint() const override { return int(sizeof(AnimationClip)); }

    // (start, end) over every curve and event, cached until the next change; (0, 1) for an empty clip.
    std::pair<float, float> GetTimeRange();
    void NotifyChanged();
    // A copy goes before events of the same time.
    void InsertEvent(const AnimationEvent& event);
    // Cuts every curve to the frames (in either order) at the clip's rate; a curve left without a range goes.
    void CutToFrameRange(int firstFrame, int lastFrame, bool addLoopFrame);
    void CompressRotationCurves(CompressedCurves& out);
    void DecompressRotationCurves(const CompressedCurves& in);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    Events& GetEvents() { return m_Events; }
    const Events& GetEvents() const { return m_Events; }
    UserList& GetUsers() { return m_Users; }

private:
    UserList m_Users;
    float m_SampleRate = 60.0F;
    bool m_Compressed = false;
    int m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
    std::pair<float, float> m_CachedRange = {0.0F, 0.0F};
    AABB m_Bounds;
};
