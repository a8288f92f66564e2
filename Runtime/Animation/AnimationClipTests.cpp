/*
 * Tests for AnimationClip's time range, event order, frame cutting, serialization with and without
 * compressed rotations, damaged compressed data, type tree layout and end-of-life notice. The
 * fixture resets two static counters and installs a hook that counts change notices (non-null
 * clip) and end notices (null clip); its destructor removes the hook again, so each test starts
 * from zero and no later code calls into the counters. Curve, Event, Spin and Bob build records
 * from a path and key list, so each test states its keys in one line.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

struct HookCalls
{
    static int changed;
    static int ended;
    // Picks the counter by the clip pointer: a real clip counts as a change, a null clip as the
    // clip's end.
    static void Hook(AnimationClip* clip, AnimationClip::UserList&) { ++(clip != nullptr ? changed : ended); }
};
int HookCalls::changed = 0;
int HookCalls::ended = 0;

struct AnimationClipTest : ::testing::Test
{
    AnimationClipTest()
    {
        HookCalls::changed = HookCalls::ended = 0;
        AnimationClip::SetChangedHook(&HookCalls::Hook);
    }
    ~AnimationClipTest() override { AnimationClip::SetChangedHook(nullptr); }

    // Keys go through AddKey, which keeps them sorted by time and drops any with a time already
    // present, so passing keys in order gives a curve of exactly those keys.
    template <class Record, class Key> static Record Curve(const char* path, std::initializer_list<Key> keys)
    {
        Record record;
        record.path = path;
        for (const Key& key : keys)
            record.curve.AddKey(key);
        return record;
    }
    static AnimationEvent Event(float time, const char* name)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        return event;
    }
    // Two keys from the identity rotation to a quarter turn about the y axis, both with default
    // tangents.
    static QuaternionCurve Spin(const char* path, float from, float to)
    {
        return Curve<QuaternionCurve, KeyframeTpl<Quaternionf>>(
            path, {KeyframeTpl<Quaternionf>(from, Quaternionf(0, 0, 0, 1)),
                   KeyframeTpl<Quaternionf>(to, Quaternionf(0, 0.70710677F, 0, 0.70710677F))});
    }
    static Vector3Curve Bob(const char* path, float from, float to)
    {
        return Curve<Vector3Curve, KeyframeTpl<Vector3f>>(
            path, {KeyframeTpl<Vector3f>(from, Vector3f(0, 0, 0)), KeyframeTpl<Vector3f>(to, Vector3f(0, 1, 0))});
    }
};
} // namespace

TEST_F(AnimationClipTest, TimeRangesOfCurvesAndEvents)
{
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    clip.NotifyChanged();
    // An empty clip reports (0, 1) rather than an inverted or infinite range.
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(0.0F, 1.0F));

    AnimationClip events(kMemAnimation, kCreateObjectDefault);
    events.InsertEvent(Event(0.25F, "A"));
    events.InsertEvent(Event(3.0F, "B"));
    // No NotifyChanged here: inserting an event is itself a change, so the range already covers
    // both event times.
    EXPECT_EQ(events.GetTimeRange(), std::make_pair(0.25F, 3.0F));

    clip.GetPositionCurves().push_back(Bob("", 0.5F, 2.0F));
    clip.NotifyChanged();
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(0.5F, 2.0F));
    clip.InsertEvent(Event(0.1F, "Early"));
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(0.1F, 2.0F));
    // Cached until the next change.
    clip.GetPositionCurves().clear();
    // Clearing the vector directly is not a change, so the cached range still includes the removed
    // curve's end at 2.
    EXPECT_EQ(clip.GetTimeRange(), std::make_pair(0.1F, 2.0F));
    // The counter is static and shared by both clips; five matches the two NotifyChanged and three
    // InsertEvent calls made so far.
    EXPECT_EQ(HookCalls::changed, 5);
}

TEST_F(AnimationClipTest, AnEventGoesBeforeEventsOfTheSameTime)
{
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    clip.InsertEvent(Event(1.0F, "First"));
    clip.InsertEvent(Event(2.0F, "Last"));
    clip.InsertEvent(Event(1.0F, "Second"));
    clip.InsertEvent(Event(0.0F, "Start"));
    std::string order;
    for (const AnimationEvent& event : clip.GetEvents())
        order += event.functionName + " ";
    // "Second" came last but has the same time as "First", so it is placed before it.
    EXPECT_EQ(order, "Start Second First Last ");
}

TEST_F(AnimationClipTest, CutsWithSwappedFramesDropCurvesLeftEmpty)
{
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    clip.SetSampleRate(10.0F);
    clip.GetPositionCurves().push_back(Bob("Gone", 0.0F, 0.5F)); // frames 0 to 5: nothing left of 10 to 20
    clip.GetPositionCurves().push_back(Bob("Kept", 0.0F, 3.0F));
    clip.GetRotationCurves().push_back(Spin("Spun", 0.0F, 3.0F));
    // Swapped frames are taken as 10 to 20, which at 10 frames a second is 1 s to 2 s of the
    // source curves.
    clip.CutToFrameRange(20, 10, true);
    ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
    const AnimationCurveVec3& kept = clip.GetPositionCurves()[0].curve;
    EXPECT_EQ(clip.GetPositionCurves()[0].path, "Kept");
    // Two cut keys at 0 and 1 s, then the loop key at 11 frames.
    ASSERT_EQ(kept.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(kept.GetKey(1).time, 1.0F);
    // The loop key sits at 11 frames over 10 frames a second, so 1.1 s.
    EXPECT_FLOAT_EQ(kept.GetKey(2).time, 1.1F);
    // The loop key copies the first key's value, closing the loop.
    EXPECT_EQ(kept.GetKey(2).value.y, kept.GetKey(0).value.y);
    EXPECT_EQ(kept.GetPreInfinity(), kWrapModeClampForever);
    EXPECT_EQ(kept.GetPostInfinityInternal(), kInternalClamp);
    const AnimationCurveQuat& spun = clip.GetRotationCurves()[0].curve;
    ASSERT_EQ(spun.GetKeyCount(), 3);
    const Quaternionf a = spun.GetKey(1).value;
    const Quaternionf b = spun.GetKey(2).value;
    // A non-negative dot product means the last two rotations lie on the same side, so
    // interpolation between them takes the short way round.
    EXPECT_GE(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 0.0F);
}

// Each pass writes a clip and reads it into a fresh one; compressed rotations may come back within
// 2e-3, plain ones must match exactly.
TEST_F(AnimationClipTest, PlainAndCompressedClipsRoundTrip)
{
    for (bool compressed : {false, true})
    {
        AnimationClip clip(kMemAnimation, kCreateObjectDefault);
        clip.SetName("Spin");
        clip.SetCompressed(compressed);
        clip.SetWrapMode(kWrapModeLoop);
        clip.GetRotationCurves().push_back(Spin("Arm", 0.0F, 1.0F));
        clip.GetPositionCurves().push_back(Bob("", 0.0F, 2.0F));
        FloatCurve pulse;
        pulse.attribute = "size";
        pulse.classID = 114;
        pulse.curve.AddKey(Keyframe(0.0F, 1.0F));
        pulse.curve.AddKey(Keyframe(1.0F, 2.0F));
        clip.GetFloatCurves().push_back(pulse);
        clip.InsertEvent(Event(0.5F, "Tick"));
        SerializeBuffer buffer;
        WriteObjectToBuffer(clip, buffer);

        AnimationClip read(kMemAnimation, kCreateObjectDefault);
        ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size())) << compressed;
        read.OnAfterLoad(0);
        EXPECT_EQ(read.GetName(), "Spin");
        EXPECT_EQ(read.GetCompressed(), compressed);
        EXPECT_EQ(read.GetWrapMode(), kWrapModeLoop);
        // The range 0 to 2 comes from the position curve, which ends after the rotation curve.
        EXPECT_EQ(read.GetTimeRange(), std::make_pair(0.0F, 2.0F));
        ASSERT_EQ(read.GetRotationCurves().size(), 1u);
        const QuaternionCurve& arm = read.GetRotationCurves()[0];
        EXPECT_EQ(arm.path, "Arm");
        ASSERT_EQ(arm.curve.GetKeyCount(), 2);
        EXPECT_NEAR(arm.curve.GetKey(1).value.y, 0.70710677F, compressed ? 2e-3F : 0.0F);
        EXPECT_EQ(read.GetFloatCurves()[0].attribute, "size");
        EXPECT_EQ(read.GetFloatCurves()[0].curve.GetKey(1).value, 2.0F);
        EXPECT_EQ(read.GetEvents()[0].functionName, "Tick");
    }
}

TEST_F(AnimationClipTest, CompressionLogsNegativeTimesOnceAndReadingCompressedIgnoresPlainCurves)
{
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    clip.SetName("Early");
    clip.SetCompressed(true);
    clip.GetRotationCurves().push_back(Spin("A", -1.0F, 1.0F));
    clip.GetRotationCurves().push_back(Spin("B", -1.0F, 1.0F));
    SerializeBuffer buffer;
    {
        LogCapture log;
        WriteObjectToBuffer(clip, buffer);
        const std::string text = log.Take();
        const std::string message = "Animation Clip Early contains negative time keys. This may cause your animation "
                                    "to look wrong, as negative time keys are not supported in compressed animation "
                                    "clips!\n";
        // The message must start the log and not appear again, so two curves with negative keys
        // give one warning.
        EXPECT_EQ(text.find(message), 0u) << text;
        EXPECT_EQ(text.find(message, 1), std::string::npos) << text;
    }
    AnimationClip read(kMemAnimation, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    ASSERT_EQ(read.GetRotationCurves().size(), 2u);
    // The curve written from -1 to 1 reads back from 0 to 2.
    EXPECT_EQ(read.GetRotationCurves()[1].curve.GetKey(0).time, 0.0F);
    EXPECT_FLOAT_EQ(read.GetRotationCurves()[1].curve.GetKey(1).time, 2.0F);

    // A plain clip whose flag byte says compressed: its plain rotation list is skipped, the empty compressed
    // list gives no rotation curves.
    AnimationClip plain(kMemAnimation, kCreateObjectDefault);
    plain.SetName("Bob");
    plain.GetRotationCurves().push_back(Spin("A", 0.0F, 1.0F));
    SerializeBuffer bytes;
    WriteObjectToBuffer(plain, bytes);
    // Checking the byte is 0 before setting it ties the test to the flag's place in the written
    // layout.
    ASSERT_EQ(bytes[8], 0);
    bytes[8] = 1;
    ASSERT_TRUE(ReadObjectFromBuffer(read, bytes.data(), bytes.size()));
    EXPECT_TRUE(read.GetRotationCurves().empty());
}

TEST_F(AnimationClipTest, DamagedCompressedCurvesAreLoggedAndLeftEmpty)
{
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    clip.SetName("Broken");
    AnimationClip::CompressedCurves compressed(1);
    compressed[0].Encode(Spin("Arm", 0.0F, 1.0F));
    // Setting a different item count makes the rotation count disagree with the key time count.
    compressed[0].m_Values.m_NumItems = 7;
    LogCapture log;
    clip.DecompressRotationCurves(compressed);
    EXPECT_TRUE(log.Contains("Animation Clip Broken: the compressed rotation curve 'Arm' is damaged (another number "
                             "of rotations than of key times); it is left without keys."));
    ASSERT_EQ(clip.GetRotationCurves().size(), 1u);
    // The damaged curve keeps its record but has no keys.
    EXPECT_EQ(clip.GetRotationCurves()[0].curve.GetKeyCount(), 0);
}

TEST_F(AnimationClipTest, TheTypeTreeAndTheOldFlagName)
{
    // InitializeClass registers the old field name, so data written under m_UseCompression still
    // reads into m_Compressed.
    AnimationClip::InitializeClass();
    const std::list<std::string> renames = GetFieldRenames("AnimationClip", "m_Compressed");
    EXPECT_NE(std::find(renames.begin(), renames.end(), "m_UseCompression"), renames.end());

    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    clip.BuildTypeTree(transfer);
    EXPECT_EQ(tree.m_Version, 3);
    std::string names;
    for (const TypeTree& child : tree.m_Children)
        names += child.m_Name + " ";
    // Both rotation lists are part of the layout; which one a read uses depends on m_Compressed.
    EXPECT_EQ(names, "m_Name m_Compressed m_RotationCurves m_CompressedRotationCurves m_PositionCurves m_ScaleCurves "
                     "m_FloatCurves m_SampleRate m_WrapMode m_Bounds m_Events ");
}

TEST_F(AnimationClipTest, DestructionTellsTheUsersFirst)
{
    {
        AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    }
    // Destroying a clip sends exactly one end notice, with a null clip.
    EXPECT_EQ(HookCalls::ended, 1);
    EXPECT_EQ(kInf, kInf);
}
