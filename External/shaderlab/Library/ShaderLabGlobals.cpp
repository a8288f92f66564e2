/*
 * Holds the shader library's process-wide state and answers property lookups against it.
 * InitShaderLab makes the global property sheet and one default texture environment per dimension,
 * and routes programs' keyword-name lookup to the keyword table. CleanupShaderLab releases these
 * and clears property names, tags and keywords. The Find functions search in a fixed order: the
 * graphics device's built-in values, then a given sheet, then the global sheet, and for textures
 * finally the per-dimension default. Both calls check the initialized flag, so a repeated Init, or
 * a Cleanup without Init, does nothing.
 */
#include "External/shaderlab/Library/ShaderLabGlobals.h"

#include <climits>

#include "External/shaderlab/Library/Program.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderKeywords.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace ShaderLab
{
namespace
{
bool g_Initialized = false;
PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_DefaultTexEnvs[kTexDimCount] = {};
// INT_MAX is the starting maximum LOD, and every InitShaderLab resets it to this value.
int g_GlobalMaximumLOD = INT_MAX;

TexEnv* BuiltinTexEnv(int propertyID)
{
    const int index = BuiltinPropertyIndex(propertyID);
    // Gives null when there is no device, or when the built-in index lies past the device's
    // texture table.
    if (GfxDeviceInstance() == nullptr || index >= BuiltinShaderParamValues::kTextureCount)
        return nullptr;
    return &GetGfxDevice().GetBuiltinParamValues().textures[index];
}

bool Matches(const TexEnv* env, int dimension)
{
    // A null or textureless environment never matches, and kTexDimAny accepts any bound dimension.
    return env != nullptr && env->HasTexture() && (dimension == kTexDimAny || env->GetBoundDimension() == dimension);
}
} // namespace

void InitShaderLab()
{
    if (g_Initialized)
        return;
    g_Initialized = true;
    g_GlobalMaximumLOD = INT_MAX;
    // From here on, programs resolve keyword names through the keyword table.
    Program::SetKeywordIndexLookup(&ShaderKeywords::GetIndexOfName);
    g_GlobalProperties = new PropertySheet();
    for (int dimension = 0; dimension < kTexDimCount; ++dimension)
    {
        g_DefaultTexEnvs[dimension] = new TexEnv(dimension, kTexGenNone, nullptr, nullptr);
    }
}

void CleanupShaderLab()
{
    if (!g_Initialized)
        return;
    g_Initialized = false;
    if (g_GlobalProperties != nullptr)
        g_GlobalProperties->Release();
    g_GlobalProperties = nullptr;
    for (TexEnv*& env : g_DefaultTexEnvs)
    {
        delete env; // leaves its texture's list
        env = nullptr;
    }
    CleanupPropertyNames();
    ClearShaderTags();
    ShaderKeywords::Cleanup();
}

bool IsShaderLabInitialized()
{
    return g_Initialized;
}

PropertySheet* GetGlobalProperties()
{
    return g_GlobalProperties;
}

TexEnv* GetDefaultTexEnv(int dimension)
{
    return dimension >= 0 && dimension < kTexDimCount ? g_DefaultTexEnvs[dimension] : nullptr;
}

int GetGlobalMaximumLOD()
{
    return g_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(int lod)
{
    g_GlobalMaximumLOD = lod;
}

TexEnv* FindDefaultTextureEnv(int propertyID)
{
    // A property ID of -1 gives null without touching the device or the global sheet.
    if (propertyID == -1)
        return nullptr;
    // A built-in texture ID goes only to the device, and the global sheet is never searched for
    // it.
    if (IsBuiltinTextureID(propertyID))
        return BuiltinTexEnv(propertyID);
    return g_GlobalProperties != nullptr ? g_GlobalProperties->GetTexEnv(propertyID) : nullptr;
}

const Matrix4x4f* FindMatrixProperty(const PropertySheet* sheet, int propertyID)
{
    if (IsBuiltinMatrixID(propertyID))
    {
        const int index = BuiltinPropertyIndex(propertyID);
        if (GfxDeviceInstance() == nullptr || index >= BuiltinShaderParamValues::kMatrixCount)
            return nullptr;
        return &GetGfxDevice().GetBuiltinParamValues().matrices[index];
    }
    // A sheet's own matrix shadows the global sheet's value for the same property.
    if (sheet != nullptr)
        if (const Matrix4x4f* matrix = sheet->GetMatrix(propertyID))
            return matrix;
    return g_GlobalProperties != nullptr ? g_GlobalProperties->GetMatrix(propertyID) : nullptr;
}

TexEnv* FindStageTexEnv(const PropertySheet* sheet, int propertyID, int dimension)
{
    // A built-in environment without a texture of this dimension falls through to the sheet
    // lookups instead of ending the search.
    if (IsBuiltinTextureID(propertyID))
    {
        TexEnv* builtin = BuiltinTexEnv(propertyID);
        if (Matches(builtin, dimension))
            return builtin;
    }
    if (sheet != nullptr)
        if (TexEnv* env = sheet->GetTexEnv(propertyID))
        {
            if (Matches(env, dimension))
                return env;
            // When the sheet's environment has no matching texture, its default texture name is
            // resolved through FindDefaultTextureEnv, which gives a built-in or a global
            // environment.
            TexEnv* fallback = FindDefaultTextureEnv(env->GetDefaultTextureName());
            if (Matches(fallback, dimension))
                return fallback;
        }
    if (g_GlobalProperties != nullptr)
    {
        TexEnv* global = g_GlobalProperties->GetTexEnv(propertyID);
        if (Matches(global, dimension))
            return global;
    }
    // This step returns the dimension's default whether it has a texture or not, and null for an
    // out-of-range dimension or before InitShaderLab.
    return GetDefaultTexEnv(dimension);
}
} // namespace ShaderLab
