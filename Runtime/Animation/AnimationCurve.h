#pragma once

#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

// Wrap modes as scripts number them (clips and states use them too).
enum WrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

// A curve's own wrap numbering, stored in its data.
enum InternalWrapMode
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2,
};

int WrapModeToInternal(int wrapMode);
int InternalToWrapMode(int internalMode);

// Components of a curve value, seen as floats.
template <class T> struct CurveValue;
template <> struct CurveValue<float>
{
    static constexpr int kCount = 1;
    static float* Ptr(float& v) { return &v; }
    static const float* Ptr(const float& v) { return &v; }
    static float Zero() { return 0.0F; }
};
template <> struct CurveValue<Vector3f>
{
    static constexpr int kCount = 3;
    static float* Ptr(Vector3f& v) { return v.GetPtr(); }
    static const float* Ptr(const Vector3f& v) { return v.GetPtr(); }
    static Vector3f Zero() { return Vector3f(0.0F, 0.0F, 0.0F); }
};
template <> struct CurveValue<Quaternionf>
{
    static constexpr int kCount = 4;
    static float* Ptr(Quaternionf& v) { return v.GetPtr(); }
    static const float* Ptr(const Quaternionf& v) { return v.GetPtr(); }
    static Quaternionf Zero() { return Quaternionf(0.0F, 0.0F, 0.0F, 0.0F); }
};

template <class T> struct KeyframeTpl
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Keyframe)

    float time = 0.0F;
    T value = CurveValue<T>::Zero();
    T inSlope = CurveValue<T>::Zero();
    T outSlope = CurveValue<T>::Zero();

    KeyframeTpl() = default;
    KeyframeTpl(float t, const T& v)
        : time(t)
        , value(v)
    {
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// A time-sorted array of Hermite keys, extended before and after by a wrap mode, evaluated through a cache
// of the current segment's cubic. Evaluate follows the wrap modes; EvaluateClamp clamps at both ends and
// keeps a cache of its own, so clamped sampling and wrapped evaluation do not evict each other.
// One curve is evaluated by one thread at a time (evaluation writes the caches).
template <class T> class AnimationCurveTpl
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(AnimationCurve)

    typedef KeyframeTpl<T> Keyframe;
    typedef std::vector<Keyframe, STLAllocator<Keyframe, kMemAnimation>> KeyframeContainer;

    struct Cache
    {
        int index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0F;
        T coeff[4] = {CurveValue<T>::Zero(), CurveValue<T>::Zero(), CurveValue<T>::Zero(), CurveValue<T>::Zero()};
    };

    AnimationCurveTpl() { InvalidateCache(); }

    // A hit of the cached segment is answered inline; everything else finds and caches the segment.
    T Evaluate(float time) const
    {
        const Cache& cache = m_EvaluationCache;
        if (time >= cache.time && time < cache.timeEnd)
            return EvaluateCache(cache, time);
        return EvaluateUncached(time);
    }
    // The curve should have a key; an empty one gives zero. A hit of the cached segment is answered inline.
    T EvaluateClamp(float time) const
    {
        const Cache& cache = m_ClampCache;
        if (time >= cache.time && time < cache.timeEnd)
            return EvaluateCache(cache, time);
        return EvaluateClampUncached(time);
    }
    // Wraps the time into the key range by the wrap modes (two keys or more).
    float WrapTime(float time) const;
    T EvaluateWithoutCache(float time) const;

    // (first key time, last key time); (+inf, -inf) for no keys.
    std::pair<float, float> GetRange() const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    Keyframe& GetKey(int index) { return m_Curve[size_t(index)]; }
    // Direct access; a writer calls InvalidateCache afterwards.
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    // Inserts in time order; -1 (and nothing inserted) when a key has exactly that time.
    int AddKey(const Keyframe& key);
    // Erases the keys [first, last).
    void RemoveKeys(int first, int last);
    // Replaces a key; -1 when the moved key landed on an existing key's time (it is then gone).
    int MoveKey(int index, const Keyframe& key);
    int AddKeyAndSmooth(float time, const T& value);
    void SmoothTangents(int index, float bias);
    // For a curve whose last key closes a loop.
    void SmoothTangentsLooped(int index, float bias);
    // Appends the closing key of a loop of the frame count at the rate.
    void AddLoopKey(int frameCount, float sampleRate);
    // Crops to the frame range and moves it to time 0; false (and no keys) when no range is left.
    bool CutToFrameRange(int startFrame, int endFrame, float sampleRate);
    // Index of the segment holding the time, strictly inside the key range; else -1.
    int FindIndex(float time) const;

    // Public wrap-mode numbers; setting invalidates the caches.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const { return InternalToWrapMode(m_PreInfinity); }
    int GetPostInfinity() const { return InternalToWrapMode(m_PostInfinity); }
    // The stored internal modes, unconverted.
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode);
    void SetPostInfinityInternal(int mode);

    void InvalidateCache();
    const Cache& GetEvaluationCache() const { return m_EvaluationCache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    std::pair<int, int> FindSegment(const Cache& cache, float time) const;
    void CalculateSegmentCache(Cache& cache, int left, int right, float offset) const;
    void SetClampRecord(Cache& cache, float start, float end, const T& value) const;
    T EvaluateUncached(float time) const;
    T EvaluateClampUncached(float time) const;
    static T EvaluateCache(const Cache& cache, float time)
    {
        const float u = time - cache.time;
        T result;
        float* out = CurveValue<T>::Ptr(result);
        const float* a = CurveValue<T>::Ptr(cache.coeff[0]);
        const float* b = CurveValue<T>::Ptr(cache.coeff[1]);
        const float* c = CurveValue<T>::Ptr(cache.coeff[2]);
        const float* d = CurveValue<T>::Ptr(cache.coeff[3]);
        for (int i = 0; i < CurveValue<T>::kCount; ++i)
            out[i] = ((a[i] * u + b[i]) * u + c[i]) * u + d[i];
        return result;
    }
    int FindFirstKeyAtOrAfterFrame(int frame, float sampleRate) const;
    int FindLastKeyAtOrBeforeFrame(int frame, float sampleRate) const;
    Keyframe MakeKeyAtTime(float time) const;

    mutable Cache m_EvaluationCache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity = kInternalClamp;
    int m_PostInfinity = kInternalClamp;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;
typedef KeyframeTpl<float> Keyframe;

// Keeps the closing rotation key of a loop in the hemisphere of the one before it.
void MatchLoopKeyRotationSign(AnimationCurveTpl<Quaternionf>& curve);

// Helpers the curves and the animation states share.
float RepeatTime(float t, float length);
float PingPongTime(float t, float length);
// Truncates toward zero; a negative value first loses 0.99999994.
int FloorToIntCurve(float value);

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
