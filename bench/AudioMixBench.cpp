// One 1024-frame stereo block of 64 voices (16-bit mono samples, each with its own volume and pan, pitch 1) mixed
// by the mixer, against a plain loop summing the same voices, converted to float beforehand, with the same gains.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Platform/Audio/AudioInternal.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kVoices = 64;
constexpr int kBlock = 1024;
// 43 × 1024 = 44,032 samples per voice.
constexpr int kLength = 43 * kBlock; // whole blocks: no voice wraps inside a block

struct Voices
{
    std::vector<std::vector<int16_t>> samples;
    std::vector<float> volume, pan;

    // The fixed seed 64 keeps samples, volumes and pans identical across runs and across both
    // benchmarks.
    Voices()
    {
        std::mt19937 random(64);
        for (int v = 0; v < kVoices; ++v)
        {
            std::vector<int16_t> sample(kLength);
            // random() % 65536 - 32768 covers the whole int16 range, -32768 to 32767.
            for (int16_t& value : sample)
                value = int16_t(int(random() % 65536) - 32768);
            samples.push_back(std::move(sample));
            // Volume is in [0, 0.999] in steps of 0.001, and pan is in [-1, 1].
            volume.push_back(float(random() % 1000) / 1000.0f);
            pan.push_back(float(int(random() % 2001) - 1000) / 1000.0f);
        }
    }
};

const Voices& TheVoices()
{
    static const Voices voices;
    return voices;
}

// Sets up a system with the kOutputNoSoundNRT output and loads each voice from memory as a looping
// raw PCM16 sample, then starts it. Each iteration mixes one block directly into out.
void MixerBlock(benchmark::State& state)
{
    const Voices& voices = TheVoices();
    Audio::OutputConfig config;
    config.output = Audio::kOutputNoSoundNRT;
    Audio::SetDefaultOutputConfig(config);
    Audio::System* system = nullptr;
    Audio::System_Create(&system);
    system->init(Audio::kMaxChannels, 0, nullptr);
    for (int v = 0; v < kVoices; ++v)
    {
        Audio::CreateSoundExInfo info{};
        info.cbsize = sizeof(info);
        // The length is in bytes, two per 16-bit sample.
        info.length = kLength * 2;
        info.numchannels = 1;
        info.defaultfrequency = Audio::kDefaultSampleRate;
        info.format = Audio::kFormatPCM16;
        Audio::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(voices.samples[size_t(v)].data()),
                            Audio::kOpenMemory | Audio::kOpenRaw | Audio::kCreateSample | Audio::kLoopNormal, &info,
                            &sound);
        Audio::Channel channel;
        // The voice starts paused, so its volume and pan are set before it plays.
        system->playSound(Audio::kChannelFree, sound, true, &channel);
        channel.setVolume(voices.volume[size_t(v)]);
        channel.setPan(voices.pan[size_t(v)]);
        channel.setPaused(false);
    }
    Audio::System::Data& data = Audio::Internal::Of(system);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state)
    {
        // The system's lock is held around each MixBlock call.
        std::lock_guard<std::recursive_mutex> guard(data.lock);
        Audio::MixBlock(data, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    system->release();
    // Restores the default output config after the system is released.
    Audio::SetDefaultOutputConfig({});
}
BENCHMARK(MixerBlock);

// Converts samples to float and folds volume and pan into per-channel gains before timing, so the
// timed loop only multiplies and adds.
void PlainBlock(benchmark::State& state)
{
    const Voices& voices = TheVoices();
    std::vector<std::vector<float>> floats;
    std::vector<float> left, right;
    for (int v = 0; v < kVoices; ++v)
    {
        std::vector<float> sample(kLength);
        for (int i = 0; i < kLength; ++i)
            sample[size_t(i)] = float(voices.samples[size_t(v)][size_t(i)]) / 32768.0f;
        floats.push_back(std::move(sample));
        const float pan = voices.pan[size_t(v)];
        // For pan p the left gain is volume × min(1, 1 - p) and the right gain is volume × min(1,
        // 1 + p); at p = 0.5 left is half the volume and right is the full volume.
        left.push_back(voices.volume[size_t(v)] * std::min(1.0f, 1.0f - pan));
        right.push_back(voices.volume[size_t(v)] * std::min(1.0f, 1.0f + pan));
    }
    std::vector<float> out(2 * kBlock);
    int position = 0;
    for (auto _ : state)
    {
        // out is cleared every block because all voices add into it.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const float* in = floats[size_t(v)].data() + position;
            const float l = left[size_t(v)], r = right[size_t(v)];
            for (int i = 0; i < kBlock; ++i)
            {
                // The output is interleaved stereo: even indices are left, odd indices are right.
                out[size_t(2 * i)] += in[i] * l;
                out[size_t(2 * i + 1)] += in[i] * r;
            }
        }
        // Position moves a whole block and wraps at kLength, which is a multiple of 1024, so every
        // 1024-sample read stays in bounds.
        position = (position + kBlock) % kLength;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainBlock);
} // namespace

VEZUD_BENCH_RATIO("mixer: 64 voices, one 1024-frame block / plain loop", "MixerBlock", "PlainBlock", 1.5, true);
