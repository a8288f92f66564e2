// Writes seed inputs for the clip fuzzer: a plain and a compressed clip with every kind of curve and an event.

#include <cstdio>
#include <string>

#include "Runtime/Animation/AnimationClip.h"

// Writes two seed clips into the directory named by the first argument, clip0 plain and clip1
// compressed, and returns 1 when no argument is given. Each clip gets a three-key rotation curve
// on Arm, the last key with an inSlope set, plus a two-key position curve, a one-key float curve
// named size and a Tick event at 0.5. Each is serialized with WriteObjectToBuffer and written raw.
// A file that fails to open is skipped, and main still returns 0.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    for (int compressed = 0; compressed < 2; ++compressed)
    {
        AnimationClip clip(kMemAnimation, kCreateObjectDefault);
        clip.SetName("Seed");
        clip.SetCompressed(compressed != 0);
        QuaternionCurve spin;
        spin.path = "Arm";
        spin.curve.AddKey(KeyframeTpl<Quaternionf>(0.0F, Quaternionf(0, 0, 0, 1)));
        spin.curve.AddKey(KeyframeTpl<Quaternionf>(0.5F, Quaternionf(0, 0.70710677F, 0, 0.70710677F)));
        KeyframeTpl<Quaternionf> last(1.0F, Quaternionf(0, 1, 0, 0));
        last.inSlope = Quaternionf(0, 1, 0, -1);
        spin.curve.AddKey(last);
        clip.GetRotationCurves().push_back(spin);
        Vector3Curve bob;
        bob.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
        bob.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(0, 1, 0)));
        clip.GetPositionCurves().push_back(bob);
        FloatCurve pulse;
        pulse.attribute = "size";
        pulse.curve.AddKey(Keyframe(0.0F, 1.0F));
        clip.GetFloatCurves().push_back(pulse);
        AnimationEvent event;
        event.time = 0.5F;
        event.functionName = "Tick";
        clip.InsertEvent(event);
        SerializeBuffer bytes;
        WriteObjectToBuffer(clip, bytes);
        const std::string path = std::string(argv[1]) + "/clip" + std::to_string(compressed);
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}
