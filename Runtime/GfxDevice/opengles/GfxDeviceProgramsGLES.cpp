// GPU programs on the device: OpenGL ES 1.1 has none, so every request answers null.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

#include "External/shaderlab/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

GpuProgram* GfxDevice::CreateGpuProgram(const char* text, ShaderErrors& errors)
{
    if (text == nullptr)
        text = "";
    if (FindGpuProgramHeader(text) != nullptr)
    {
        IsGpuProgramUsable(text); // its console line for the retired kinds
        return nullptr;
    }
    if (std::strcmp(text, "!!error") == 0)
        ConsolePrintf("Shader had programs with errors, disabling subshader\n");
    else if (*text == '\0')
        errors.AddShaderError("Empty program string", -1, false);
    else
        errors.AddShaderError(Format("Unrecognized program string: %.10s ...", text), -1, false);
    return nullptr;
}
