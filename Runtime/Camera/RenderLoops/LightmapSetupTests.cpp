/*
 * Tests lightmap setup on a headless GL scene with two lightmap entries that share one generated
 * texture; only the second has an indirect map. The tests check the fixed keyword numbers and that
 * unlit indices switch the keywords off without touching the device's slots. They also check that
 * lit indices bind their maps, use the black fallback, write the scale-offset vector, and write
 * the matrix only when asked.
 */
#include "Runtime/Camera/RenderLoops/LightmapSetup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "External/shaderlab/Library/ShaderKeywords.h"
#include "Runtime/Camera/RenderLoops/RenderKeywords.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/SceneOnHeadlessGL.h"

namespace
{
class LightmapSetupTest : public SceneOnHeadlessGL
{
protected:
    LightmapSettings* settings = nullptr;
    Texture2D* lightmap = nullptr;
    Texture2D* indirect = nullptr;

    void SetUp() override
    {
        SceneOnHeadlessGL::SetUp();
        // Without a device the fixture creates nothing, and settings stays null.
        if (device == nullptr)
            return;
        // Each texel of the generated 4x4 textures is filled with four bytes of 200.
        auto fill = [](int, int, int, int, UInt8* p) { std::memset(p, 200, 4); };
        lightmap = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, fill, false);
        indirect = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, fill, false);
        settings = ProduceObject<LightmapSettings>();
        LightmapSettings::LightmapDataVector lightmaps(2);
        lightmaps[0].m_Lightmap = lightmap; // no indirect map
        lightmaps[1].m_Lightmap = lightmap;
        lightmaps[1].m_IndirectLightmap = indirect;
        settings->SetLightmaps(lightmaps);
    }
    // Looks up a builtin parameter slot by name and fails the test, reporting the name, when the
    // lookup returns false.
    int Param(bool (*find)(const char*, int&), const char* name)
    {
        int index = -1;
        EXPECT_TRUE(find(name, index)) << name;
        return index;
    }
    BuiltinShaderParamValues& Values() { return device->GetBuiltinParamValues(); }
    bool On(int keyword) const { return ShaderKeywords::IsEnabled(keyword); }
};
} // namespace

TEST_F(LightmapSetupTest, KeywordsHaveTheirFixedNumbers)
{
    const RenderKeywords& keywords = GetRenderKeywords();
    EXPECT_EQ(keywords.lightmapOff, 12);
    EXPECT_EQ(keywords.dirLightmapOn, 15);
    EXPECT_EQ(keywords.enableLODFade, 19); // the first name after the table's own
    EXPECT_EQ(keywords.shadows[0], 5);
    EXPECT_EQ(keywords.shadows[6], 11);
    EXPECT_EQ(keywords.vertexLightOn, 16);
    EXPECT_EQ(keywords.softParticlesOn, 17);
    // A name not yet in the table is expected to get 20, one past the highest number checked
    // above.
    EXPECT_EQ(ShaderKeywords::GetIndex("A_LATER_KEYWORD"), 20);
}

TEST_F(LightmapSetupTest, UnlitObjectsSwitchTheKeywordsAndLeaveTheDevice)
{
    const RenderKeywords& keywords = GetRenderKeywords();
    const int lightmapSlot = Param(&FindBuiltinTextureParam, "vezud_Lightmap");
    // The slot gets ID 77 first, so the loop can show that unlit calls leave it alone.
    Values().textures[lightmapSlot].Bind(77, 2, nullptr, nullptr);
    // 255 and 2 lie past the two lightmap entries and -1 is negative, so each one must give an
    // unlit result.
    for (int index : {255, 2, -1})
    {
        SCOPED_TRACE(index);
        // The on keywords are enabled before each call to show that the call itself turns them
        // off.
        ShaderKeywords::Enable(keywords.lightmapOn);
        ShaderKeywords::Enable(keywords.dirLightmapOn);
        EXPECT_FALSE(SetupObjectLightmaps(settings, index, Vector4f(1, 1, 0, 0), true));
        EXPECT_TRUE(On(keywords.lightmapOff));
        EXPECT_FALSE(On(keywords.lightmapOn));
        EXPECT_TRUE(On(keywords.dirLightmapOff));
        EXPECT_FALSE(On(keywords.dirLightmapOn));
        EXPECT_EQ(Values().textures[lightmapSlot].GetTextureID(), 77);
    }
    // Null settings are unlit too.
    EXPECT_FALSE(SetupObjectLightmaps(nullptr, 0, Vector4f(1, 1, 0, 0), true));
    EXPECT_EQ(GetLightmapRecord(settings, 2).lightmap, 0);
}

TEST_F(LightmapSetupTest, LightmappedObjectsBindTheirMapsScaleAndMatrix)
{
    const RenderKeywords& keywords = GetRenderKeywords();
    const int slots[3] = {Param(&FindBuiltinTextureParam, "vezud_Lightmap"),
                          Param(&FindBuiltinTextureParam, "vezud_LightmapInd"),
                          Param(&FindBuiltinTextureParam, "vezud_LightmapThird")};
    const int st = Param(&FindBuiltinVectorParam, "vezud_LightmapST");
    const int matrix = Param(&FindBuiltinMatrixValueParam, "vezud_LightmapMatrix");

    // Element 0 is set to 7 so the first call, made with setMatrix false, can be shown to leave
    // the matrix alone.
    Values().matrices[matrix][0] = 7.0F;
    // Mode 1, no indirect map: the black texture stands in.
    EXPECT_TRUE(SetupObjectLightmaps(settings, 0, Vector4f(0.5F, 0.25F, 0.1F, 0.2F), false));
    EXPECT_TRUE(On(keywords.lightmapOn));
    EXPECT_FALSE(On(keywords.lightmapOff));
    // dirLightmapOff stays on because the mode is not 2.
    EXPECT_TRUE(On(keywords.dirLightmapOff));
    EXPECT_EQ(Values().textures[slots[0]].GetTextureID(), lightmap->GetTextureID());
    EXPECT_EQ(Values().textures[slots[1]].GetTextureID(), GetBlackTextureID());
    EXPECT_EQ(Values().textures[slots[2]].GetTextureID(), GetBlackTextureID());
    EXPECT_FLOAT_EQ(Values().vectors[st].y, 0.25F);
    // The matrix only when asked.
    EXPECT_EQ(Values().matrices[matrix][0], 7.0F);
    // Index 1 has its own indirect map, and with setMatrix true the scale-offset is written into
    // the matrix.
    EXPECT_TRUE(SetupObjectLightmaps(settings, 1, Vector4f(0.5F, 0.25F, 0.1F, 0.2F), true));
    EXPECT_EQ(Values().textures[slots[1]].GetTextureID(), indirect->GetTextureID());
    // x and y scale at 0 and 5, offsets at 12 and 13, identity everywhere else.
    const float expected[16] = {0.5F, 0, 0, 0, 0, 0.25F, 0, 0, 0, 0, 1, 0, 0.1F, 0.2F, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(Values().matrices[matrix][i], expected[i]) << i;

    // Directional lightmaps.
    settings->SetLightmapsMode(2);
    // Switching to mode 2 turns directional lightmaps on.
    EXPECT_TRUE(SetupObjectLightmaps(settings, 1, Vector4f(1, 1, 0, 0), false));
    EXPECT_TRUE(On(keywords.dirLightmapOn));
    EXPECT_FALSE(On(keywords.dirLightmapOff));
}
