#pragma once

namespace ShaderLab
{
// The fog mode passes use when their own is "global": the render settings' mode while their fog is on, else 0.
// The render settings set it; 0 until they do.
int GetGlobalFogMode();
void SetGlobalFogMode(int mode);
} // namespace ShaderLab
