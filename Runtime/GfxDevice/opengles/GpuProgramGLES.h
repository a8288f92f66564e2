#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"

// The device's program kind: never supported on OpenGL ES 1.1.
class GpuProgramGLES : public GpuProgram
{
public:
    bool IsSupported() const override { return false; }
};
