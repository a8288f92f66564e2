/*
 * Exercises the built-in parameter name tables, the recognition of GPU program headers by prefix,
 * the device's refusal of every GPU program, and how GpuProgramParameters binds built-in matrices
 * and orders value parameters. The name-table test relies on lookups making the tables on demand,
 * including after DestroyBuiltinParamNameTables. The device test runs on a headless GL fixture and
 * checks both the log and the ShaderErrors entries. The parameter test checks status, buffer size
 * and index tables before and after MakeReady.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/LogCapture.h"

TEST(BuiltinShaderParams, TablesFindEveryNameAndAlias)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinMatrixParam("glstate_matrix_texture3", index));
    // Texture matrices start at kGpuMatrixTexture0, which is 7, so texture3 is 7 + 3 = 10.
    EXPECT_EQ(index, 10);
    EXPECT_TRUE(FindBuiltinMatrixParam("glstate_matrix_mvp", index));
    EXPECT_EQ(index, 0);
    // Lookups are exact: the bare prefix without a digit is no name.
    EXPECT_FALSE(FindBuiltinMatrixParam("glstate_matrix_texture", index));
    EXPECT_TRUE(FindBuiltinMatrixValueParam("vezud_World2Shadow", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(FindBuiltinVectorParam("_World2Shadow", index));
    // Each primary name must map back to its own index, so no alias may shadow it.
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
    {
        ASSERT_TRUE(FindBuiltinVectorParam(BuiltinVectorParamName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinTextureParamCount; ++i)
    {
        ASSERT_TRUE(FindBuiltinTextureParam(BuiltinTextureParamName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
    // One past the last index gives null rather than a name.
    EXPECT_EQ(BuiltinMatrixParamName(kBuiltinMatrixParamCount), nullptr);
    DestroyBuiltinParamNameTables();
    // Lookup after destruction must rebuild the tables.
    EXPECT_TRUE(FindBuiltinTextureParam("_DitherMaskLOD", index)); // made again on demand
    EXPECT_EQ(index, 12);
}

TEST(GpuProgramHeaders, KnownHeadersAreRecognisedByPrefix)
{
    // The header must open the text; a leading "3.0-" makes it unrecognised.
    EXPECT_FALSE(IsGpuProgramUsable("3.0-!!ARBfp1.0\nTEMP r0;\nEND"));
    EXPECT_FALSE(IsGpuProgramUsable("vs_2_0 dcl_position v0"));
    EXPECT_FALSE(IsGpuProgramUsable("agal_ps"));
    EXPECT_TRUE(IsGpuProgramUsable("!!ARBfp")); // seven characters of "!!ARBfp1.0"
    EXPECT_TRUE(IsGpuProgramUsable("ps_1_1"));
    // Empty text counts as usable here.
    EXPECT_TRUE(IsGpuProgramUsable(""));
    LogCapture log;
    // An ATIfs header is refused and logs its message.
    EXPECT_FALSE(IsGpuProgramUsable("!!ATIfs1.0 something"));
    EXPECT_EQ(log.Take(), "@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}

class GpuProgramCreation : public DeviceOnHeadlessGL
{
};

TEST_F(GpuProgramCreation, TheDeviceRefusesEveryProgramWithItsMessages)
{
    ShaderErrors errors;
    LogCapture log;
    EXPECT_EQ(device->CreateGpuProgram("!!ARBvp1.0\nEND", errors), nullptr);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(device->CreateGpuProgram("!!ATIfs1.0", errors), nullptr);
    EXPECT_EQ(log.Take(), "@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
    // This text logs the subshader message but adds no entry to errors.
    EXPECT_EQ(device->CreateGpuProgram("!!error", errors), nullptr);
    EXPECT_EQ(log.Take(), "Shader had programs with errors, disabling subshader\n");
    EXPECT_TRUE(errors.IsEmpty());

    EXPECT_EQ(device->CreateGpuProgram("", errors), nullptr);
    // Only the first 10 characters are quoted in the message, followed by " ...".
    EXPECT_EQ(device->CreateGpuProgram("0123456789abcdefghijklmno", errors), nullptr); // 25 characters
    EXPECT_EQ(device->CreateGpuProgram("short", errors), nullptr);
    std::vector<std::string> messages;
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
    {
        EXPECT_EQ(entry.line, -1);
        EXPECT_FALSE(entry.warning);
        messages.push_back(entry.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"Empty program string", "Unrecognized program string: 0123456789 ...",
                                                  "Unrecognized program string: short ..."}));
    EXPECT_TRUE(errors.HasErrors());
    EXPECT_EQ(log.Take(), "");
    // The device's own built-in matrix bindings start unbound.
    for (int i = 0; i < kBuiltinGpuMatrixParamCount; ++i)
        EXPECT_EQ(device->GetBuiltinMatrixParam(i).index, -1);
}

TEST(GpuProgramParameters, BuiltinMatricesBindAndValuesSortByPropertyID)
{
    GpuProgramParameters params;
    const int b = ShaderLab::PropertyNameToID("_B"), a = ShaderLab::PropertyNameToID("_A");
    // A built-in matrix name binds built-in slot 10 instead of adding a value parameter, so status
    // and buffer size stay empty.
    params.AddMatrixParam(3, "glstate_matrix_texture3", 4, 4);
    EXPECT_EQ(params.GetBuiltinMatrixParam(10).index, 3);
    EXPECT_EQ(params.GetBuiltinMatrixParam(10).rows, 4);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusEmpty);
    EXPECT_EQ(params.GetValueBufferSize(), 0);

    params.AddVectorParam(0, 4, "_A");
    params.AddMatrixParam(1, "_M", 4, 4);
    params.AddVectorParam(2, 3, "_B");
    params.AddTextureParam("_MainTex", 0, 2);
    // The terms follow the add order: _A, _M, _B, _MainTex; the three-component _B takes 16 bytes
    // like _A.
    EXPECT_EQ(params.GetValueBufferSize(), 16 + 64 + 16 + 80);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusDirty);
    params.MakeReady();
    params.MakeReady();
    // A second MakeReady on a ready set does not sort again.
    EXPECT_EQ(params.GetSortCount(), 1);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
    const int m = ShaderLab::PropertyNameToID("_M");
    ASSERT_EQ(params.GetValueParams().size(), 3u);
    // Value parameters come out in ascending property ID, not in add order.
    EXPECT_EQ(params.GetValueParams()[0].nameID, b);
    EXPECT_EQ(params.GetValueParams()[1].nameID, a);
    EXPECT_EQ(params.GetValueParams()[2].nameID, m);
    ASSERT_EQ(params.GetVectorIndex().size(), 2u);
    // Index entries hold positions into the sorted value parameters.
    EXPECT_EQ(params.GetVectorIndex()[0].position, 0);
    EXPECT_EQ(params.GetVectorIndex()[1].position, 1);
    ASSERT_EQ(params.GetMatrixIndex().size(), 1u);
    EXPECT_EQ(params.GetMatrixIndex()[0].position, 2);
    EXPECT_EQ(params.GetTextureParams()[0].dimension, 2);
}
