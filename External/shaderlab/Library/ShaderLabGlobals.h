#pragma once

#include "Runtime/Math/Matrix4x4.h"

namespace ShaderLab
{
class PropertySheet;
class TexEnv;

// The shader library's shared state: the global property sheet (values set for every shader) and one default
// texture environment per dimension. Made once at graphics start-up; main thread.
void InitShaderLab();
void CleanupShaderLab();
bool IsShaderLabInitialized();

// Null before InitShaderLab.
PropertySheet* GetGlobalProperties();
// The default environment of a dimension (0 to 5); null before InitShaderLab or out of range.
TexEnv* GetDefaultTexEnv(int dimension);

int GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int lod);

// The environment a default texture name stands for: a built-in texture's device environment, else the global
// sheet's environment of that property; null when none.
TexEnv* FindDefaultTextureEnv(int propertyID);
// A matrix property: the device's built-in matrix, else the sheet's, else the global sheet's; null when none.
const Matrix4x4f* FindMatrixProperty(const PropertySheet* sheet, int propertyID);
// A texture stage's environment for a requested dimension (5 any): the device's built-in environment, the
// sheet's (or its default texture's), the global sheet's, else the default for the dimension. Only an
// environment with a texture of that dimension matches before the last step.
TexEnv* FindStageTexEnv(const PropertySheet* sheet, int propertyID, int dimension);
} // namespace ShaderLab
