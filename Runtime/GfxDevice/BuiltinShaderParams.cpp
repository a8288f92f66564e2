/*
 * Maps built-in shader parameter names to indices, and indices back to names, in four families:
 * GPU matrices, vectors, matrix values and textures. Name lookups search sorted tables of name and
 * index pairs, which also hold alias names resolving to an existing index; index lookups read the
 * fixed name arrays, so they always return the canonical name and never an alias. The tables are
 * built once, on the first lookup or by CreateBuiltinParamNameTables, and freed by
 * DestroyBuiltinParamNameTables; a lookup after that builds them again.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A name's position in this array is the index lookups return and reverse lookups read, so
// reordering it changes every index.
const char* const kGpuMatrixNames[kBuiltinGpuMatrixParamCount] = {"glstate_matrix_mvp",
                                                                  "glstate_matrix_modelview0",
                                                                  "_Object2World",
                                                                  "glstate_matrix_projection",
                                                                  "_World2Object",
                                                                  "glstate_matrix_transpose_modelview0",
                                                                  "glstate_matrix_invtrans_modelview0",
                                                                  "glstate_matrix_texture0",
                                                                  "glstate_matrix_texture1",
                                                                  "glstate_matrix_texture2",
                                                                  "glstate_matrix_texture3",
                                                                  "glstate_matrix_texture4",
                                                                  "glstate_matrix_texture5",
                                                                  "glstate_matrix_texture6",
                                                                  "glstate_matrix_texture7"};

// Aliases below refer to entries here by position, so an insertion or reordering must be matched
// in kVectorAliases.
const char* const kVectorNames[kBuiltinVectorParamCount] = {"vezud_LightColor0",
                                                            "vezud_LightColor1",
                                                            "vezud_LightColor2",
                                                            "vezud_LightColor3",
                                                            "vezud_LightPosition0",
                                                            "vezud_LightPosition1",
                                                            "vezud_LightPosition2",
                                                            "vezud_LightPosition3",
                                                            "glstate_light0_spotDirection",
                                                            "glstate_light1_spotDirection",
                                                            "glstate_light2_spotDirection",
                                                            "glstate_light3_spotDirection",
                                                            "vezud_LightAtten0",
                                                            "vezud_LightAtten1",
                                                            "vezud_LightAtten2",
                                                            "vezud_LightAtten3",
                                                            "glstate_lightmodel_ambient",
                                                            "_WorldSpaceLightPos0",
                                                            "_LightColor0",
                                                            "_WorldSpaceCameraPos",
                                                            "_ProjectionParams",
                                                            "_ScreenParams",
                                                            "_ZBufferParams",
                                                            "_LightPositionRange",
                                                            "vezud_Ambient",
                                                            "vezud_LightmapFade",
                                                            "_ShadowOffsets0",
                                                            "_ShadowOffsets1",
                                                            "_ShadowOffsets2",
                                                            "_ShadowOffsets3",
                                                            "_LightShadowData",
                                                            "vezud_LightShadowBias",
                                                            "_LightSplitsNear",
                                                            "_LightSplitsFar",
                                                            "vezud_ShadowSplitSpheres0",
                                                            "vezud_ShadowSplitSpheres1",
                                                            "vezud_ShadowSplitSpheres2",
                                                            "vezud_ShadowSplitSpheres3",
                                                            "vezud_ShadowSplitSqRadii",
                                                            "vezud_ShadowFadeCenterAndType",
                                                            "vezud_Scale",
                                                            "vezud_SHAr",
                                                            "vezud_SHAg",
                                                            "vezud_SHAb",
                                                            "vezud_SHBr",
                                                            "vezud_SHBg",
                                                            "vezud_SHBb",
                                                            "vezud_SHC",
                                                            "_Time",
                                                            "_SinTime",
                                                            "_CosTime",
                                                            "_PiTime",
                                                            "vezud_4LightPosX0",
                                                            "vezud_4LightPosY0",
                                                            "vezud_4LightPosZ0",
                                                            "vezud_4LightAtten0",
                                                            "vezud_LightmapST",
                                                            "vezud_FogStart",
                                                            "vezud_FogEnd",
                                                            "vezud_FogDensity",
                                                            "vezud_FogColor",
                                                            "vezud_ColorSpaceGrey",
                                                            "vezud_NPOTScale",
                                                            "white_TexelSize",
                                                            "black_TexelSize",
                                                            "red_TexelSize",
                                                            "gray_TexelSize",
                                                            "grey_TexelSize",
                                                            "grayscaleRamp_TexelSize",
                                                            "greyscaleRamp_TexelSize",
                                                            "bump_TexelSize",
                                                            "lightmap_TexelSize",
                                                            "vezud_Lightmap_TexelSize",
                                                            "vezud_LightmapInd_TexelSize",
                                                            "vezud_LightmapThird_TexelSize",
                                                            "_LightTextureB0_TexelSize",
                                                            "_GUIClipTexture_TexelSize",
                                                            "_DitherMaskLOD_TexelSize",
                                                            "vezud_RandomRotation16_TexelSize"};

// One entry of a lookup table: a name and its index in its family's array. Fill also uses it for
// canonical names, whose index is their own position.
struct Alias
{
    const char* name;
    int index;
};

// A lookup of an alias yields the same index as the canonical name, e.g. glstate_light1_position
// gives 5, whose reverse lookup returns vezud_LightPosition1.
const Alias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},      {"glstate_light1_diffuse", 1},      {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},      {"glstate_light0_position", 4},     {"glstate_light1_position", 5},
    {"glstate_light2_position", 6},     {"glstate_light3_position", 7},     {"glstate_light0_attenuation", 12},
    {"glstate_light1_attenuation", 13}, {"glstate_light2_attenuation", 14}, {"glstate_light3_attenuation", 15}};

// Read by BuiltinMatrixParamName and FindBuiltinMatrixValueParam, not by the GPU matrix functions.
const char* const kMatrixNames[kBuiltinMatrixParamCount] = {
    "_WorldToCamera",     "_CameraToWorld", "_World2Shadow",         "_World2Shadow1",
    "_World2Shadow2",     "_World2Shadow3", "vezud_LightmapMatrix",  "_Projector",
    "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0"};

// Two aliases share index 2: vezud_World2Shadow and vezud_World2Shadow0 both resolve like
// _World2Shadow, and BuiltinMatrixParamName(2) returns _World2Shadow.
const Alias kMatrixAliases[] = {{"vezud_World2Shadow", 2},
                                {"vezud_World2Shadow0", 2},
                                {"vezud_World2Shadow1", 3},
                                {"vezud_World2Shadow2", 4},
                                {"vezud_World2Shadow3", 5}};

const char* const kTextureNames[kBuiltinTextureParamCount] = {"white",
                                                              "black",
                                                              "red",
                                                              "gray",
                                                              "grey",
                                                              "grayscaleRamp",
                                                              "greyscaleRamp",
                                                              "bump",
                                                              "lightmap",
                                                              "vezud_Lightmap",
                                                              "vezud_LightmapInd",
                                                              "vezud_LightmapThird",
                                                              "_DitherMaskLOD",
                                                              "vezud_RandomRotation16"};

// Sorted by name once Fill returns; Find relies on that order.
typedef std::vector<Alias> NameTable;

struct NameTables
{
    NameTable gpuMatrices, vectors, matrices, textures;
};

// Null until the tables are built and again after they are destroyed.
NameTables* g_Tables = nullptr;

// Byte-wise and case-sensitive; sort and lower_bound use this same comparator, so lookups agree
// with the table order.
bool NameLess(const Alias& a, const Alias& b)
{
    return std::strcmp(a.name, b.name) < 0;
}

// Canonical names get their own position as index, aliases keep theirs, and the whole table is
// sorted once. The reserve makes the pushes grow the vector at most once.
void Fill(NameTable& table, const char* const* names, int count, const Alias* aliases, int aliasCount)
{
    table.reserve(count + aliasCount);
    for (int i = 0; i < count; ++i)
        table.push_back({names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        table.push_back(aliases[i]);
    std::sort(table.begin(), table.end(), NameLess);
}

// Builds the tables on first use, so lookups work without an explicit CreateBuiltinParamNameTables
// call.
NameTables& Tables()
{
    if (g_Tables == nullptr)
        CreateBuiltinParamNameTables();
    return *g_Tables;
}

// lower_bound gives the first entry not less than the name, so an exact strcmp match is still
// needed; a null name or a miss returns false and leaves index untouched.
bool Find(const NameTable& table, const char* name, int& index)
{
    if (name == nullptr)
        return false;
    auto it = std::lower_bound(table.begin(), table.end(), Alias{name, 0}, NameLess);
    if (it == table.end() || std::strcmp(it->name, name) != 0)
        return false;
    index = it->index;
    return true;
}

// Negative or out-of-range indices give null instead of reading past the array.
const char* NameAt(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}
} // namespace

// The early return makes repeated calls do nothing while the tables exist.
void CreateBuiltinParamNameTables()
{
    if (g_Tables != nullptr)
        return;
    g_Tables = new NameTables;
    // GPU matrices and textures have no aliases, hence the null alias list and zero count.
    Fill(g_Tables->gpuMatrices, kGpuMatrixNames, kBuiltinGpuMatrixParamCount, nullptr, 0);
    Fill(g_Tables->vectors, kVectorNames, kBuiltinVectorParamCount, kVectorAliases, std::size(kVectorAliases));
    Fill(g_Tables->matrices, kMatrixNames, kBuiltinMatrixParamCount, kMatrixAliases, std::size(kMatrixAliases));
    Fill(g_Tables->textures, kTextureNames, kBuiltinTextureParamCount, nullptr, 0);
}

void DestroyBuiltinParamNameTables()
{
    // Deleting null does nothing, so calling this twice or before creation is harmless; the reset
    // lets Tables rebuild later.
    delete g_Tables;
    g_Tables = nullptr;
}

// Searches the GPU matrix names; the names of kMatrixNames are found by
// FindBuiltinMatrixValueParam.
bool FindBuiltinMatrixParam(const char* name, int& index)
{
    return Find(Tables().gpuMatrices, name, index);
}

bool FindBuiltinVectorParam(const char* name, int& index)
{
    return Find(Tables().vectors, name, index);
}

bool FindBuiltinMatrixValueParam(const char* name, int& index)
{
    return Find(Tables().matrices, name, index);
}

bool FindBuiltinTextureParam(const char* name, int& index)
{
    return Find(Tables().textures, name, index);
}

const char* BuiltinVectorParamName(int index)
{
    // Canonical name only: an index found through an alias maps back to the array entry, not to
    // the alias.
    return NameAt(kVectorNames, kBuiltinVectorParamCount, index);
}

const char* BuiltinMatrixParamName(int index)
{
    // Reads kMatrixNames, the counterpart of FindBuiltinMatrixValueParam; GPU matrix names come
    // from BuiltinGpuMatrixParamName.
    return NameAt(kMatrixNames, kBuiltinMatrixParamCount, index);
}

const char* BuiltinTextureParamName(int index)
{
    return NameAt(kTextureNames, kBuiltinTextureParamCount, index);
}

const char* BuiltinGpuMatrixParamName(int index)
{
    return NameAt(kGpuMatrixNames, kBuiltinGpuMatrixParamCount, index);
}
