#pragma once

// The device's built-in shader parameters by name: the vectors, matrices and textures it keeps values for
// (BuiltinShaderParamValues), and the matrices a GPU program may bind. Each table is a list of (name, index)
// pairs sorted by byte-wise name order, aliases included; made on first use, destroyed at shader shutdown.
// Main thread, or the loading thread while the main thread leaves shaders alone.

enum
{
    kBuiltinVectorParamCount = 79,
    kBuiltinMatrixParamCount = 12,
    kBuiltinTextureParamCount = 14,
    kBuiltinGpuMatrixParamCount = 15
};

// The GPU-program matrices, by index.
enum BuiltinGpuMatrixParam
{
    kGpuMatrixMVP = 0,
    kGpuMatrixModelView0,
    kGpuMatrixObjectToWorld,
    kGpuMatrixProjection,
    kGpuMatrixWorldToObject,
    kGpuMatrixTransposeModelView0,
    kGpuMatrixInvTransModelView0,
    kGpuMatrixTexture0 // texture matrices 0 to 7: 7 to 14
};

void CreateBuiltinParamNameTables();
void DestroyBuiltinParamNameTables();

// Exact, case-sensitive lookups; each makes the tables when they do not exist yet.
bool FindBuiltinMatrixParam(const char* name, int& index);      // the GPU-program matrices
bool FindBuiltinVectorParam(const char* name, int& index);      // BuiltinShaderParamValues vectors
bool FindBuiltinMatrixValueParam(const char* name, int& index); // BuiltinShaderParamValues matrices
bool FindBuiltinTextureParam(const char* name, int& index);     // BuiltinShaderParamValues textures

// The primary name at an index (never an alias); null out of range.
const char* BuiltinVectorParamName(int index);
const char* BuiltinMatrixParamName(int index);
const char* BuiltinTextureParamName(int index);
const char* BuiltinGpuMatrixParamName(int index);
