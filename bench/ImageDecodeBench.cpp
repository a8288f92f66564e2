// A 1024x1024 RGBA PNG (a gradient with noise, written at zlib level 1 as the engine writes) decoded into a
// texture against the library's simplified reader decoding the same file into a buffer.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/PlayerClasses.h"
#include "bench/BenchRatio.h"

namespace
{
// 1024 × 1024 RGBA is 4,194,304 decoded bytes, the figure both benchmarks report per iteration.
constexpr int kSize = 1024;

const std::vector<UInt8>& PNGFile()
{
    // The file is generated and encoded once, with the fixed seed 29, and shared by both readers.
    static const std::vector<UInt8> s_File = []
    {
        Image image(kSize, kSize, kTexFormatRGBA32);
        std::mt19937 random(29);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                UInt8* p = image.GetRowPtr(y) + x * 4;
                // The noise runs 0 to 15 and wraps on conversion: at x = 1023 with noise 15, red
                // is 255 + 15 = 270, stored as 14; blue peaks at (1023 + 1023) / 8 = 255, and
                // alpha runs 240 to 255.
                const int noise = int(random() % 16);
                p[0] = UInt8(x / 4 + noise);
                p[1] = UInt8(y / 4 + noise);
                p[2] = UInt8((x + y) / 8);
                p[3] = UInt8(255 - noise);
            }
        std::vector<UInt8> file;
        EncodeImageToPNG(image, file);
        return file;
    }();
    return s_File;
}

void PNGIntoTexture(benchmark::State& state)
{
    RegisterPlayerClassesOnce();
    const std::vector<UInt8>& file = PNGFile();
    // One texture is decoded into on every iteration and destroyed after the loop.
    Texture2D* texture = ProduceObject<Texture2D>();
    texture->ResetToDefaults();
    std::string error;
    for (auto _ : state)
        if (!LoadPNGIntoTexture(*texture, file.data(), file.size(), error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
    Object::DestroyLocked(texture);
    state.SetBytesProcessed(state.iterations() * int64_t(kSize) * kSize * 4);
}
BENCHMARK(PNGIntoTexture)->Unit(benchmark::kMillisecond);

void PNGSimplifiedRead(benchmark::State& state)
{
    const std::vector<UInt8>& file = PNGFile();
    std::vector<UInt8> pixels(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        // The image struct is zeroed and given its version on every iteration, as the simplified
        // API needs before each begin call.
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        {
            state.SkipWithError(image.message);
            break;
        }
        // RGBA output matches the 4 bytes per pixel of the texture path.
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 lets the library use packed rows, filling exactly the 4,194,304-byte
        // buffer; no background or colour map is given.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        {
            state.SkipWithError(image.message);
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSize) * kSize * 4);
}
BENCHMARK(PNGSimplifiedRead)->Unit(benchmark::kMillisecond);
} // namespace

// Compares the texture path's speed with the library's simplified reader on the same file.
VEZUD_BENCH_RATIO("1024x1024 RGBA PNG into a texture: speed against the library's simplified reader", "PNGIntoTexture",
                  "PNGSimplifiedRead", 0.9, false);
