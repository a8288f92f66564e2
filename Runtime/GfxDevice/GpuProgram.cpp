/*
 * Recognises GPU program text by the fixed header it starts with. Text carrying any known header
 * is reported unusable, because this device runs fixed function only, and any other text passes.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kKnownHeaders[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",
                                     "!!GLES",     "!!ATIfs1.0",     "vs_1_1",     "vs_2_0",         "vs_3_0",
                                     "ps_2_0",     "ps_3_0",         "vs_dx11",    "ps_dx11",        "vs_360",
                                     "ps_360",     "sce_vp_rsx",     "sce_fp_rsx", "agal_vs",        "agal_ps"};
} // namespace

const char* FindGpuProgramHeader(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // This is a prefix match only: the text need only begin with the header, and nothing after it
    // is examined.
    for (const char* header : kKnownHeaders)
        if (std::strncmp(text, header, std::strlen(header)) == 0)
            return header;
    return nullptr;
}

bool IsGpuProgramUsable(const char* text)
{
    const char* header = FindGpuProgramHeader(text);
    if (header == nullptr)
        return true;
    if (std::strcmp(header, "!!ATIfs1.0") == 0)
        ConsolePrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
    return false;
}
