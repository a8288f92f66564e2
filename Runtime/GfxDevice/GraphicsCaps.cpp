/*
 * Holds the single process-wide capabilities record, the video-memory estimate, and a lazily read
 * copy of the GL extension string with a whole-token search over it.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
GraphicsCaps s_GraphicsCaps;

// A separate flag, not an empty string, marks the list as read, so an empty list that was read is
// not asked for again.
bool s_ExtensionsRead = false;
std::string s_Extensions;
} // namespace

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

int EstimateVideoMemoryMB(int physicalMemoryMB)
{
    const int m = physicalMemoryMB;
    const int p = static_cast<int>(NextPowerOfTwo(static_cast<UInt32>(m)));
    const int fromPower = (p - m) < (p / 4) ? (p - m) : (p / 4);
    // For m = 200: p = 256, min(56, 64) = 56, and 56 beats 200 / 16 = 12, so the result is 56.
    return (m / 16) > fromPower ? (m / 16) : fromPower;
}

bool FindGLExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr || name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* found = std::strstr(start, name);
        if (found == nullptr)
            return false;
        const char* after = found + length;
        // found[-1] is read only past the start, because of the short-circuit. A hit inside a
        // longer token moves the search on; in "GL_fooGL_foo" both hits fail this check.
        if ((found == extensions || found[-1] == ' ') && (*after == ' ' || *after == '\0'))
            return true;
        start = after;
    }
}

bool HasGLExtension(const char* name)
{
    if (!s_ExtensionsRead)
    {
        // The GetString pointer may be absent from the table. A null answer leaves the flag unset,
        // so the next call reads again.
        const GLubyte* text = GLES().GetString ? GLES().GetString(GL_EXTENSIONS) : nullptr;
        if (text == nullptr)
            return false;
        s_Extensions = reinterpret_cast<const char*>(text);
        s_ExtensionsRead = true;
    }
    return FindGLExtension(s_Extensions.c_str(), name);
}

void ResetGLExtensionCache()
{
    s_ExtensionsRead = false;
    s_Extensions.clear();
}
