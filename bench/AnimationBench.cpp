// Evaluating a 100-key float curve at steadily advancing times, as playback does (cache hits and steps to the
// next segment), against a plain bisection and Hermite evaluation of the same keys at the same times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kKeyCount = 100;
constexpr int kSampleCount = 6000; // 100 s at 60 samples per second: 60 samples per segment

struct CurveData
{
    AnimationCurve curve;
    std::vector<Keyframe> keys;
    std::vector<float> times;
    CurveData()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1.0F, 1.0F);
        for (int i = 0; i < kKeyCount; ++i)
        {
            Keyframe key(float(i), value(random));
            key.inSlope = key.outSlope = value(random);
            curve.AddKey(key);
        }
        keys.assign(curve.GetKeys().begin(), curve.GetKeys().end());
        for (int i = 0; i < kSampleCount; ++i)
            times.push_back(float(i) * (float(kKeyCount - 1) / float(kSampleCount)));
    }
};

CurveData& Data()
{
    static CurveData data;
    return data;
}

float PlainEvaluate(const std::vector<Keyframe>& keys, float t)
{
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    const auto right =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Keyframe& key) { return time < key.time; });
    const Keyframe& r = *right;
    const Keyframe& l = *(right - 1);
    const float dx = r.time - l.time;
    const float s = (t - l.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0F * s3 - 3.0F * s2 + 1.0F) * l.value + (s3 - 2.0F * s2 + s) * dx * l.outSlope +
           (s3 - s2) * dx * r.inSlope + (3.0F * s2 - 2.0F * s3) * r.value;
}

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

VEZUD_BENCH_RATIO("AnimationCurve::Evaluate / bisection and Hermite (100 keys, 6,000 advancing times)",
                  "CurveEvaluateAdvancing", "PlainBisectionHermite", 0.5, true);
} // namespace
