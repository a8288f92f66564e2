// A frame of 1,000 ApplyPass calls alternating two passes (different blend, depth, cull and two texture
// stages) on the headless context, against the same GL state changes issued directly; the same pass 1,000
// times in a row shown per call.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
// Compares ShaderLab's ApplyPass against issuing the equivalent GL state by hand. The Scene, built
// on first use, parses two passes and binds two 1x1 textures as _A and _B in a property sheet.
// Each benchmark then makes kCalls calls per iteration and reports that many items. DirectFirst
// and DirectSecond hand-write the state each pass sets, using SetCombiner for the texture
// combiners. They must be kept in step with kShaderText.
constexpr int kCalls = 1000;

const char kShaderText[] =
    "Shader \"Bench\" { SubShader { "
    "Pass { Blend SrcAlpha OneMinusSrcAlpha Cull Back "
    "SetTexture [_A] { combine texture * primary } SetTexture [_B] { combine previous * texture } } "
    "Pass { Blend One One ZTest Always ZWrite Off Cull Off "
    "SetTexture [_B] { combine texture } SetTexture [_A] { combine previous + texture } } } }";

struct Scene
{
    HeadlessGL context{64, 64};
    GfxDevice* device = nullptr;
    SharedObjectPtr<ShaderLab::PropertySheet> sheetRef{new ShaderLab::PropertySheet()};
    // sheetRef is declared before sheet, so it is initialized first and sheet can bind to the
    // object it owns.
    ShaderLab::PropertySheet& sheet = *sheetRef;
    ShaderLab::Pass* passes[2] = {nullptr, nullptr};
    GLuint textures[2] = {0, 0};

    Scene()
    {
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        // Two 1x1 textures with the same pixel. These raw binds happen behind the device, which is
        // why InvalidateState follows them.
        glGenTextures(2, textures);
        for (GLuint texture : textures)
        {
            const UInt8 pixel[4] = {255, 128, 0, 255};
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
        device->InvalidateState();
        sheet.GetOrCreateTexture(ShaderLab::PropertyNameToID("_A")).texEnv->Bind(int(textures[0]), 2, nullptr, nullptr);
        sheet.GetOrCreateTexture(ShaderLab::PropertyNameToID("_B")).texEnv->Bind(int(textures[1]), 2, nullptr, nullptr);
        ShaderErrors errors;
        std::vector<int> used;
        std::unique_ptr<ShaderLab::ParserShader> shader =
            ShaderLab::ParseShaderText(kShaderText, sizeof(kShaderText) - 1, ShaderLab::kShaderRendererGLES, errors);
        for (int i = 0; i < 2; ++i)
        {
            passes[i] = ShaderLab::Pass::CreatePass(
                static_cast<const ShaderLab::ParserPass&>(*shader->subShaders[0].passes[i]), errors, used);
            // Each pass is checked against the sheet once during setup, before any timed
            // ApplyPass.
            passes[i]->IsSupported(&sheet);
        }
    }
    ~Scene()
    {
        // Passes are released whether or not a device was created; null entries are skipped.
        for (ShaderLab::Pass* pass : passes)
            if (pass != nullptr)
                pass->Release();
        if (device != nullptr)
        {
            glDeleteTextures(2, textures);
            SetGfxDeviceInstance(nullptr);
            VezudDelete(device, kMemRenderer);
        }
    }
};

Scene& GetScene()
{
    static LogCapture quiet; // the device's start-up lines
    static Scene scene;
    return scene;
}

struct EnvValue
{
    GLenum name;
    GLint value;
};

// One unit's combiner environment as the device sets it: combine mode, colour function and sources, scale,
// alpha function and sources, alpha scale.
void SetCombiner(const GLESFunctions& gl, GLint colorFunction, GLint source0, GLint source1)
{
    // Colour and alpha share the combine function and sources and differ only in operand:
    // GL_SRC_COLOR for RGB, GL_SRC_ALPHA for alpha. That makes thirteen calls per texture unit.
    const EnvValue values[] = {
        {GL_TEXTURE_ENV_MODE, GL_COMBINE}, {GL_COMBINE_RGB, colorFunction}, {GL_SRC0_RGB, source0},
        {GL_OPERAND0_RGB, GL_SRC_COLOR},   {GL_SRC1_RGB, source1},          {GL_OPERAND1_RGB, GL_SRC_COLOR},
    };
    for (const EnvValue& v : values)
        gl.TexEnvi(GL_TEXTURE_ENV, v.name, v.value);
    gl.TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0F);
    const EnvValue alpha[] = {
        {GL_COMBINE_ALPHA, colorFunction}, {GL_SRC0_ALPHA, source0},          {GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
        {GL_SRC1_ALPHA, source1},          {GL_OPERAND1_ALPHA, GL_SRC_ALPHA},
    };
    for (const EnvValue& v : alpha)
        gl.TexEnvi(GL_TEXTURE_ENV, v.name, v.value);
    gl.TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0F);
}

// The calls the device makes going from the second pass to the first, and back.
void DirectFirst(const GLESFunctions& gl, const GLuint* textures)
{
    // Pass 0 sets no ZTest or ZWrite, so here depth uses LEQUAL with test and writes on. Unit 0
    // gets _A and unit 1 gets _B.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.CullFace(GL_BACK);
    gl.Enable(GL_CULL_FACE);
    gl.BindTexture(GL_TEXTURE_2D, textures[0]);
    SetCombiner(gl, GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, textures[1]);
    SetCombiner(gl, GL_MODULATE, GL_PREVIOUS, GL_TEXTURE);
    // Ends on unit 0, so the other function's first BindTexture and combiner calls go to unit 0.
    gl.ActiveTexture(GL_TEXTURE0);
}

void DirectSecond(const GLESFunctions& gl, const GLuint* textures)
{
    // Blend One One, ZTest Always, ZWrite Off and Cull Off. Unit 0 gets _B as a replace, which
    // reads only its first source, and unit 1 adds _A.
    gl.BlendFunc(GL_ONE, GL_ONE);
    gl.DepthFunc(GL_ALWAYS);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    gl.BindTexture(GL_TEXTURE_2D, textures[1]);
    SetCombiner(gl, GL_REPLACE, GL_TEXTURE, GL_PREVIOUS);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, textures[0]);
    SetCombiner(gl, GL_ADD, GL_PREVIOUS, GL_TEXTURE);
    gl.ActiveTexture(GL_TEXTURE0);
}

void ApplyPassAlternating(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // Even calls apply pass 0 and odd calls apply pass 1, so every call changes blend, depth, cull
    // and both texture units.
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(s.passes[i & 1]->ApplyPass(&s.sheet));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ApplyPassAlternating)->Unit(benchmark::kMicrosecond);

void DirectGLAlternating(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const GLESFunctions& gl = GLES();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            // Same order as ApplyPassAlternating: even i matches pass 0 and odd i matches pass 1.
            // Each call issues its 36 or 35 GL calls without checking the current state.
            if (i & 1)
                DirectSecond(gl, s.textures);
            else
                DirectFirst(gl, s.textures);
        }
    s.device->InvalidateState(); // the device's shadow no longer matches GL
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(DirectGLAlternating)->Unit(benchmark::kMicrosecond);

// The same pass again: every setter finds its state unchanged.
void ApplySamePass(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(s.passes[0]->ApplyPass(&s.sheet));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ApplySamePass)->Unit(benchmark::kMicrosecond);
} // namespace

// The second benchmark issues every call unconditionally, so this ratio shows what ApplyPass adds
// on top of the raw state changes.
VEZUD_BENCH_RATIO("1,000 ApplyPass alternating two passes / the same GL state changes issued directly",
                  "ApplyPassAlternating", "DirectGLAlternating", 1.1, true);
