// Clip bytes from outside (a level or asset file) through the clip's read, which rebuilds compressed rotation
// curves, then the clip's time range and an evaluation of every rotation curve it ended with.
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void Quiet(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetConsoleHook(&Quiet, nullptr), true);
    (void)quiet;
    AnimationClip clip(kMemAnimation, kCreateObjectDefault);
    ReadObjectFromBuffer(clip, data, size);
    clip.OnAfterLoad(0);
    const std::pair<float, float> range = clip.GetTimeRange();
    for (const QuaternionCurve& record : clip.GetRotationCurves())
        if (record.curve.GetKeyCount() > 0)
        {
            record.curve.EvaluateClamp(range.first);
            record.curve.EvaluateClamp(0.5F * (range.first + range.second));
        }
    return 0;
}
