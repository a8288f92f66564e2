#pragma once

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

// Whether an 8x8 texture of this format, with the probe's 16-bit depth buffer, makes a complete framebuffer.
// Only meaningful inside GfxDevice::ProbeCapabilities, which owns the probe objects.
bool FramebufferFormatProbe(GLenum internalFormat, GLenum format, GLenum type);
