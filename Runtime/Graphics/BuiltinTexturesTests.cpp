/*
 * Checks the textures that graphics start-up builds: a second CreateBuiltinTextures call leaves
 * the same objects and default IDs, each of the device's built-in texture slots holds the expected
 * texture and texel-size vector, and the attenuation and falloff textures have the expected
 * contents. The fixture's Drawn compiles a shader from text, draws one full-screen quad with its
 * first pass and reads back the centre pixel. The second test uses it to show which default a
 * texture stage samples when nothing is assigned.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <gtest/gtest.h>

#include <array>

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/SceneOnHeadlessGL.h"

namespace
{
class BuiltinTexturesTest : public SceneOnHeadlessGL
{
protected:
    // The centre pixel after a quad drawn with the shader's first pass and its defaults.
    std::array<int, 4> Drawn(const char* text)
    {
        Shader* shader = ProduceObject<Shader>();
        shader->ResetToDefaults();
        EXPECT_TRUE(shader->SetScriptText(text));
        // Opaque black, so a pass that drew nothing would read 0, 0, 0, 255 rather than any
        // default colour.
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0F, 0);
        SharedObjectPtr<ShaderLab::PropertySheet> sheet(shader->MakeProperties());
        shader->SetPass(0, 0, sheet.get());
        device->ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            // Maps clip space -1..1 to UVs 0..1, so corner (-1, -1) samples (0, 0) and the centre
            // pixel samples about (0.5, 0.5).
            device->ImmediateTexCoordAll((c[0] + 1) / 2, (c[1] + 1) / 2);
            device->ImmediateVertex(c[0], c[1], 0);
        }
        device->ImmediateEnd();
        // Finish before reading, so the quad has been rasterised when the pixel is read.
        device->Finish();
        unsigned char rgba[4];
        context.ReadPixel(kSize / 2, kSize / 2, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};
} // namespace

TEST_F(BuiltinTexturesTest, MadeOnceAndBoundToTheDeviceSlots)
{
    // Graphics start-up made them.
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    const int defaultID = GetDefaultTextureID(2);
    // A second creation call, with a callback that returns 0, must keep the objects and IDs made
    // at start-up.
    CreateBuiltinTextures([](float) { return 0.0F; });
    EXPECT_EQ(GetWhiteTexture(), white);
    EXPECT_EQ(GetDefaultTextureID(2), defaultID);
    EXPECT_EQ(GetDefaultTextureID(5), defaultID);
    EXPECT_EQ(GetDefaultTextureID(3), 0); // no 3-D or cube defaults on this device
    EXPECT_EQ(GetDefaultTextureID(4), 0);
    EXPECT_EQ(white->GetHideFlags(), 13);

    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // Slot: white black red gray grey ramp ramp bump lightmap x4 dither rotation.
    const int texelSizeOf[] = {4, 4, 4, 4, 4, 256, 256, 4, 4, 4, 4, 4, 0, 16};
    for (int slot = 0; slot < BuiltinShaderParamValues::kTextureCount; ++slot)
    {
        EXPECT_EQ(values.textures[slot].HasTexture(), texelSizeOf[slot] != 0) << slot;
        if (texelSizeOf[slot] == 0)
            continue;
        // The vector index skips two entries after slot 11: slot 5 uses vector 68, and slot 13
        // uses 78.
        const int vector = slot < 12 ? 63 + slot : 65 + slot;
        // x holds 1 / size and z holds the size, so the 256-texel ramp slots expect 1/256 and 256.
        EXPECT_FLOAT_EQ(values.vectors[vector].x, 1.0F / float(texelSizeOf[slot])) << slot;
        EXPECT_FLOAT_EQ(values.vectors[vector].z, float(texelSizeOf[slot])) << slot;
    }
    EXPECT_EQ(values.textures[1].GetTextureID(), GetBlackTextureID());
    EXPECT_EQ(values.textures[8].GetTextureID(), GetBlackTextureID());

    // The light attenuation: full at the centre, none in the corners.
    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    const UInt8* alpha = attenuation->GetRawImageData();
    // The 64-wide alpha image indexed at row 32, column 32, which is its centre.
    EXPECT_EQ(alpha[32 * 64 + 32], 255);
    EXPECT_EQ(alpha[0], 0);
    EXPECT_EQ(alpha[63 * 64 + 63], 0);
    EXPECT_EQ(GetFalloffTexture()->GetImageWidth(), 1024);
    EXPECT_EQ(GetFalloffTexture()->GetRawImageData()[0], 255);
}

TEST_F(BuiltinTexturesTest, StagesWithoutATextureSampleTheirDefault)
{
    // No texture anywhere: the 16 x 16 grey of 128.
    EXPECT_EQ(Drawn("Shader \"N\" { Properties { _MainTex (\"\", 2D) = \"\" {} }"
                    " SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }"),
              (std::array<int, 4>{128, 128, 128, 128}));
    // A property the shader never declared falls back to the same grey.
    EXPECT_EQ(Drawn("Shader \"U\" { SubShader { Pass { Cull Off SetTexture [_Undeclared] { combine texture } } } }"),
              (std::array<int, 4>{128, 128, 128, 128}));
    // A default texture name picks the device's built-in one.
    EXPECT_EQ(Drawn("Shader \"W\" { Properties { _MainTex (\"\", 2D) = \"white\" {} }"
                    " SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }"),
              (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Drawn("Shader \"B\" { Properties { _BumpMap (\"\", 2D) = \"bump\" {} }"
                    " SubShader { Pass { Cull Off SetTexture [_BumpMap] { combine texture } } } }"),
              (std::array<int, 4>{127, 127, 255, 127}));
}
