// 1,000 Material::SetPass calls alternating two materials (each two textures, different blend, depth and cull)
// on the headless context, against ApplyPass of the same two passes with the materials' sheets.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
// An even count, so each of the two materials gets exactly 500 calls per iteration.
constexpr int kCalls = 1000;

// BenchA blends SrcAlpha OneMinusSrcAlpha with back-face culling and binds _A then _B; BenchB
// blends One One with ZTest Always, ZWrite Off and Cull Off and binds _B then _A. As a result,
// each switch between them changes blend, depth, cull and texture order.
const char* const kShaderTexts[2] = {
    "Shader \"BenchA\" { Properties { _A (\"\", 2D) = \"white\" {} _B (\"\", 2D) = \"white\" {} }"
    " SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha Cull Back"
    " SetTexture [_A] { combine texture * primary } SetTexture [_B] { combine previous * texture } } } }",
    "Shader \"BenchB\" { Properties { _A (\"\", 2D) = \"white\" {} _B (\"\", 2D) = \"white\" {} }"
    " SubShader { Pass { Blend One One ZTest Always ZWrite Off Cull Off"
    " SetTexture [_B] { combine texture } SetTexture [_A] { combine previous + texture } } } }"};

// Generator callback for the textures: the four int arguments are ignored and every pixel gets the
// same four RGBA bytes.
void Orange(int, int, int, int, UInt8* pixel)
{
    pixel[0] = 255;
    pixel[1] = 128;
    pixel[2] = 0;
    pixel[3] = 255;
}

struct Scene
{
    // A member initialiser, so the context exists before the constructor body checks IsValid.
    HeadlessGL context{64, 64};
    GfxDevice* device = nullptr;
    Vezud::Material* materials[2] = {nullptr, nullptr};
    ShaderLab::Pass* passes[2] = {nullptr, nullptr};

    // If the context fails, device stays null; both benchmarks skip on that, and the destructor
    // returns early on it too.
    Scene()
    {
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        // The device is installed as the current instance before the engine is initialised and
        // before any texture or shader is created.
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        InitializeEngineCore();
        InitializeEngineGraphics();
        Texture2D* textures[2];
        // Two 4 x 4 RGBA32 textures; both are filled by Orange.
        for (Texture2D*& texture : textures)
            texture = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &Orange, false);
        for (int i = 0; i < 2; ++i)
        {
            Shader* shader = ProduceObject<Shader>();
            shader->ResetToDefaults();
            shader->SetScriptText(kShaderTexts[i]);
            materials[i] = Vezud::Material::CreateFromShader(shader, 0);
            // Material i takes texture i as _A and the other texture as _B, so the two materials
            // bind the same textures crosswise.
            materials[i]->SetTexture(ShaderLab::PropertyNameToID("_A"), textures[i]);
            materials[i]->SetTexture(ShaderLab::PropertyNameToID("_B"), textures[1 - i]);
            // The pass is kept for ApplyPassWithSheetsAlternating; the SetPass(0) during set-up
            // means each material's pass has already been applied once before any timed loop.
            passes[i] = shader->GetShaderLabShader()->GetSubShader(0).GetPass(0);
            materials[i]->SetPass(0);
        }
    }
    ~Scene()
    {
        // Teardown runs only if set-up got far enough to create the device.
        if (device == nullptr)
            return;
        ShutdownEngine();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
    }
};

Scene& GetScene()
{
    // Constructed before scene, and statics are destroyed in reverse order, so the capture is
    // active both while the scene starts and while it shuts down.
    static LogCapture quiet; // the device's and the engine's start-up lines
    static Scene scene;
    return scene;
}

void MaterialSetPassAlternating(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(s.materials[i & 1]->SetPass(0));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(MaterialSetPassAlternating)->Unit(benchmark::kMicrosecond);

void ApplyPassWithSheetsAlternating(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // The sheets are fetched once, outside the timed loop, so that only ApplyPass is measured.
    ShaderLab::PropertySheet* sheets[2] = {&s.materials[0]->GetProperties(), &s.materials[1]->GetProperties()};
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(s.passes[i & 1]->ApplyPass(sheets[i & 1]));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ApplyPassWithSheetsAlternating)->Unit(benchmark::kMicrosecond);
} // namespace

// Plain names without "/real_time", since neither benchmark is registered with UseRealTime.
VEZUD_BENCH_RATIO("1,000 Material::SetPass alternating two materials / ApplyPass of their passes with their sheets",
                  "MaterialSetPassAlternating", "ApplyPassWithSheetsAlternating", 1.05, true);
