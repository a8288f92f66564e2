// Evaluating a 100-key float curve at steadily advancing times, as playback does (cache hits and steps to the
// next segment), against a plain bisection and Hermite evaluation of the same keys at the same times. And one
// animation driving 1,000 transforms through its update, against evaluating the same curves into an array.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "bench/BenchRatio.h"

namespace
{
// Keys sit at integer times 0 to 99, so the curve has 99 unit segments.
constexpr int kKeyCount = 100;
constexpr int kSampleCount = 6000; // 100 s at 60 samples per second: 60 samples per segment

// Holds one curve built once with a fixed seed, a copy of its keys for the plain evaluator, and
// the sample times, so both curve benchmarks see identical input.
struct CurveData
{
    AnimationCurve curve;
    std::vector<Keyframe> keys;
    std::vector<float> times;
    CurveData()
    {
        // The fixed seed 11 keeps key values and slopes the same from run to run.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1.0F, 1.0F);
        for (int i = 0; i < kKeyCount; ++i)
        {
            // Each key gets a value in [-1, 1); the next draw sets both slopes to one shared
            // value, so the tangent is continuous at every key.
            Keyframe key(float(i), value(random));
            key.inSlope = key.outSlope = value(random);
            curve.AddKey(key);
        }
        // The keys were added at times 0, 1, 2 and so on, so the copy is sorted by time, which the
        // upper_bound in PlainEvaluate needs.
        keys.assign(curve.GetKeys().begin(), curve.GetKeys().end());
        // The step is 99 / 6000 = 0.0165, so the times run from 0 to 5999 × 0.0165 = 98.9835,
        // about 60.6 per segment, and stay below the last key.
        for (int i = 0; i < kSampleCount; ++i)
            times.push_back(float(i) * (float(kKeyCount - 1) / float(kSampleCount)));
    }
};

// The function-local static is built on the first call, which comes before the timed loop, so
// construction is not measured; both curve benchmarks share it.
CurveData& Data()
{
    static CurveData data;
    return data;
}

// Clamps outside the key range, finds the segment by binary search and evaluates the cubic Hermite
// basis. At t = 2.5 the segment is keys 2 and 3, s = 0.5, and the four weights are 0.5, 0.125,
// -0.125 and 0.5.
float PlainEvaluate(const std::vector<Keyframe>& keys, float t)
{
    // The two clamps ensure upper_bound lands strictly inside the keys, so both right and right -
    // 1 are valid and l.time <= t < r.time keeps dx above zero.
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    // upper_bound returns the first key whose time is greater than t, so a t equal to a key time
    // falls in the segment that starts at that key.
    const auto right =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Keyframe& key) { return time < key.time; });
    const Keyframe& r = *right;
    const Keyframe& l = *(right - 1);
    const float dx = r.time - l.time;
    // s is 0 at the left key and stays below 1 at the right key.
    const float s = (t - l.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The slopes are per unit of time, so multiplying by dx turns them into tangents for s in [0,
    // 1].
    return (2.0F * s3 - 3.0F * s2 + 1.0F) * l.value + (s3 - 2.0F * s2 + s) * dx * l.outSlope +
           (s3 - s2) * dx * r.inSlope + (3.0F * s2 - 2.0F * s3) * r.value;
}

// sum carries over between iterations and goes to DoNotOptimize, so none of the evaluations can be
// discarded.
void CurveEvaluateAdvancing(benchmark::State& state)
{
    CurveData& d = Data();
    float sum = 0.0F;
    for (auto _ : state)
    {
        for (float t : d.times)
            sum += d.curve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    // One item per sampled time, so the reported rate counts evaluations.
    state.SetItemsProcessed(state.iterations() * kSampleCount);
}
BENCHMARK(CurveEvaluateAdvancing);

void PlainBisectionHermite(benchmark::State& state)
{
    CurveData& d = Data();
    float sum = 0.0F;
    for (auto _ : state)
    {
        for (float t : d.times)
            sum += PlainEvaluate(d.keys, t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSampleCount);
}
BENCHMARK(PlainBisectionHermite);

// A lower-is-better target of 0.5 means the curve's Evaluate must take at most half the time of
// the plain bisection.
VEZUD_BENCH_RATIO("AnimationCurve::Evaluate / bisection and Hermite (100 keys, 6,000 advancing times)",
                  "CurveEvaluateAdvancing", "PlainBisectionHermite", 0.5, true);

constexpr int kAnimatedTransforms = 1000;
// The keys sit at times 0 to 7, so a looping clip spans 7 s; the plain baseline wraps time by
// kCurveKeys - 1 to match.
constexpr int kCurveKeys = 8;
constexpr double kFrameStep = 1.0 / 60.0;

// A root with 1,000 children, animated by two clips of a position and a rotation curve for every child, both
// playing in one layer.
struct AnimatedHierarchy
{
    Vezud::GameObject* root = nullptr;
    Animation* animation = nullptr;
    std::vector<AnimationClip*> clips;
    // The update benchmark advances this time, and it keeps growing across runs because the
    // hierarchy is a shared static.
    double time = 0.0;

    // The Transform is added before Activate, so the object is activated with its transform
    // already in place.
    static Vezud::GameObject* MakeGameObject(const std::string& name)
    {
        Vezud::GameObject* gameObject = ProduceObject<Vezud::GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name.c_str());
        Transform* transform = ProduceObject<Transform>();
        transform->ResetToDefaults();
        gameObject->AddComponentInternal(transform);
        gameObject->Activate();
        return gameObject;
    }

    AnimatedHierarchy()
    {
        // Runs on the first Hierarchy() call, before any object is produced.
        InitializeEngineCore();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0F, 1.0F);
        root = MakeGameObject("Root");
        // The children are named T0 to T999; the curve paths below use these names.
        for (int i = 0; i < kAnimatedTransforms; ++i)
            MakeGameObject("T" + std::to_string(i))
                ->QueryComponent<Transform>()
                ->SetParent(root->QueryComponent<Transform>());
        for (const char* name : {"A", "B"})
        {
            AnimationClip* clip = ProduceObject<AnimationClip>();
            clip->SetName(name);
            for (int i = 0; i < kAnimatedTransforms; ++i)
            {
                Vector3Curve position;
                QuaternionCurve rotation;
                // Ties this position and rotation pair to child Ti by name.
                position.path = rotation.path = "T" + std::to_string(i);
                for (int k = 0; k < kCurveKeys; ++k)
                {
                    position.curve.AddKey(
                        KeyframeTpl<Vector3f>(float(k), Vector3f(value(random), value(random), value(random))));
                    // The random four-component values are normalised, so each key is a rotation.
                    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(
                        float(k), QuaternionNormalizeSafe(
                                      Quaternionf(value(random), value(random), value(random), value(random)))));
                }
                // Both clips store their curves in child order, and the plain baseline depends on
                // that order because it indexes them by i.
                clip->GetPositionCurves().push_back(position);
                clip->GetRotationCurves().push_back(rotation);
            }
            // Looping wrap keeps the update sampling inside the clip while the time grows without
            // bound across iterations.
            clip->SetWrapMode(kWrapModeLoop);
            // Called once the curve vectors have been filled in directly.
            clip->NotifyChanged();
            clips.push_back(clip);
        }
        // The component goes on the root, whose children the curve paths name.
        animation = static_cast<Animation*>(AddComponent(*root, Animation::GetClassIDStatic()));
        for (AnimationClip* clip : clips)
            animation->GetClips().push_back(clip);
        for (const char* name : {"A", "B"})
        {
            // States are looked up by clip name after both clips are added. Each is enabled with
            // weight 0.5, so the two blend equally.
            AnimationState* state = animation->GetState(name);
            state->SetEnabled(true);
            state->SetWeight(0.5F);
        }
        // One update at time 0 runs before timing, so the first measured update is not the first
        // update ever made.
        animation->UpdateAnimation(0.0);
    }
};

AnimatedHierarchy& Hierarchy()
{
    static AnimatedHierarchy hierarchy;
    return hierarchy;
}

void AnimationUpdateThousandTransforms(benchmark::State& state)
{
    AnimatedHierarchy& h = Hierarchy();
    for (auto _ : state)
    {
        // Each iteration steps one 60 Hz frame.
        h.time += kFrameStep;
        h.animation->UpdateAnimation(h.time);
    }
    // Counts transforms per update, even though both clips drive each transform.
    state.SetItemsProcessed(state.iterations() * kAnimatedTransforms);
}
BENCHMARK(AnimationUpdateThousandTransforms);

// Evaluates every curve of both clips into flat arrays, storing clip c's results at c × 1000 + i;
// nothing is blended or applied to a transform.
void PlainEvaluateClampThousandTransforms(benchmark::State& state)
{
    AnimatedHierarchy& h = Hierarchy();
    // Two slots per transform, one for each clip.
    std::vector<Vector3f> positions(size_t(kAnimatedTransforms) * 2);
    std::vector<Quaternionf> rotations(size_t(kAnimatedTransforms) * 2);
    double time = 0.0;
    for (auto _ : state)
    {
        time += kFrameStep;
        // fmod by 7 reproduces the loop: time 7.5 gives t = 0.5.
        const float t = float(std::fmod(time, double(kCurveKeys - 1)));
        for (size_t c = 0; c < h.clips.size(); ++c)
        {
            AnimationClip& clip = *h.clips[c];
            for (int i = 0; i < kAnimatedTransforms; ++i)
            {
                positions[c * kAnimatedTransforms + size_t(i)] =
                    clip.GetPositionCurves()[size_t(i)].curve.EvaluateClamp(t);
                rotations[c * kAnimatedTransforms + size_t(i)] =
                    clip.GetRotationCurves()[size_t(i)].curve.EvaluateClamp(t);
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(rotations.data());
    }
    state.SetItemsProcessed(state.iterations() * kAnimatedTransforms);
}
BENCHMARK(PlainEvaluateClampThousandTransforms);

// The full update may take at most 1.5 times as long as the plain evaluation.
VEZUD_BENCH_RATIO("Animation::UpdateAnimation / EvaluateClamp into an array (1,000 transforms, 2 states)",
                  "AnimationUpdateThousandTransforms", "PlainEvaluateClampThousandTransforms", 1.5, true);
} // namespace
