// A 1024x1024 RGBA32 mip chain uploaded through the device against glTexImage2D of the same levels; the ARGB32
// chain (converted to RGBA32 level by level) shown for reference. Each upload ends with glFinish.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Testing/HeadlessGL.h"
#include "bench/BenchRatio.h"

namespace
{
// UploadScene is created on first use. It opens a 16x16 headless GL context, installs a GLES
// device and fills one RGBA32-sized mip chain with random bytes. If the context fails, it prints
// the error and leaves device null, and the benchmarks then skip. Upload times the device's
// whole-chain upload in the given format, while PlainTexImage2D uploads the same bytes level by
// level itself. Each pass ends in glFinish, so the driver's work falls inside the timing.
constexpr int kSize = 1024;

struct UploadScene
{
    HeadlessGL context{16, 16};
    GfxDevice* device = nullptr;
    std::vector<UInt8> chain;
    int levels = MipLevelCount(kSize, kSize, 1);
    // One texture ID serves all iterations, so each upload replaces the same texture.
    int textureID = CreateTextureID();

    UploadScene()
    {
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        chain.resize(size_t(MipChainSize(kSize, kSize, kTexFormatRGBA32)));
        std::mt19937 random(26);
        for (UInt8& byte : chain)
            byte = UInt8(random());
    }
    // The instance is cleared before the device it refers to is deleted.
    ~UploadScene()
    {
        SetGfxDeviceInstance(nullptr);
        if (device != nullptr)
            VezudDelete(device, kMemRenderer);
    }
};

UploadScene& Scene()
{
    static UploadScene scene;
    return scene;
}

void Upload(benchmark::State& state, int format)
{
    UploadScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
    {
        // The same chain bytes are passed for both formats, along with the full level count.
        scene.device->UploadTexture2D(scene.textureID, 2, scene.chain.data(), int(scene.chain.size()), kSize, kSize,
                                      format, scene.levels, 1, 0, 0, 0);
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(scene.chain.size()));
}

void DeviceUploadRGBA32(benchmark::State& state)
{
    Upload(state, kTexFormatRGBA32);
}
BENCHMARK(DeviceUploadRGBA32)->Unit(benchmark::kMillisecond);

void DeviceUploadARGB32(benchmark::State& state)
{
    Upload(state, kTexFormatARGB32);
}
BENCHMARK(DeviceUploadARGB32)->Unit(benchmark::kMillisecond);

void PlainTexImage2D(benchmark::State& state)
{
    UploadScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    for (auto _ : state)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        // Rows are read tightly packed, with no padding between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const UInt8* level = scene.chain.data();
        // Width halves each level and stays at 1 at the bottom; the offset grows by w * w * 4,
        // e.g. 4,194,304 bytes after level 0 and 5,242,880 after level 1.
        for (int i = 0, w = kSize; i<scene.levels; ++i, w = w> 1 ? w / 2 : 1)
        {
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(w) * size_t(w) * 4;
        }
        glFinish();
    }
    glDeleteTextures(1, &name);
    state.SetBytesProcessed(state.iterations() * int64_t(scene.chain.size()));
}
BENCHMARK(PlainTexImage2D)->Unit(benchmark::kMillisecond);

VEZUD_BENCH_RATIO("1024x1024 RGBA32 mip chain through the device / glTexImage2D of the same levels",
                  "DeviceUploadRGBA32", "PlainTexImage2D", 0.95, true);
VEZUD_BENCH_REFERENCE("1024x1024 ARGB32 mip chain through the device (converted) / glTexImage2D of RGBA32 levels",
                      "DeviceUploadARGB32", "PlainTexImage2D");
} // namespace
