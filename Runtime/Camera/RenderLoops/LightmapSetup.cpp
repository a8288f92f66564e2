/*
 * Turns a lightmap index into the three device texture IDs stored for it and makes them current.
 * SetupObjectLightmaps switches the lightmap keywords, puts the black texture in place of missing
 * maps, and writes the textures, the scale-offset vector and, optionally, a scale-offset matrix
 * into the device's builtin parameter values. The parameter slots are looked up by name and cached
 * in a function-local static.
 */
#include "Runtime/Camera/RenderLoops/LightmapSetup.h"

#include "External/shaderlab/Library/ShaderKeywords.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Camera/RenderLoops/RenderKeywords.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"

namespace
{
// The device's lightmap parameters, by name once.
struct LightmapParams
{
    int textures[3] = {-1, -1, -1}; // lightmap, indirect, third
    int scaleOffset = -1;
    int matrix = -1;
};

const LightmapParams& GetLightmapParams()
{
    static LightmapParams params;
    // The matrix slot is looked up last, and while it stays -1 all five lookups run again on each
    // call.
    if (params.matrix == -1)
    {
        FindBuiltinTextureParam("vezud_Lightmap", params.textures[0]);
        FindBuiltinTextureParam("vezud_LightmapInd", params.textures[1]);
        FindBuiltinTextureParam("vezud_LightmapThird", params.textures[2]);
        FindBuiltinVectorParam("vezud_LightmapST", params.scaleOffset);
        FindBuiltinMatrixValueParam("vezud_LightmapMatrix", params.matrix);
    }
    return params;
}

void Switch(int on, int off)
{
    ShaderKeywords::Enable(on);
    ShaderKeywords::Disable(off);
}
} // namespace

LightmapRecord GetLightmapRecord(const LightmapSettings* settings, int lightmapIndex)
{
    LightmapRecord record;
    // No settings, a negative index or one not below the texture ID count gives a record of zeros.
    if (settings == nullptr || lightmapIndex < 0 || lightmapIndex >= settings->GetTextureIDCount())
        return record;
    // IDs are stored three per index, so index 1 reads entries 3, 4 and 5.
    const int* ids = settings->GetTextureIDs() + lightmapIndex * 3;
    record.lightmap = ids[0];
    record.indirect = ids[1];
    record.third = ids[2];
    return record;
}

bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset,
                          bool setMatrix)
{
    const RenderKeywords& keywords = GetRenderKeywords();
    LightmapRecord record = GetLightmapRecord(settings, lightmapIndex);
    // A zero lightmap ID means unlit: both keyword pairs switch to off, and the device parameters
    // are left untouched.
    if (record.lightmap == 0)
    {
        Switch(keywords.lightmapOff, keywords.lightmapOn);
        Switch(keywords.dirLightmapOff, keywords.dirLightmapOn);
        return false;
    }
    Switch(keywords.lightmapOn, keywords.lightmapOff);
    // Only mode 2 turns directional lightmaps on.
    if (settings->GetLightmapsMode() == 2)
        Switch(keywords.dirLightmapOn, keywords.dirLightmapOff);
    else
        Switch(keywords.dirLightmapOff, keywords.dirLightmapOn);
    const int black = GetBlackTextureID();
    // Missing secondary maps are replaced by the black texture, so those slots are never bound to
    // ID 0.
    if (record.indirect == 0)
        record.indirect = black;
    if (record.third == 0)
        record.third = black;

    GfxDevice* device = GfxDeviceInstance();
    // Without a device the keywords are still switched, and the object still counts as
    // lightmapped.
    if (device == nullptr)
        return true;
    const LightmapParams& params = GetLightmapParams();
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const int ids[3] = {record.lightmap, record.indirect, record.third};
    // Slots whose name lookup did not set them stay -1 and are skipped.
    for (int i = 0; i < 3; ++i)
        if (params.textures[i] >= 0)
            values.textures[params.textures[i]].Bind(ids[i], ShaderLab::kTexDim2D, nullptr, nullptr);
    if (params.scaleOffset >= 0)
        values.vectors[params.scaleOffset] = scaleOffset;
    if (setMatrix && params.matrix >= 0)
    {
        Matrix4x4f& matrix = values.matrices[params.matrix];
        // Starting from identity, elements 0 and 5 take the x and y scale and 12 and 13 the
        // offsets, so (0.5, 0.25, 0.1, 0.2) yields the array expected in the tests.
        matrix = Matrix4x4f::identity;
        matrix[0] = scaleOffset.x;
        matrix[5] = scaleOffset.y;
        matrix[12] = scaleOffset.z;
        matrix[13] = scaleOffset.w;
    }
    return true;
}
