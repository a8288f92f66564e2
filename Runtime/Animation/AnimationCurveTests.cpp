/*
 * Exercises the animation curve through its public calls: evaluation in each wrap mode and the two
 * segment caches, key editing and smoothing, cropping and loop keys, and binary and type-tree
 * serialization. The helpers build curves from key lists and round-trip a value through a byte
 * buffer, so each test states its inputs and expected numbers directly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Keys go through AddKey, so their list order does not matter and a second key with an existing
// time is silently dropped.
AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    return curve;
}

template <class T> SerializeBuffer Write(T& value)
{
    SerializeBuffer buffer;
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetWriter(sink);
    transfer.Transfer(value, "value");
    transfer.CompleteWriting();
    return buffer;
}

// Succeeds only when the reader reports no error and stopped exactly at the buffer's end, so
// reading too few or too many bytes fails.
template <class T> bool Read(T& value, const SerializeBuffer& buffer)
{
    MemoryCacheReader source(buffer.data(), buffer.size());
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, buffer.size());
    transfer.Transfer(value, "value");
    size_t end = transfer.GetCachedReader().EndReading();
    return !transfer.GetCachedReader().HasError() && end == buffer.size();
}
} // namespace

// A default curve stores the internal clamp mode, which reads back as public 8. A single key's
// slopes do not show: every time, before, on or after it, gives its value 7.
TEST(AnimationCurve, EmptyAndOneKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3.0F), 0.0F);
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(empty.GetPreInfinity(), kWrapModeClampForever);

    AnimationCurve one = Curve({Key(1.0F, 7.0F, 3.0F, 3.0F)});
    for (float t : {-100.0F, 0.0F, 1.0F, 1.5F, 1000.0F})
    {
        EXPECT_EQ(one.Evaluate(t), 7.0F) << t;
        EXPECT_EQ(one.EvaluateClamp(t), 7.0F) << t;
    }
}

// Each case builds a fresh y = t curve on [0, 1], so the value equals the wrapped time. Ping-pong
// 1.5 mirrors to 0.5; loop 1.0 is outside the half-open range and repeats to 0; loop 3.5 repeats
// to 0.5; ping-pong 2.75 is in cycle 2, forward, so 0.75; clamp 7 holds the last value 1.
TEST(AnimationCurve, WrapModesOfALinearCurve)
{
    struct Case
    {
        int post;
        float time;
        float expected;
    } cases[] = {
        {kWrapModeClampForever, 0.25F, 0.25F}, {kWrapModePingPong, 1.5F, 0.5F}, {kWrapModeLoop, 1.0F, 0.0F},
        {kWrapModeLoop, 1.25F, 0.25F},         {kWrapModeLoop, 3.5F, 0.5F},     {kWrapModeClampForever, 7.0F, 1.0F},
        {kWrapModePingPong, 2.75F, 0.75F},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Curve({Key(0.0F, 0.0F, 1.0F, 1.0F), Key(1.0F, 1.0F, 1.0F, 1.0F)});
        curve.SetPostInfinity(c.post);
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5F) << c.post << " at " << c.time;
        EXPECT_EQ(curve.GetPostInfinity(), c.post == kWrapModeClampForever ? 8 : c.post);
    }
    // Repeat caches the segment of the current repetition: the next time of it hits.
    AnimationCurve curve = Curve({Key(0.0F, 0.0F, 1.0F, 1.0F), Key(1.0F, 1.0F, 1.0F, 1.0F)});
    curve.SetPostInfinity(kWrapModeLoop);
    curve.Evaluate(1.0F);
    EXPECT_EQ(curve.GetEvaluationCache().time, 1.0F);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 2.0F);
    EXPECT_NEAR(curve.Evaluate(1.25F), 0.25F, 1e-6F);
}

TEST(AnimationCurve, WrapModeNumbering)
{
    // Public Default, Once and ClampForever collapse to internal clamp (2), and the unlisted 3
    // does too. Going back, clamp and the unknown 9 both read as ClampForever (8), so public 0 and
    // 1 do not come back.
    const int publicModes[] = {0, 1, 2, 4, 8, 3};
    const int internalModes[] = {2, 2, 1, 0, 2, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(WrapModeToInternal(publicModes[i]), internalModes[i]) << publicModes[i];
    EXPECT_EQ(InternalToWrapMode(0), 4);
    EXPECT_EQ(InternalToWrapMode(1), 2);
    EXPECT_EQ(InternalToWrapMode(2), 8);
    EXPECT_EQ(InternalToWrapMode(9), 8);
}

TEST(AnimationCurve, PreClampCachesAThousandSecondsBeforeTheFirstKey)
{
    // With the default pre-clamp, evaluating 1 (before the first key at 2) returns the first value
    // 5 and caches that constant from -999 up to 2.
    AnimationCurve curve = Curve({Key(2.0F, 5.0F, 0.0F, 0.0F), Key(3.0F, 6.0F, 0.0F, 0.0F)});
    EXPECT_EQ(curve.Evaluate(1.0F), 5.0F);
    EXPECT_EQ(curve.GetEvaluationCache().time, 1.0F - 1000.0F);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 2.0F);
    // A hit does not touch the keys: edit them behind the cache's back to show it.
    curve.GetKeys()[0].value = 9.0F;
    // -500 lies in [-999, 2), so the stale 5 comes back; -1500 misses, re-reads the keys and
    // caches 9.
    EXPECT_EQ(curve.Evaluate(-500.0F), 5.0F);
    EXPECT_EQ(curve.Evaluate(-1500.0F), 9.0F);
    curve.InvalidateCache();
    EXPECT_EQ(curve.Evaluate(-500.0F), 9.0F);
}

TEST(AnimationCurve, CloseKeysUseAWiderStepOnlyInTheCache)
{
    AnimationCurve curve = Curve({Key(0.0F, 0.0F, 0.0F, 0.0F), Key(0.00005F, 1.0F, 0.0F, 0.0F)});
    // Cubic over dx 0.0001, half way along the real segment: 3/16 - 1/32.
    EXPECT_NEAR(curve.Evaluate(0.000025F), 0.15625F, 1e-3F);
    // Ping-pong outside the range takes the uncached path with the true dx: the midpoint is 0.5.
    curve.SetPostInfinity(kWrapModePingPong);
    // The range is [0, 0.00005]; 0.000075 is in cycle 1, backward, and mirrors to 0.000025.
    EXPECT_NEAR(curve.Evaluate(0.000075F), 0.5F, 2e-2F);
}

TEST(AnimationCurve, SteppedSegmentsHoldTheLeftValue)
{
    // Key 0's +infinity outSlope makes [0, 1] a step; key 2's -infinity inSlope leaves [1, 2] a
    // smooth curve.
    AnimationCurve curve =
        Curve({Key(0.0F, 1.0F, 0.0F, kInf), Key(1.0F, 2.0F, 0.0F, 0.0F), Key(2.0F, 3.0F, -kInf, 0.0F)});
    EXPECT_EQ(curve.Evaluate(0.5F), 1.0F);
    EXPECT_EQ(curve.Evaluate(0.99F), 1.0F);
    // Only +infinity steps.
    EXPECT_NE(curve.Evaluate(1.5F), 2.0F);
    curve.SetPostInfinity(kWrapModePingPong);
    EXPECT_EQ(curve.Evaluate(3.5F), 1.0F); // mirrored to 0.5, uncached

    AnimationCurveVec3 vectors;
    KeyframeTpl<Vector3f> a(0.0F, Vector3f(0, 0, 0));
    a.outSlope = Vector3f(kInf, 0, 0);
    vectors.AddKey(a);
    vectors.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(1, 1, 1)));
    // Vectors step per component: only x has the infinite slope and holds 0, while y follows the
    // flat-ended cubic to 0.5.
    const Vector3f v = vectors.EvaluateClamp(0.5F);
    EXPECT_EQ(v.x, 0.0F);
    EXPECT_NEAR(v.y, 0.5F, 1e-6F);

    AnimationCurveQuat rotations;
    KeyframeTpl<Quaternionf> q(0.0F, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> r(1.0F, Quaternionf(0, 1, 0, 0));
    r.inSlope = Quaternionf(0, 0, kInf, 0);
    rotations.AddKey(q);
    rotations.AddKey(r);
    // For rotations, one infinite component of the right key's inSlope holds the whole quaternion:
    // y and w keep the left key's 0 and 1 rather than meeting half way.
    const Quaternionf held = rotations.EvaluateClamp(0.5F);
    EXPECT_EQ(held.y, 0.0F);
    EXPECT_EQ(held.w, 1.0F);
}

TEST(AnimationCurve, FindsNextSegmentsAndJumps)
{
    AnimationCurve curve;
    for (int i = 0; i <= 100; ++i)
        curve.AddKey(Key(float(i), float(i * i), 0.0F, 0.0F));
    // The times step to the next segment, jump ahead, jump back and end on the first key; each
    // sets the cached index to floor(t), and the clamped path agrees inside the range.
    for (float t : {0.5F, 1.5F, 2.5F, 3.5F, 80.25F, 10.5F, 9.5F, 99.99F, 0.0F})
    {
        curve.Evaluate(t);
        EXPECT_EQ(curve.GetEvaluationCache().index, int(t)) << t;
        EXPECT_EQ(curve.EvaluateClamp(t), curve.Evaluate(t)) << t;
    }
}

TEST(AnimationCurve, AddRemoveAndMoveKeys)
{
    AnimationCurve curve = Curve({Key(0.0F, 0.0F, 0, 0), Key(1.0F, 1.0F, 0, 0), Key(2.0F, 2.0F, 0, 0)});
    EXPECT_EQ(curve.AddKey(Key(1.0F, 5.0F, 0, 0)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    // 1.5 lands between the keys at 1 and 2, so index 2; RemoveKeys(2, 3) then erases only that
    // key.
    EXPECT_EQ(curve.AddKey(Key(1.5F, 5.0F, 0, 0)), 2);
    curve.RemoveKeys(2, 3);
    EXPECT_EQ(curve.GetKeyCount(), 3);

    // Key 2 within 0.00001 of the inner key at 1 keeps its old time.
    AnimationCurve moved = curve;
    moved.AddKey(Key(3.0F, 3.0F, 0, 0));
    EXPECT_EQ(moved.MoveKey(2, Key(1.000005F, 9.0F, 0, 0)), 2);
    EXPECT_EQ(moved.GetKey(2).time, 2.0F);
    EXPECT_EQ(moved.GetKey(2).value, 9.0F);
    // Onto exactly the last remaining key's time: refused, and the key is gone.
    EXPECT_EQ(moved.MoveKey(1, Key(3.0F, 9.0F, 0, 0)), -1);
    EXPECT_EQ(moved.GetKeyCount(), 3);
    // A plain move re-sorts.
    EXPECT_EQ(curve.MoveKey(0, Key(1.5F, 4.0F, 0, 0)), 1);
    EXPECT_EQ(curve.GetKey(0).time, 1.0F);
    // 1.0 is now the first key, on the range's edge rather than strictly inside, so -1; 1.7 falls
    // in segment 1, [1.5, 2].
    EXPECT_EQ(curve.FindIndex(1.0F), -1);
    EXPECT_EQ(curve.FindIndex(1.7F), 1);
}

TEST(AnimationCurve, AddKeyAndSmoothSmoothsTheKeyAndItsNeighbours)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKeyAndSmooth(1.0F, 4.0F), 0);
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0F);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.0F);
    EXPECT_EQ(curve.AddKeyAndSmooth(1.0F, 5.0F), -1);
    // With keys (1, 4) and (3, 0), both ends take their segment's slope (0 - 4) / (3 - 1) = -2.
    EXPECT_EQ(curve.AddKeyAndSmooth(3.0F, 0.0F), 1);
    EXPECT_EQ(curve.GetKey(0).outSlope, -2.0F);
    EXPECT_EQ(curve.GetKey(1).inSlope, -2.0F);
    // (2, 4) goes in at index 1; its sides' slopes are (4 - 4) / 1 = 0 and (0 - 4) / 1 = -4.
    EXPECT_EQ(curve.AddKeyAndSmooth(2.0F, 4.0F), 1);
    // Inner key: half of each side's slope; the ends take their own segment.
    EXPECT_EQ(curve.GetKey(1).outSlope, (0.0F + -4.0F) / 2.0F);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.0F);
    EXPECT_EQ(curve.GetKey(2).inSlope, -4.0F);
    // The first key ignores the bias; an inner one weighs its sides by it.
    curve.SmoothTangents(0, 1.0F);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.0F);
    // Bias 1 gives the inner key its left side's slope 0 and none of the right side's -4.
    curve.SmoothTangents(1, 1.0F);
    EXPECT_EQ(curve.GetKey(1).outSlope, 0.0F);
}

TEST(AnimationCurve, CutToFrameRange)
{
    // Keys 0, 10, 20 on y = t at one frame per second. [10, 15] keeps key 10 and adds an end key
    // at 15, shifted to 0 and 5; [12, 18] adds keys at both ends, 0 and 6; [10, 10] leaves
    // nothing; [-5, 20] starts before the first key, so no key is added there and all three shift
    // by +5.
    struct Case
    {
        int start;
        int end;
        bool kept;
        std::vector<float> times;
    } cases[] = {
        {10, 15, true, {0.0F, 5.0F}},
        {12, 18, true, {0.0F, 6.0F}},
        {10, 10, false, {}},
        {-5, 20, true, {5.0F, 15.0F, 25.0F}},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Curve({Key(0.0F, 0.0F, 1, 1), Key(10.0F, 10.0F, 1, 1), Key(20.0F, 20.0F, 1, 1)});
        EXPECT_EQ(curve.CutToFrameRange(c.start, c.end, 1.0F), c.kept) << c.start;
        ASSERT_EQ(curve.GetKeyCount(), int(c.times.size())) << c.start;
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            EXPECT_EQ(curve.GetKey(int(i)).time, c.times[i]) << c.start;
            // The line y = t cuts to values at the original times with slope 1.
            EXPECT_NEAR(curve.GetKey(int(i)).value, c.times[i] + float(c.start), 1e-4F) << c.start;
            EXPECT_NEAR(curve.GetKey(int(i)).outSlope, 1.0F, 1e-4F) << c.start;
        }
    }
    AnimationCurve single = Curve({Key(0.0F, 1.0F, 0, 0)});
    EXPECT_FALSE(single.CutToFrameRange(0, 5, 1.0F));
    EXPECT_EQ(single.GetKeyCount(), 0);
}

TEST(AnimationCurve, LoopKeysAndTheRotationSign)
{
    AnimationCurve curve = Curve({Key(0.0F, 1.0F, 0, 0), Key(1.0F, 3.0F, 0, 0)});
    // Two frames at rate 1 put the closing key at time 2, with the first key's value 1.
    curve.AddLoopKey(2, 1.0F);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).time, 2.0F);
    EXPECT_EQ(curve.GetKey(2).value, 1.0F);
    // Looped smoothing of key 0 uses key n-2 as its predecessor, with the raw time difference (-1).
    EXPECT_EQ(curve.GetKey(0).outSlope, (1.0F - 3.0F) / (0.0F - 1.0F) * 0.5F + (3.0F - 1.0F) / 1.0F * 0.5F);
    EXPECT_EQ(curve.GetKey(2).inSlope, (1.0F - 3.0F) / 1.0F * 0.5F + (3.0F - 1.0F) / (1.0F - 2.0F) * 0.5F);
    curve.AddLoopKey(2, 1.0F); // a key already sits there
    EXPECT_EQ(curve.GetKeyCount(), 3);

    AnimationCurveQuat rotations;
    rotations.AddKey(KeyframeTpl<Quaternionf>(0.0F, Quaternionf(0, 0, 0, 1)));
    rotations.AddKey(KeyframeTpl<Quaternionf>(1.0F, Quaternionf(0, 0.6F, 0, 0.8F)));
    rotations.AddKey(KeyframeTpl<Quaternionf>(2.0F, Quaternionf(0, 0, 0, -1)));
    // The last key (0, 0, 0, -1) has dot product -0.8 with (0, 0.6, 0, 0.8), so it is negated to w
    // = 1; the second call finds +0.8 and changes nothing.
    MatchLoopKeyRotationSign(rotations);
    EXPECT_EQ(rotations.GetKey(2).value.w, 1.0F);
    MatchLoopKeyRotationSign(rotations);
    EXPECT_EQ(rotations.GetKey(2).value.w, 1.0F);
}

TEST(AnimationCurve, RoundTripsAndReadingInvalidatesTheCaches)
{
    AnimationCurve curve = Curve({Key(0.0F, 1.0F, 2.0F, 3.0F), Key(1.0F, 4.0F, 5.0F, 6.0F)});
    curve.SetPreInfinity(kWrapModePingPong);
    curve.SetPostInfinity(kWrapModeLoop);
    SerializeBuffer buffer = Write(curve);
    // A 4-byte key count, 16 bytes per float key (time, value, two slopes) and the two 4-byte
    // modes.
    EXPECT_EQ(buffer.size(), 4u + 2 * 16u + 8u);
    AnimationCurve read;
    read.Evaluate(0.5F);
    ASSERT_TRUE(Read(read, buffer));
    EXPECT_EQ(read.GetEvaluationCache().time, kInf);
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetKey(1).outSlope, 6.0F);
    EXPECT_EQ(read.GetPreInfinityInternal(), 0);
    EXPECT_EQ(read.GetPostInfinityInternal(), 1);

    AnimationCurveQuat rotations;
    rotations.AddKey(KeyframeTpl<Quaternionf>(0.5F, Quaternionf(0, 1, 0, 0)));
    // A quaternion key is 4 + 3 * 16 = 52 bytes, a Vector3 key 4 + 3 * 12 = 40.
    EXPECT_EQ(Write(rotations).size(), 4u + 52u + 8u);
    AnimationCurveVec3 vectors;
    vectors.AddKey(KeyframeTpl<Vector3f>(0.5F, Vector3f(1, 2, 3)));
    EXPECT_EQ(Write(vectors).size(), 4u + 40u + 8u);

    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    // The type tree takes the declared name AnimationCurve whatever the value type, version 2 from
    // SetVersion and one child per transferred field; m_Curve, transferred with kHideInEditorMask,
    // has bit 1 in its meta flag.
    transfer.Transfer(rotations, "curve");
    EXPECT_EQ(tree.m_Type, "AnimationCurve");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 3u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_Curve");
    EXPECT_EQ(tree.m_Children.front().m_MetaFlag & 1u, 1u);
}
