/*
 * Keyframed curves of floats, 3D vectors and rotations: each segment between two keys is a cubic
 * Hermite curve built from the keys' values and slopes, and a component whose slope is infinite on
 * either side holds the left value instead (a rotation steps whole). Evaluation keeps two caches,
 * one that honours the pre- and post-infinity wrap modes and one that clamps, each holding the
 * polynomial of the last segment used and its index as the next search's start; every method that
 * edits keys or wrap modes resets them. Editing keeps keys sorted with unique times, smooths
 * tangents from neighbouring keys, and cuts a curve to a frame range with interpolated end keys
 * before a loop key can be added.
 */
#include "Runtime/Animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Cubic Hermite value at s in [0, 1]; m0 and m1 are slopes already multiplied by the segment
// length, so s = 0 gives p0 and s = 1 gives p1.
float HermiteInterpolate(float s, float p0, float m0, float m1, float p1)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0F * s3 - 3.0F * s2 + 1.0F) * p0 + (s3 - 2.0F * s2 + s) * m0 + (s3 - s2) * m1 +
           (3.0F * s2 - 2.0F * s3) * p1;
}

// Derivative with respect to s, not time; callers divide by the segment length to get a slope per
// second.
float HermiteDerivative(float s, float p0, float m0, float m1, float p1)
{
    const float s2 = s * s;
    return (6.0F * s2 - 6.0F * s) * p0 + (3.0F * s2 - 4.0F * s + 1.0F) * m0 + (3.0F * s2 - 2.0F * s) * m1 +
           (6.0F * s - 6.0F * s2) * p1;
}

// Any divisor whose magnitude is at most 0.00001 gives 0, so two keys at nearly the same time add
// no slope instead of an infinite one.
float SafeDivide(float a, float b)
{
    return std::fabs(b) > 0.00001F ? a / b : 0.0F;
}

// Bit c set: component c of the segment from l to r is stepped. A rotation steps as a whole.
template <class T> unsigned SteppedComponents(const KeyframeTpl<T>& l, const KeyframeTpl<T>& r)
{
    const float* out = CurveValue<T>::Ptr(l.outSlope);
    const float* in = CurveValue<T>::Ptr(r.inSlope);
    unsigned mask = 0;
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
        if (out[c] == kInfinity || in[c] == kInfinity)
            mask |= 1U << c;
    // A rotation with any stepped component steps in all four, so it is never mixed from held and
    // interpolated parts.
    if (std::is_same_v<T, Quaternionf> && mask != 0)
        mask = 0xF;
    return mask;
}

template <class T> struct KeyTimeLess
{
    bool operator()(const KeyframeTpl<T>& key, float time) const { return key.time < time; }
};

// Index of the first key at or after the time; keys must be sorted, and a time past every key
// gives the key count.
template <class T> int LowerBoundIndex(const typename AnimationCurveTpl<T>::KeyframeContainer& keys, float time)
{
    return int(std::lower_bound(keys.begin(), keys.end(), time, KeyTimeLess<T>()) - keys.begin());
}

// Rounds to the nearest frame: at 10 frames a second, 0.96 s gives 0.5 + 9.6 = 10.1, so frame 10.
int FrameOf(float time, float sampleRate)
{
    return FloorToIntCurve(0.5F + sampleRate * time);
}

// A key between l and r at time t, with the curve's slope there.
template <class T> KeyframeTpl<T> InterpolateKey(const KeyframeTpl<T>& l, const KeyframeTpl<T>& r, float t)
{
    const float dx = r.time - l.time;
    const float s = (t - l.time) / dx;
    KeyframeTpl<T> key;
    // Beyond the segment, with a small tolerance, the nearer end key is copied with flat slopes.
    if (s < -0.00001F || s > 1.00001F)
    {
        key = s < 0.0F ? l : r;
        key.time = t;
        key.inSlope = CurveValue<T>::Zero();
        key.outSlope = CurveValue<T>::Zero();
        return key;
    }
    key.time = t;
    const unsigned stepped = SteppedComponents(l, r);
    const float* lv = CurveValue<T>::Ptr(l.value);
    const float* rv = CurveValue<T>::Ptr(r.value);
    const float* lo = CurveValue<T>::Ptr(l.outSlope);
    const float* ri = CurveValue<T>::Ptr(r.inSlope);
    float* value = CurveValue<T>::Ptr(key.value);
    float* inSlope = CurveValue<T>::Ptr(key.inSlope);
    float* outSlope = CurveValue<T>::Ptr(key.outSlope);
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        const float m0 = dx * lo[c];
        const float m1 = dx * ri[c];
        // Below that span a fixed constant slope is used instead of dividing.
        float slope = dx > 1.7453293e-7F ? HermiteDerivative(s, lv[c], m0, m1, rv[c]) / dx : 5729578.0F;
        // An infinite slope on either side keeps the new key infinite on both sides, so the
        // segments on each side of it stay stepped.
        if (lo[c] == kInfinity || ri[c] == kInfinity)
            slope = kInfinity;
        inSlope[c] = slope;
        outSlope[c] = slope;
        value[c] = (stepped & (1U << c)) != 0 ? lv[c] : HermiteInterpolate(s, lv[c], m0, m1, rv[c]);
    }
    return key;
}
} // namespace

// Loop and PingPong have internal modes of their own; every other wrap mode clamps, so
// InternalToWrapMode gives those back as ClampForever.
int WrapModeToInternal(int wrapMode)
{
    switch (wrapMode)
    {
    case kWrapModeLoop:
        return kInternalRepeat;
    case kWrapModePingPong:
        return kInternalPingPong;
    default:
        return kInternalClamp;
    }
}

int InternalToWrapMode(int internalMode)
{
    switch (internalMode)
    {
    case kInternalRepeat:
        return kWrapModeLoop;
    case kInternalPingPong:
        return kWrapModePingPong;
    default:
        return kWrapModeClampForever;
    }
}

// Wraps t into [0, length) for positive lengths, also for negative t: t = -0.5, length 2 gives
// -0.5 - 2 * floor(-0.25) = 1.5.
float RepeatTime(float t, float length)
{
    return t - length * std::floor(t / length);
}

// Runs 0 to length and back over 2 * length: t = 3, length 2 gives RepeatTime 3, then 2 - |3 - 2|
// = 1.
float PingPongTime(float t, float length)
{
    return length - std::fabs(RepeatTime(t, 2.0F * length) - length);
}

int FloorToIntCurve(float value)
{
    // Non-negative values truncate; negative ones subtract just under 1 first, so -0.5 gives -1
    // and -2.0 stays -2.
    return value >= 0.0F ? int(value) : int(value - 0.99999994F);
}

// Both caches go back to index 0 and a start time of infinity; every method below that changes
// keys or wrap modes calls this.
template <class T> void AnimationCurveTpl<T>::InvalidateCache()
{
    m_EvaluationCache.index = 0;
    m_EvaluationCache.time = kInfinity;
    m_ClampCache.index = 0;
    m_ClampCache.time = kInfinity;
}

// A constant segment over [start, end]: the three higher coefficients are zero and the constant
// term is the value.
template <class T> void AnimationCurveTpl<T>::SetClampRecord(Cache& cache, float start, float end, const T& value) const
{
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = CurveValue<T>::Zero();
    cache.coeff[1] = CurveValue<T>::Zero();
    cache.coeff[2] = CurveValue<T>::Zero();
    cache.coeff[3] = value;
}

// Needs at least one key. Searches from the cached index, up to three keys forward or two back,
// then falls back to a binary search; the right index is capped at the last key, so a time at or
// past the end gives the same key twice.
template <class T> std::pair<int, int> AnimationCurveTpl<T>::FindSegment(const Cache& cache, float time) const
{
    const int n = int(m_Curve.size());
    const int i = std::min(std::max(cache.index, 0), n - 1);
    if (time > m_Curve[size_t(i)].time)
    {
        for (int k = i + 1; k <= i + 3 && k < n; ++k)
            if (time < m_Curve[size_t(k)].time)
                return std::make_pair(k - 1, k);
    }
    else
    {
        // The time is at or before the cached key, so look back for the nearest key at or before
        // it.
        for (int k = i; k >= i - 2 && k >= 0; --k)
            if (time >= m_Curve[size_t(k)].time)
                return std::make_pair(k, std::min(k + 1, n - 1));
    }
    const int u = int(std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; }) -
                      m_Curve.begin());
    return std::make_pair(std::max(u - 1, 0), std::min(u, n - 1));
}

template <class T>
void AnimationCurveTpl<T>::CalculateSegmentCache(Cache& cache, int left, int right, float offset) const
{
    const Keyframe& l = m_Curve[size_t(left)];
    const Keyframe& r = m_Curve[size_t(right)];
    cache.index = left;
    cache.time = l.time + offset;
    cache.timeEnd = r.time + offset;
    float dx = r.time - l.time;
    // Keys nearly at the same time would divide by zero, so the length is held at 0.0001 or more.
    if (dx < 0.0001F)
        dx = 0.0001F;
    const float dx2 = dx * dx;
    const float dx3 = dx2 * dx;
    const float* lv = CurveValue<T>::Ptr(l.value);
    const float* rv = CurveValue<T>::Ptr(r.value);
    const float* lo = CurveValue<T>::Ptr(l.outSlope);
    const float* ri = CurveValue<T>::Ptr(r.inSlope);
    float* a = CurveValue<T>::Ptr(cache.coeff[0]);
    float* b = CurveValue<T>::Ptr(cache.coeff[1]);
    float* c = CurveValue<T>::Ptr(cache.coeff[2]);
    float* d = CurveValue<T>::Ptr(cache.coeff[3]);
    const unsigned stepped = SteppedComponents(l, r);
    for (int k = 0; k < CurveValue<T>::kCount; ++k)
    {
        if ((stepped & (1U << k)) != 0)
        {
            a[k] = b[k] = c[k] = 0.0F;
            d[k] = lv[k];
            continue;
        }
        const float dy = rv[k] - lv[k];
        const float m1 = lo[k];
        const float m2 = ri[k];
        a[k] = (dx * m1 + dx * m2 - 2.0F * dy) / dx3;
        b[k] = (3.0F * dy - 2.0F * dx * m1 - dx * m2) / dx2;
        c[k] = m1;
        d[k] = lv[k];
    }
}

// Evaluates and leaves the used segment in the evaluation cache. No keys gives zero, one key its
// value; a time at or past the last key, or before the first, follows that side's wrap mode.
template <class T> T AnimationCurveTpl<T>::EvaluateUncached(float time) const
{
    Cache& cache = m_EvaluationCache;
    const int n = int(m_Curve.size());
    if (n == 0)
        return CurveValue<T>::Zero();
    if (n == 1)
        return m_Curve[0].value;
    const float first = m_Curve[0].time;
    const float last = m_Curve[size_t(n - 1)].time;
    int mode;
    if (time >= last)
    {
        mode = m_PostInfinity;
        if (mode == kInternalClamp)
        {
            SetClampRecord(cache, last, kInfinity, m_Curve[size_t(n - 1)].value);
            return cache.coeff[3];
        }
    }
    else if (time < first)
    {
        mode = m_PreInfinity;
        if (mode == kInternalClamp)
        {
            // The window reaches from well before the query time up to the first key, so nearby
            // earlier times reuse the same constant.
            SetClampRecord(cache, time - 1000.0F, first, m_Curve[0].value);
            return cache.coeff[3];
        }
    }
    else
    {
        const std::pair<int, int> segment = FindSegment(cache, time);
        CalculateSegmentCache(cache, segment.first, segment.second, 0.0F);
        return EvaluateCache(cache, time);
    }
    // Repeat maps the time into the key range but caches the segment shifted by time - wrapped, so
    // the window lies at the unwrapped time.
    if (mode == kInternalRepeat)
    {
        const float wrapped = first + RepeatTime(time - first, last - first);
        const std::pair<int, int> segment = FindSegment(cache, wrapped);
        CalculateSegmentCache(cache, segment.first, segment.second, time - wrapped);
        return EvaluateCache(cache, time);
    }
    // PingPong is not cached, because a mirrored segment cannot be stored as one shifted window.
    return EvaluateWithoutCache(time);
}

// Same as EvaluateUncached but clamps at both ends whatever the wrap modes say, using its own
// cache; here only a time past the last key clamps, the last key's own time goes through the
// segment search.
template <class T> T AnimationCurveTpl<T>::EvaluateClampUncached(float time) const
{
    Cache& cache = m_ClampCache;
    const int n = int(m_Curve.size());
    if (n == 0)
        return CurveValue<T>::Zero();
    const float first = m_Curve[0].time;
    const float last = m_Curve[size_t(n - 1)].time;
    if (time > last)
    {
        SetClampRecord(cache, last, kInfinity, m_Curve[size_t(n - 1)].value);
        return cache.coeff[3];
    }
    if (time < first)
    {
        SetClampRecord(cache, time - 1000.0F, first, m_Curve[0].value);
        return cache.coeff[3];
    }
    const std::pair<int, int> segment = FindSegment(cache, time);
    CalculateSegmentCache(cache, segment.first, segment.second, 0.0F);
    return EvaluateCache(cache, time);
}

// Needs at least one key. Times inside the range pass through; outside, Repeat and PingPong wrap
// by the key span and anything else snaps to the nearer end key.
template <class T> float AnimationCurveTpl<T>::WrapTime(float time) const
{
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int mode;
    if (time < first)
        mode = m_PreInfinity;
    else if (time > last)
        mode = m_PostInfinity;
    else
        return time;
    if (mode == kInternalRepeat)
        return first + RepeatTime(time - first, last - first);
    if (mode == kInternalPingPong)
        return first + PingPongTime(time - first, last - first);
    return time < first ? first : last;
}

// Evaluates with the wrap applied but writes no cache; it only reads the evaluation cache's index
// to start the segment search.
template <class T> T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    const int n = int(m_Curve.size());
    if (n == 0)
        return CurveValue<T>::Zero();
    if (n == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(time);
    const std::pair<int, int> segment = FindSegment(m_EvaluationCache, wrapped);
    const Keyframe& l = m_Curve[size_t(segment.first)];
    const Keyframe& r = m_Curve[size_t(segment.second)];
    const float dx = r.time - l.time;
    const unsigned stepped = SteppedComponents(l, r);
    T result;
    float* out = CurveValue<T>::Ptr(result);
    const float* lv = CurveValue<T>::Ptr(l.value);
    const float* rv = CurveValue<T>::Ptr(r.value);
    const float* lo = CurveValue<T>::Ptr(l.outSlope);
    const float* ri = CurveValue<T>::Ptr(r.inSlope);
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        float s = 0.0F;
        float m0 = 0.0F;
        float m1 = 0.0F;
        // Two keys at the same time leave s and both slopes at 0, so the left value is returned.
        if (dx != 0.0F)
        {
            s = (wrapped - l.time) / dx;
            m0 = dx * lo[c];
            m1 = dx * ri[c];
        }
        out[c] = (stepped & (1U << c)) != 0 ? lv[c] : HermiteInterpolate(s, lv[c], m0, m1, rv[c]);
    }
    return result;
}

template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // An empty curve's range is inverted, so taking the least start and greatest end across
    // several curves skips it.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// Inserts in time order and returns the new index; a key whose time equals an existing key's is
// rejected with -1 and the curve stays as it was.
template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const int index = LowerBoundIndex<T>(m_Curve, key.time);
    if (index < int(m_Curve.size()) && m_Curve[size_t(index)].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

// Removes the half-open range [first, last) after clamping it to the keys; an empty or inverted
// range removes nothing.
template <class T> void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    first = std::max(first, 0);
    last = std::min(last, int(m_Curve.size()));
    if (first < last)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

// Left index of the segment strictly inside the key range, or -1 at or beyond either end: with
// keys at 0, 1 and 2, time 1.5 gives 1 and time 1.0 gives 0.
template <class T> int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int n = int(m_Curve.size());
    if (n == 0 || time <= m_Curve.front().time || time >= m_Curve.back().time)
        return -1;
    const int j = LowerBoundIndex<T>(m_Curve, time);
    return std::max(0, std::min(j - 1, n - 2));
}

// Removes the key and adds it again at its new time; if that time is within 0.00001 of a key near
// it, the old time is kept instead. Returns the new index, or -1 for a bad index or an exactly
// repeated time.
template <class T> int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= int(m_Curve.size()))
        return -1;
    const float oldTime = m_Curve[size_t(index)].time;
    RemoveKeys(index, index + 1);
    Keyframe moved = key;
    const int n = int(m_Curve.size());
    const int b = FindIndex(moved.time);
    if (b >= 0)
    {
        // The keys around the found segment and the last key; -1 entries are skipped.
        int neighbours[4] = {b > 0 ? b - 1 : -1, b, b + 1 < n ? b + 1 : -1, n - 1};
        for (int k : neighbours)
        {
            if (k < 0)
                continue;
            k = std::min(k, n - 1);
            if (std::fabs(moved.time - m_Curve[size_t(k)].time) < 0.00001F)
            {
                moved.time = oldTime;
                break;
            }
        }
    }
    return AddKey(moved);
}

// Ends take the slope of their one segment; an inner key blends the slopes of the segments on
// either side, weighted by bias. With keys (0, 0), (1, 1), (3, 5) and bias 0, key 1 gets (1 + 2) /
// 2 = 1.5.
template <class T> void AnimationCurveTpl<T>::SmoothTangents(int index, float bias)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    T slope;
    float* out = CurveValue<T>::Ptr(slope);
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        auto y = [&](int k) { return CurveValue<T>::Ptr(m_Curve[size_t(k)].value)[c]; };
        auto t = [&](int k) { return m_Curve[size_t(k)].time; };
        if (index == 0)
            out[c] = (y(1) - y(0)) / (t(1) - t(0));
        else if (index == n - 1)
            out[c] = (y(n - 1) - y(n - 2)) / (t(n - 1) - t(n - 2));
        else
        {
            const int i = index;
            out[c] = SafeDivide(y(i) - y(i - 1), t(i) - t(i - 1)) * (1.0F + bias) / 2.0F +
                     SafeDivide(y(i + 1) - y(i), t(i + 1) - t(i)) * (1.0F - bias) / 2.0F;
        }
    }
    m_Curve[size_t(index)].inSlope = slope;
    m_Curve[size_t(index)].outSlope = slope;
    InvalidateCache();
}

// Treats the first and last keys as one point: the key before the first is n - 2 and the key after
// the last is 1, skipping the other end's copy.
template <class T> void AnimationCurveTpl<T>::SmoothTangentsLooped(int index, float bias)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    const int prev = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    const Keyframe& kp = m_Curve[size_t(prev)];
    const Keyframe& ki = m_Curve[size_t(index)];
    const Keyframe& kn = m_Curve[size_t(next)];
    T slope;
    float* out = CurveValue<T>::Ptr(slope);
    const float* yp = CurveValue<T>::Ptr(kp.value);
    const float* yi = CurveValue<T>::Ptr(ki.value);
    const float* yn = CurveValue<T>::Ptr(kn.value);
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
        out[c] = SafeDivide(yi[c] - yp[c], ki.time - kp.time) * (1.0F + bias) / 2.0F +
                 SafeDivide(yn[c] - yi[c], kn.time - ki.time) * (1.0F - bias) / 2.0F;
    m_Curve[size_t(index)].inSlope = slope;
    m_Curve[size_t(index)].outSlope = slope;
    InvalidateCache();
}

// A repeated time returns -1 and touches no tangents; otherwise the new key and each neighbour it
// has are smoothed with bias 0.
template <class T> int AnimationCurveTpl<T>::AddKeyAndSmooth(float time, const T& value)
{
    const int index = AddKey(Keyframe(time, value));
    if (index == -1)
        return -1;
    if (index > 0)
        SmoothTangents(index - 1, 0.0F);
    SmoothTangents(index, 0.0F);
    if (index + 1 < int(m_Curve.size()))
        SmoothTangents(index + 1, 0.0F);
    return index;
}

// Needs two or more keys. Adds a key at frameCount / sampleRate with the first key's value, so 11
// frames at 10 frames a second gives 1.1 s, then smooths both ends as one looped point; a key
// already at that time stays and only the smoothing runs.
template <class T> void AnimationCurveTpl<T>::AddLoopKey(int frameCount, float sampleRate)
{
    if (m_Curve.size() < 2)
        return;
    Keyframe key(float(frameCount) / sampleRate, m_Curve.front().value);
    key.inSlope = m_Curve.front().outSlope;
    key.outSlope = m_Curve.front().outSlope;
    AddKey(key);
    SmoothTangentsLooped(0, 0.0F);
    SmoothTangentsLooped(int(m_Curve.size()) - 1, 0.0F);
}

// Starts at the first key at or after the frame's time and checks it by its rounded frame; failing
// that, the key before it, since rounding can put an earlier key in the same frame: at rate 10, a
// key at 0.96 s counts for frame 10. Returns -1 if neither is at or after the frame.
template <class T> int AnimationCurveTpl<T>::FindFirstKeyAtOrAfterFrame(int frame, float sampleRate) const
{
    const int n = int(m_Curve.size());
    const int j = LowerBoundIndex<T>(m_Curve, float(frame) / sampleRate);
    if (j >= n)
        return FrameOf(m_Curve.back().time, sampleRate) >= frame ? n - 1 : -1;
    if (FrameOf(m_Curve[size_t(j)].time, sampleRate) >= frame)
        return j;
    const int before = std::max(j - 1, 0);
    return FrameOf(m_Curve[size_t(before)].time, sampleRate) >= frame ? before : -1;
}

// Mirror of the search above for the last key whose rounded frame is at or before the frame.
template <class T> int AnimationCurveTpl<T>::FindLastKeyAtOrBeforeFrame(int frame, float sampleRate) const
{
    const int n = int(m_Curve.size());
    const int j = LowerBoundIndex<T>(m_Curve, float(frame) / sampleRate);
    if (j >= n)
        return FrameOf(m_Curve.back().time, sampleRate) <= frame ? n - 1 : -1;
    if (FrameOf(m_Curve[size_t(j)].time, sampleRate) <= frame)
        return j;
    const int before = std::max(j - 1, 0);
    return FrameOf(m_Curve[size_t(before)].time, sampleRate) <= frame ? before : -1;
}

template <class T> typename AnimationCurveTpl<T>::Keyframe AnimationCurveTpl<T>::MakeKeyAtTime(float time) const
{
    // Used for times inside the key range; one outside takes the nearest segment, whose end key it copies.
    int index = FindIndex(time);
    if (index < 0)
        index = time <= m_Curve.front().time ? 0 : int(m_Curve.size()) - 2;
    return InterpolateKey(m_Curve[size_t(index)], m_Curve[size_t(index + 1)], time);
}

// Needs two or more keys. Returns false and clears the curve when it has fewer keys or the range
// collapses. Rate 10, keys at 0 and 3 s, frames 10 to 20: l = 1 (frame 30) and m = 0, neither on
// an end frame, so keys are interpolated at 1 s and 2 s, then shifted to 0 and 1 s.
template <class T> bool AnimationCurveTpl<T>::CutToFrameRange(int startFrame, int endFrame, float sampleRate)
{
    const int n = int(m_Curve.size());
    if (n <= 1)
    {
        m_Curve.clear();
        InvalidateCache();
        return false;
    }
    const int firstFrame = FrameOf(m_Curve.front().time, sampleRate);
    const int lastFrame = FrameOf(m_Curve.back().time, sampleRate);
    // Both ends are clamped into the curve's own frames, so a range wholly outside it collapses
    // onto one frame.
    const int s = startFrame < firstFrame ? firstFrame : std::min(lastFrame, startFrame);
    const int e = endFrame < firstFrame ? firstFrame : std::min(lastFrame, endFrame);
    if (s == e)
    {
        m_Curve.clear();
        InvalidateCache();
        return false;
    }
    int l = FindFirstKeyAtOrAfterFrame(s, sampleRate);
    int m = FindLastKeyAtOrBeforeFrame(e, sampleRate);
    KeyframeContainer keys;
    keys.reserve(size_t(std::max(m - l, 0) + 3));
    // A search that found nothing (rounding at a frame's edge) is answered by an interpolated key.
    if (l >= 0 && (l == 0 || FrameOf(m_Curve[size_t(l)].time, sampleRate) == s))
        keys.push_back(m_Curve[size_t(l)]);
    else
        keys.push_back(MakeKeyAtTime(float(s) / sampleRate));
    // Keys strictly between the two end keys are copied unchanged.
    if (l != -1 && m != -1 && l < m)
        for (int k = l + 1; k < m; ++k)
            keys.push_back(m_Curve[size_t(k)]);
    if (m >= 0 && FrameOf(m_Curve[size_t(m)].time, sampleRate) == e)
        keys.push_back(m_Curve[size_t(m)]);
    else
        keys.push_back(MakeKeyAtTime(float(e) / sampleRate));
    // The shift uses the requested start, not the clamped one: a curve beginning at frame 5 cut
    // from frame 0 at rate 10 keeps its first key at 0.5 s.
    const float shift = float(startFrame) / sampleRate;
    for (Keyframe& key : keys)
        key.time -= shift;
    m_Curve.swap(keys);
    InvalidateCache();
    return true;
}

// Takes a public wrap mode and stores its internal mode; the Internal setters below store the mode
// as given.
template <class T> void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPreInfinityInternal(int mode)
{
    m_PreInfinity = mode;
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPostInfinityInternal(int mode)
{
    m_PostInfinity = mode;
    InvalidateCache();
}

// q and -q are the same rotation; flipping the last key onto the side of the one before keeps
// interpolation between them the short way, and the last key's tangents are then smoothed again as
// a looped point.
void MatchLoopKeyRotationSign(AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n <= 1)
        return;
    Quaternionf& last = curve.GetKeys()[size_t(n - 1)].value;
    const Quaternionf& before = curve.GetKey(n - 2).value;
    if (last.x * before.x + last.y * before.y + last.z * before.z + last.w * before.w < 0.0F)
        last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
    curve.SmoothTangentsLooped(n - 1, 0.0F);
}

// The member templates are defined in this file, so these three value types are the ones it
// provides.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
