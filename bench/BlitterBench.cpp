// The blitter on a 1024x1024 picture against plain loops doing the same work: RGB24 to RGBA32, and RGBA32 halved
// with bilinear filtering at the destination pixel centres.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Platform/Blitter/Blitter.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kSize = 1024;

// Uses the same seed on every call, so benchmarks that ask for the same count get identical bytes.
std::vector<uint8_t> RandomBytes(size_t count)
{
    std::mt19937 random(1024);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

const blitter::PixelFormat kRGB24 = blitter::MakePixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0);
// The masks place red in the lowest byte and alpha in the highest; RGB24 has a zero alpha mask.
const blitter::PixelFormat kRGBA32 = blitter::MakePixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

void BlitterRGB24ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 3);
    std::vector<uint8_t> destination(size_t(kSize) * kSize * 4);
    // The rows are tightly packed at 3 and 4 bytes per pixel.
    const blitter::Surface from = blitter::MakeSurface(kSize, kSize, kSize * 3, kRGB24, source.data());
    const blitter::Surface to = blitter::MakeSurface(kSize, kSize, kSize * 4, kRGBA32, destination.data());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(blitter::Blit(to, from, blitter::kBlitCopy));
        benchmark::ClobberMemory();
    }
    // Counts destination bytes, 4 MiB per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t(destination.size()));
}
BENCHMARK(BlitterRGB24ToRGBA32);

void PlainRGB24ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 3);
    std::vector<uint8_t> destination(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        for (int y = 0; y < kSize; ++y)
        {
            const uint8_t* in = source.data() + size_t(y) * kSize * 3;
            uint8_t* out = destination.data() + size_t(y) * kSize * 4;
            for (int x = 0; x < kSize; ++x, in += 3, out += 4)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                // Alpha is set to opaque because the source carries none.
                out[3] = 255;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(destination.size()));
}
BENCHMARK(PlainRGB24ToRGBA32);

void BlitterBilinearHalving(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> destination(size_t(kSize / 2) * (kSize / 2) * 4);
    const blitter::Surface from = blitter::MakeSurface(kSize, kSize, kSize * 4, kRGBA32, source.data());
    // The 512-pixel destination rows are tightly packed: 512 × 4 = kSize × 2 bytes.
    const blitter::Surface to = blitter::MakeSurface(kSize / 2, kSize / 2, kSize * 2, kRGBA32, destination.data());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(blitter::Blit(to, from, blitter::kBlitBilinear));
        benchmark::ClobberMemory();
    }
    // Counts source bytes, 4 MiB per iteration, so all the halving cases report in the same unit.
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}
BENCHMARK(BlitterBilinearHalving);

// Bilinear filtering as written plainly: each destination centre mapped into the source, four texels, four weights.
void PlainBilinearHalving(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> destination(size_t(kSize / 2) * (kSize / 2) * 4);
    const int width = kSize / 2;
    const int height = kSize / 2;
    // Maps destination index d to the source position of its pixel centre in 8.8 fixed point, p =
    // ((2d + 1) × sourceSize - size) × 256 / (2 × size). When halving 1024 to 512, d = 0 gives 512
    // × 256 / 1024 = 128: texel 0 with weight 128, halfway to texel 1.
    auto position = [](int d, int sourceSize, int size)
    {
        // max(0, ...) clamps centres that would map to the left of texel 0.
        const int64_t p = std::max<int64_t>(0, (int64_t(2 * d + 1) * sourceSize - size) * 256 / (2 * size));
        int i0 = int(p >> 8);
        int weight = int(p & 255);
        // The last texel has no right neighbour, so its weight drops to zero.
        if (i0 >= sourceSize - 1)
        {
            i0 = sourceSize - 1;
            weight = 0;
        }
        return std::pair<int, int>(i0, weight);
    };
    for (auto _ : state)
    {
        for (int y = 0; y < height; ++y)
        {
            const auto [y0, wy] = position(y, kSize, height);
            // Clamping y1 keeps the lower row inside the picture; with a weight of 0 it adds
            // nothing.
            const int y1 = std::min(y0 + 1, kSize - 1);
            for (int x = 0; x < width; ++x)
            {
                const auto [x0, wx] = position(x, kSize, width);
                const int x1 = std::min(x0 + 1, kSize - 1);
                const uint8_t* p00 = source.data() + (size_t(y0) * kSize + x0) * 4;
                const uint8_t* p10 = source.data() + (size_t(y0) * kSize + x1) * 4;
                const uint8_t* p01 = source.data() + (size_t(y1) * kSize + x0) * 4;
                const uint8_t* p11 = source.data() + (size_t(y1) * kSize + x1) * 4;
                uint8_t* out = destination.data() + (size_t(y) * width + x) * 4;
                // Each axis weight is out of 256, so the four products total 65,536; adding 32,768
                // before >> 16 rounds to the nearest value. With wx = wy = 128, each texel gets
                // 16,384, a quarter.
                for (int c = 0; c < 4; ++c)
                    out[c] = uint8_t((p00[c] * (256 - wx) * (256 - wy) + p10[c] * wx * (256 - wy) +
                                      p01[c] * (256 - wx) * wy + p11[c] * wx * wy + 32768) >>
                                     16);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}
BENCHMARK(PlainBilinearHalving);

// The least work that gives the same pixels: the rounded mean of each 2x2 block.
void PlainBoxHalving(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> destination(size_t(kSize / 2) * (kSize / 2) * 4);
    const int width = kSize / 2;
    for (auto _ : state)
    {
        for (int y = 0; y < kSize / 2; ++y)
        {
            const uint8_t* row0 = source.data() + size_t(2 * y) * kSize * 4;
            const uint8_t* row1 = row0 + kSize * 4;
            uint8_t* out = destination.data() + size_t(y) * width * 4;
            // x advances 4 bytes per output pixel, so 2x is the left source pixel of the pair and
            // 2x + 4 the right one; adding 2 before >> 2 rounds the mean of four.
            for (int x = 0; x < width * 4; x += 4)
                for (int c = 0; c < 4; ++c)
                    out[x + c] = uint8_t(
                        (row0[2 * x + c] + row0[2 * x + 4 + c] + row1[2 * x + c] + row1[2 * x + 4 + c] + 2) >> 2);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}
BENCHMARK(PlainBoxHalving);

// A lower-is-better target of 0.8: the blitter must take at most 80% of the plain loop's time.
VEZUD_BENCH_RATIO("blitter RGB24 to RGBA32 / plain loop", "BlitterRGB24ToRGBA32", "PlainRGB24ToRGBA32", 0.8, true);
VEZUD_BENCH_RATIO("blitter bilinear halving / plain bilinear loop", "BlitterBilinearHalving", "PlainBilinearHalving",
                  0.8, true);
// The same 0.8 bound applies against the cheapest loop that gives the same pixels.
VEZUD_BENCH_RATIO("blitter bilinear halving / plain 2x2 mean loop", "BlitterBilinearHalving", "PlainBoxHalving", 0.8,
                  true);
} // namespace
