/*
 * Tests texture combiner words and texture environments at three levels. Plain tests check how
 * combiner words are built and how TexEnv snaps transform values and builds its matrix. The
 * TexEnvLookup fixture runs with a recorded device and initialised ShaderLab, checking the order
 * in which a stage finds its environment and how binding reports a dimension mismatch.
 * TexEnvPixels draws a textured quad on a headless GL device and reads pixels back to see offset
 * and scale take effect.
 */
#include "External/shaderlab/Library/TexEnv.h"

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TextureCombiner.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/GfxDeviceFixtures.h"
#include "Testing/PlayerClasses.h"

using namespace ShaderLab;

namespace
{
TEST(TextureCombiner, CombineStatementsGiveTheirWords)
{
    const int texture = CombinerArgument(kCombinerTexture), primary = CombinerArgument(kCombinerPrimary);
    const int previous = CombinerArgument(kCombinerPrevious), constant = CombinerArgument(kCombinerConstant);
    const struct
    {
        const char* statement;
        UInt32 word, expected;
    } cases[] = {
        {"texture * primary", MakeCombiner(1, texture, kCombinerMultiply, primary), 0x01010103u},
        {"texture * primary Double", MakeCombiner(2, texture, kCombinerMultiply, primary), 0x02010103u},
        {"previous * texture + constant", MakeMultiplyAddCombiner(1, previous, kCombinerMultiplyAdd, texture, constant),
         0x0100A102u},
        {"one - texture", MakeCombiner(1, CombinerArgument(kCombinerTexture, false, true), kCombinerReplace),
         0x01090000u},
        {"previous lerp (texture) constant", MakeLerpCombiner(1, previous, texture, constant), 0x01008102u},
    };
    // Each built word must equal its expected constant, and the statement text names the failing
    // case.
    for (const auto& c : cases)
        EXPECT_EQ(c.word, c.expected) << c.statement;

    // One word given to SetStageCombine sets both colour and alpha; when a second word is given,
    // colour takes the first word and alpha comes out equal to a fresh stage's alpha word.
    TextureBinding stage;
    EXPECT_EQ(stage.combColor, 0x01010000u); // no Combine statement: texture, texture alpha
    EXPECT_EQ(stage.combAlpha, 0x01050004u);
    SetStageCombine(stage, 0x01010103u);
    EXPECT_EQ(stage.combColor, 0x01010103u);
    EXPECT_EQ(stage.combAlpha, 0x01010103u);
    SetStageCombine(stage, 0x02010103u, MakeCombiner(1, texture, kCombinerReplace));
    EXPECT_EQ(stage.combColor, 0x02010103u);
    EXPECT_EQ(stage.combAlpha, 0x01050004u);
}

TEST(TexEnv, TransformRulesAndMatrix)
{
    TexEnv env;
    EXPECT_TRUE(env.IsIdentityMatrix());
    EXPECT_EQ(env.GetDeclaredDimension(), kTexDimAny);
    // 1e-7 is below the 1e-6 epsilon, so the offset snaps to 0 and the identity flag stays set;
    // the scale and rotation checks below work the same way.
    env.SetOffset(1e-7F, 0);
    EXPECT_TRUE(env.IsIdentityMatrix());
    EXPECT_EQ(env.GetOffsetX(), 0.0F);
    env.SetScale(1.0000001F, 1);
    EXPECT_TRUE(env.IsIdentityMatrix());
    env.SetRotation(1e-7F);
    EXPECT_TRUE(env.IsIdentityMatrix());

    // A rotation of 90 about (0.5, 0.5) sends UV (1, 0.5) to (0.5, 0): with c = 0 and s = 1, u' is
    // 0.5 from m[4]*v, and v' is -1 from m[1] plus 1 from m[13].
    env.SetPivot(0.5F, 0.5F);
    env.SetRotation(90);
    EXPECT_FALSE(env.IsIdentityMatrix());
    const Matrix4x4f& m = env.GetMatrix();
    const float u = 1, v = 0.5F;
    EXPECT_NEAR(m[0] * u + m[4] * v + m[12], 0.5F, 1e-6F);
    EXPECT_NEAR(m[1] * u + m[5] * v + m[13], 0.0F, 1e-6F);

    // The device matrix carries the UV scale in its first two rows.
    TexEnv scaled;
    // IsIdentityMatrix would still report true here, but ComputeTextureMatrix applies the UV scale
    // and reports the matrix as not identity.
    scaled.SetUVScale(0.5F, 0.25F);
    Matrix4x4f matrix;
    bool identity = true;
    scaled.ComputeTextureMatrix(nullptr, matrix, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(matrix[0], 0.5F);
    EXPECT_EQ(matrix[5], 0.25F);
    scaled.ResetMatrix();
    // Index 2 is offset x, and with no rotation it is written straight into m[12].
    scaled.SetScaleOffsetComponent(2, 0.25F);
    EXPECT_FALSE(scaled.IsIdentityMatrix());
    EXPECT_EQ(scaled.GetMatrix()[12], 0.25F);

    // The copy carries every transform field; env is in no texture list, so the copy joins none.
    TexEnv copy(env);
    EXPECT_EQ(copy.GetRotation(), 90.0F);
    EXPECT_EQ(copy.GetMatrix()[1], env.GetMatrix()[1]);
}

class TexEnvLookup : public RecordedDeviceInstance
{
protected:
    SharedObjectPtr<PropertySheet> sheet{new PropertySheet()};
    void SetUp() override
    {
        RecordedDeviceInstance::SetUp();
        InitShaderLab();
    }
    // TearDown undoes SetUp in reverse, releasing the sheet before ShaderLab is cleaned up.
    void TearDown() override
    {
        sheet.reset();
        CleanupShaderLab();
        RecordedDeviceInstance::TearDown();
    }
};

TEST_F(TexEnvLookup, StagesFindBuiltinSheetDefaultGlobalThenPerDimensionDefault)
{
    const int mainTex = PropertyNameToID("_MainTex"), globalTex = PropertyNameToID("_GlobalTex");
    const int white = PropertyNameToID("white");
    // Built-in texture slot 0 is expected to serve the name "white", and binding it to 71 makes
    // the lookup return it.
    TexEnv& whiteEnv = device->GetBuiltinParamValues().textures[0];
    whiteEnv.Bind(71, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(FindStageTexEnv(sheet.get(), white, kTexDimAny), &whiteEnv);

    // Missing everywhere: the default of the requested dimension, which binds nothing yet.
    EXPECT_EQ(FindStageTexEnv(sheet.get(), mainTex, kTexDimAny), GetDefaultTexEnv(kTexDimAny));
    EXPECT_EQ(FindStageTexEnv(nullptr, mainTex, kTexDimCube), GetDefaultTexEnv(kTexDimCube));

    // The sheet's environment without a texture falls back to its default texture, then the global sheet.
    sheet->AddTextureProperty(mainTex, TexEnv(kTexDim2D, kTexGenNone, "white", ""));
    // While white is bound, the sheet's textureless _MainTex resolves to white even after the
    // global sheet binds _MainTex to 72, so the default texture is tried before the global sheet.
    EXPECT_EQ(FindStageTexEnv(sheet.get(), mainTex, kTexDimAny), &whiteEnv);
    GetGlobalProperties()->GetOrCreateTexture(mainTex).texEnv->Bind(72, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(FindStageTexEnv(sheet.get(), mainTex, kTexDimAny), &whiteEnv);
    // Unbinding white with ID 0 lets the lookup reach the global sheet's bound _MainTex.
    whiteEnv.Bind(0, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(FindStageTexEnv(sheet.get(), mainTex, kTexDimAny), GetGlobalProperties()->GetTexEnv(mainTex));
    sheet->GetTexEnv(mainTex)->Bind(73, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(FindStageTexEnv(sheet.get(), mainTex, kTexDimAny), sheet->GetTexEnv(mainTex));
    // The sheet's environment is 2D, so a 3D request is expected to get the 3D default instead.
    EXPECT_EQ(FindStageTexEnv(sheet.get(), mainTex, kTexDim3D), GetDefaultTexEnv(kTexDim3D)) << "dimension";

    // A default texture name that the global sheet holds: an unbound environment takes its texture.
    GetGlobalProperties()->GetOrCreateTexture(globalTex).texEnv->Bind(74, kTexDim2D, nullptr, nullptr);
    TexEnv fallback(kTexDim2D, kTexGenNone, "_GlobalTex", "");
    // Bind with ID 0 takes the effective ID 74 from the environment found for _GlobalTex, while
    // m_TextureID stays 0.
    fallback.Bind(0, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(fallback.GetEffectiveTextureID(), 74);
    EXPECT_FALSE(fallback.HasTexture());

    // A matrix property from the stage stays on the environment and feeds the device record.
    Matrix4x4f shift;
    shift[12] = 0.5F;
    sheet->SetMatrix(PropertyNameToID("_Shift"), shift);
    TexEnv* env = sheet->GetTexEnv(mainTex);
    // SetMatrixName makes ComputeTextureMatrix read _Shift from the sheet, so the record carries
    // the 0.5 translation and is not identity.
    env->SetMatrixName(PropertyNameToID("_Shift"));
    TexEnvData data;
    env->PrepareData(mainTex, sheet.get(), data);
    // 73 is the sheet's own _MainTex binding from above.
    EXPECT_EQ(data.textureID, 73);
    EXPECT_FALSE(data.identityMatrix);
    EXPECT_EQ(data.matrix[12], 0.5F);
}

TEST_F(TexEnvLookup, BindingLogsADimensionMismatchAndKeepsIt)
{
    RegisterPlayerClassesOnce();
    Texture2D* texture = ProduceObject<Texture2D>();
    texture->ResetToDefaults();
    // A 4x4 RGBA32 texture reports 2D, which clashes with the cube property declared next.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    TexEnv cube(kTexDimCube, kTexGenNone, "", "");
    cube.Bind(texture->GetTextureID(), texture->GetTextureDimension(), texture, nullptr);
    EXPECT_TRUE(log.Contains("Error assigning 2D texture to cubemap texture property: Dimensions must match"));
    EXPECT_EQ(cube.GetTextureID(), texture->GetTextureID());
    // The mismatched binding is kept and linked into the texture's list.
    EXPECT_TRUE(cube.IsInTextureList());
    // The texture's mip bias reaches the environments bound to it.
    texture->GetSettings().m_MipBias = -0.5F;
    // ApplySettings is expected to pass the new bias on to each linked environment.
    texture->ApplySettings();
    EXPECT_EQ(cube.GetMipBias(), -0.5F);
    // Destroying the texture is expected to unlink every environment bound to it.
    Object::DestroyLocked(texture);
    EXPECT_FALSE(cube.IsInTextureList());
}

class TexEnvPixels : public DeviceOnHeadlessGL
{
};

TEST_F(TexEnvPixels, AQuadDrawnFromASheetShowsTheTextureOffsetAndScale)
{
    InitShaderLab();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture is 2x1, with a red left texel and a green right texel.
    const UInt8 redGreen[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, redGreen);
    // The direct GL calls changed the bound texture without the device's knowledge, so its cached
    // state is dropped.
    device->InvalidateState();
    // Nearest filtering keeps the two colours sharp, and repeat wrapping brings coordinates past 1
    // back into the texture, which the offset and scale cases rely on.
    device->SetTextureParams(int(texture), 2, kTexFilterNearest, kTexWrapRepeat, 1, false);

    SharedObjectPtr<PropertySheet> sheet(new PropertySheet());
    const int mainTex = PropertyNameToID("_MainTex");
    PropertySheet::TextureProperty& entry = sheet->GetOrCreateTexture(mainTex);
    entry.texEnv->Bind(int(texture), kTexDim2D, nullptr, entry.scaleOffsetValue);
    TextureBinding stage;
    stage.texEnvName = mainTex;
    stage.combColor = stage.combAlpha = 0x01010000u; // the texture alone

    auto draw = [&](const char* what, const unsigned char(*expected)[4])
    {
        // Stages are forgotten before each draw so the stage is set afresh with the sheet's
        // current transform.
        device->ForgetTextureStages();
        device->SetTextureStage(TextureBindingList{1, &stage}, sheet.get());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        const float white[4] = {1, 1, 1, 1};
        device->SetColor(white);
        device->ImmediateBegin(kPrimitiveQuads);
        // With identity matrices the quad fills clip space and u runs from 0 at the left to 1 at
        // the right, so the two left cells sample red and the two right cells sample green.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            device->ImmediateTexCoordAll((c[0] + 1) * 0.5F, (c[1] + 1) * 0.5F);
            device->ImmediateVertex(c[0], c[1], 0);
        }
        device->ImmediateEnd();
        for (int x = 0; x < 4; ++x)
        {
            unsigned char rgba[4];
            ReadCell(4, x, 1, rgba);
            EXPECT_TRUE(Near(rgba, expected[x]))
                << what << " cell " << x << ": " << int(rgba[0]) << "," << int(rgba[1]) << "," << int(rgba[2]);
        }
    };
    const unsigned char plain[4][4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    draw("plain", plain);
    // An offset of 0.5 shifts u by half, so the left cells sample green and the right cells wrap
    // back to red.
    sheet->SetTextureOffset(mainTex, 0.5F, 0);
    const unsigned char shifted[4][4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    draw("offset", shifted);
    sheet->SetTextureOffset(mainTex, 0, 0);
    // With the offset reset, a scale of 2 doubles u, so the texture repeats twice: red, green,
    // red, green.
    sheet->SetTextureScale(mainTex, 2, 1);
    const unsigned char repeated[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}};
    draw("scale", repeated);
    sheet.reset();
    glDeleteTextures(1, &texture);
    CleanupShaderLab();
}
} // namespace
