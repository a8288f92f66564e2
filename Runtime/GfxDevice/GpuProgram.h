#pragma once

// A GPU program the device made from program text. This device runs fixed function only and makes none; the
// shader library still asks.
class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const = 0;
};

// False for every known program header ("!!ARBvp1.0", "vs_2_0" ...); "!!ATIfs1.0" also prints its console
// line. True for any other text.
bool IsGpuProgramUsable(const char* text);
// The known header the text starts with, or null.
const char* FindGpuProgramHeader(const char* text);
