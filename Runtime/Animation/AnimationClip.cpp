/*
 * Holds an animation clip's rotation, position, scale and float curves, along with events that
 * InsertEvent keeps sorted by time. The clip caches its overall time range, and its rotation
 * curves are serialized either raw or compressed. NotifyChanged invalidates the cached range and
 * passes the clip and its users to one process-wide hook; the destructor passes null to the same
 * hook before clearing the curves. Code that edits the curve vectors directly has to call
 * NotifyChanged afterwards, or GetTimeRange keeps returning the old range. Cutting trims every
 * curve to a frame range and drops any curve left without a range.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <limits>

#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The pair (kInfinity, -kInfinity) marks m_CachedRange as not yet computed.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// One hook is shared by every clip; while it is null, changes and destruction notify no one.
AnimationClip::ChangedHook s_ChangedHook = nullptr;

// Widens range to cover each curve's own key range; for an empty list, range is left unchanged.
template <class Curves> void ExtendRange(const Curves& curves, std::pair<float, float>& range)
{
    for (const auto& record : curves)
    {
        const std::pair<float, float> keys = record.curve.GetRange();
        range.first = std::min(range.first, keys.first);
        range.second = std::max(range.second, keys.second);
    }
}

// Cuts each curve; a curve left without a range is removed and the next one takes its place.
template <class Curves, class AfterLoop>
void CutCurves(Curves& curves, int first, int last, float rate, bool loop, AfterLoop afterLoop)
{
    // The index only advances when the curve is kept, since erase shifts the next curve into slot
    // i.
    for (size_t i = 0; i < curves.size();)
    {
        auto& curve = curves[i].curve;
        if (!curve.CutToFrameRange(first, last, rate))
        {
            curves.erase(curves.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Both ends are set to play once, so a cut curve does not wrap outside its frames unless a
        // loop key is added.
        curve.SetPostInfinity(kWrapModeOnce);
        curve.SetPreInfinity(kWrapModeOnce);
        if (loop)
        {
            // The loop key sits one frame span past the start; for frames 10 to 20 that span is 11
            // frames.
            curve.AddLoopKey(last - first + 1, rate);
            afterLoop(curve);
        }
        ++i;
    }
}
} // namespace

IMPLEMENT_OBJECT_CLASS(AnimationClip)

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

// The hook gets null with the current users while the curves still exist, so they can be detached
// first.
AnimationClip::~AnimationClip()
{
    // The states let go of the clip before its curves go.
    if (s_ChangedHook != nullptr)
        s_ChangedHook(nullptr, m_Users);
    m_Events.clear();
    m_FloatCurves.clear();
    m_ScaleCurves.clear();
    m_PositionCurves.clear();
    m_RotationCurves.clear();
    m_Users.Clear();
}

void AnimationClip::InitializeClass()
{
    // Data stored under the old field name m_UseCompression loads into m_Compressed.
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
}

void AnimationClip::SetChangedHook(ChangedHook hook)
{
    s_ChangedHook = hook;
}

void AnimationClip::OnAfterLoad(int)
{
    NotifyChanged();
}

std::pair<float, float> AnimationClip::GetTimeRange()
{
    // Any range other than the sentinel is returned as it is. A computed range never equals the
    // sentinel because of the fallback to (0, 1) below.
    if (!(m_CachedRange.first == kInfinity && m_CachedRange.second == -kInfinity))
        return m_CachedRange;
    std::pair<float, float> range(kInfinity, -kInfinity);
    ExtendRange(m_RotationCurves, range);
    ExtendRange(m_PositionCurves, range);
    ExtendRange(m_ScaleCurves, range);
    ExtendRange(m_FloatCurves, range);
    // Events are sorted by time, so the first and last events bound their span.
    if (!m_Events.empty())
    {
        range.first = std::min(range.first, m_Events.front().time);
        range.second = std::max(range.second, m_Events.back().time);
    }
    // A clip with no curves, or only curves without keys, and no events gets the range 0 to 1.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = std::make_pair(0.0F, 1.0F);
    m_CachedRange = range;
    return range;
}

void AnimationClip::NotifyChanged()
{
    m_CachedRange = std::make_pair(kInfinity, -kInfinity);
    if (s_ChangedHook != nullptr)
        s_ChangedHook(this, m_Users);
}

void AnimationClip::InsertEvent(const AnimationEvent& event)
{
    // lower_bound places the new event before any existing event with the same time, so events at
    // equal times are kept in the order they were added.
    const auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                                     [](const AnimationEvent& e, float time) { return e.time < time; });
    m_Events.insert(at, event);
    NotifyChanged();
}

void AnimationClip::CutToFrameRange(int firstFrame, int lastFrame, bool addLoopFrame)
{
    // The two frames may come in either order; (20, 10) cuts frames 10 to 20.
    const int first = std::min(firstFrame, lastFrame);
    const int last = std::max(firstFrame, lastFrame);
    const float rate = m_SampleRate;
    CutCurves(m_RotationCurves, first, last, rate, addLoopFrame,
              [](AnimationCurveQuat& curve) { MatchLoopKeyRotationSign(curve); });
    CutCurves(m_PositionCurves, first, last, rate, addLoopFrame, [](AnimationCurveVec3&) {});
    CutCurves(m_ScaleCurves, first, last, rate, addLoopFrame, [](AnimationCurveVec3&) {});
    CutCurves(m_FloatCurves, first, last, rate, addLoopFrame, [](AnimationCurve&) {});
}

void AnimationClip::CompressRotationCurves(CompressedCurves& out)
{
    out.clear();
    out.resize(m_RotationCurves.size());
    // The negative-time warning is logged at most once per call, however many curves have negative
    // keys.
    bool logged = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        out[i].Encode(m_RotationCurves[i]);
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // The small tolerance keeps keys that sit just under zero from being reported.
        if (!logged && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001F)
        {
            VEZUD_LOG_AT(Format("Animation Clip %s contains negative time keys. This may cause your animation to look "
                                "wrong, as negative time keys are not supported in compressed animation clips!",
                                GetName().c_str()),
                         LogMode::kLog, GetInstanceID());
            logged = true;
        }
    }
}

void AnimationClip::DecompressRotationCurves(const CompressedCurves& in)
{
    m_RotationCurves.clear();
    m_RotationCurves.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // A curve that fails to decode stays as the empty curve made by resize, and the error
        // message includes the text returned by Validate.
        if (in[i].Decode(m_RotationCurves[i]))
            continue;
        VEZUD_LOG_AT(Format("Animation Clip %s: the compressed rotation curve '%s' is damaged (%s); it is left "
                            "without keys.",
                            GetName().c_str(), in[i].m_Path.c_str(), in[i].Validate().c_str()),
                     LogMode::kError, GetInstanceID());
    }
}

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_Compressed is transferred before either curve field, so the reader already knows which
    // form follows.
    transfer.SetVersion(3);
    TRANSFER_WITH_FLAGS(m_Compressed, kNotEditableMask);
    transfer.Align();
    // Both rotation fields are always written: compressed clips write an empty raw list, and raw
    // clips write an empty compressed list, so the layout is the same either way.
    if constexpr (TransferFunction::IsWriting())
    {
        QuaternionCurves none;
        CompressedCurves compressed;
        if (m_Compressed)
        {
            CompressRotationCurves(compressed);
            transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
        }
        else
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        CompressedCurves compressed;
        if (m_Compressed)
        {
            // In compressed data the raw field is read and thrown away, and the rotation curves
            // are rebuilt from the compressed list.
            QuaternionCurves ignored;
            transfer.Transfer(ignored, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
            DecompressRotationCurves(compressed);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
    }
    else
    {
        // Transfers that neither read nor write see the raw rotation curves and an empty
        // compressed list.
        CompressedCurves compressed;
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    }
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    TRANSFER(m_SampleRate);
    TRANSFER(m_WrapMode);
    TRANSFER(m_Bounds);
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
