// Feeds arbitrary text to the shader scanner and grammar, then builds, tests and applies every pass of what
// parsed on a device over the recording GL table. The text sits in a buffer of its exact size, so any read past
// its end is caught; every parse record and pass is freed at the end.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "External/shaderlab/Library/ShaderLabScanner.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Testing/GLESRecorder.h"

namespace
{
// The device on the recording table, made once.
GfxDevice& RecordedDevice()
{
    static GLESRecorder* recorder = new GLESRecorder();
    static GfxDevice* device = nullptr;
    if (device == nullptr)
    {
        device = VEZUD_NEW(GfxDevice, kMemRenderer)();
        SetGfxDeviceInstance(device);
    }
    recorder->Clear();
    return *device;
}

void BuildAndApplyPasses(const ShaderLab::ParserShader& shader, ShaderErrors& errors)
{
    RecordedDevice();
    std::vector<int> usedIDs;
    for (const ShaderLab::ParserSubShader& subShader : shader.subShaders)
    {
        ChannelAssigns channels;
        for (const std::unique_ptr<ShaderLab::ParserBasePass>& parsed : subShader.passes)
        {
            ShaderLab::Pass* pass = nullptr;
            if (parsed->kind == ShaderLab::ParserBasePass::kNormal)
                pass = ShaderLab::Pass::CreatePass(static_cast<const ShaderLab::ParserPass&>(*parsed), errors, usedIDs);
            else if (parsed->kind == ShaderLab::ParserBasePass::kGrab)
                pass = ShaderLab::Pass::CreateGrabPass(static_cast<const ShaderLab::ParserGrabPass&>(*parsed));
            if (pass == nullptr)
                continue;
            pass->IsSupported(nullptr);
            pass->ComputeLightMode();
            pass->ComputeChannels(channels, nullptr);
            pass->ApplyPass(nullptr);
            pass->Release();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> text(data, data + size);
    const char* bytes = text.empty() ? nullptr : text.data();

    // The scanner alone: every token up to the end, with a bound on the count.
    {
        ShaderErrors errors;
        ShaderLab::ShaderLabScanner scanner(bytes, text.size(), errors);
        ShaderLab::ShaderTokenValue value;
        for (size_t i = 0; i <= text.size() + 1; ++i)
            if (scanner.Next(value) == ShaderLab::kTokEnd)
                break;
    }

    ShaderErrors errors;
    std::unique_ptr<ShaderLab::ParserShader> shader =
        ShaderLab::ParseShaderText(bytes, text.size(), ShaderLab::kShaderRendererGLES, errors);
    if (shader == nullptr && !errors.HasErrors())
        abort(); // a refused text always says why
    if (shader != nullptr)
        BuildAndApplyPasses(*shader, errors);
    return 0;
}
