/*
 * Google Test cases, on a SceneTest fixture, for LightmapSettings. They cover the texture ID table
 * and its serialized round trip, the cap on appending, and how an additively loaded level's
 * lightmaps and renderer indices merge into the current settings. The fixture's helpers make
 * default textures and lists of identical lightmap entries.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class LightmapSettingsTest : public SceneTest
{
protected:
    Texture2D* MakeTexture()
    {
        Texture2D* texture = ProduceObject<Texture2D>();
        texture->ResetToDefaults();
        return texture;
    }
    static LightmapSettings::LightmapDataVector Lightmaps(int count, Texture2D* lightmap, Texture2D* indirect)
    {
        LightmapData data;
        data.m_Lightmap = PPtr<Texture2D>(lightmap);
        data.m_IndirectLightmap = PPtr<Texture2D>(indirect);
        // count copies of one entry.
        return LightmapSettings::LightmapDataVector(size_t(count), data);
    }
};
} // namespace

// Three IDs a lightmap: the lightmap's, the indirect map's (0 when null), and 0; an empty scene has none.
TEST_F(LightmapSettingsTest, TextureIDTable)
{
    LightmapSettings* settings = ProduceObject<LightmapSettings>();
    EXPECT_EQ(settings->GetTextureIDCount(), 0);
    // A fresh manager has an empty table and lightmap mode 1.
    EXPECT_EQ(settings->GetLightmapsMode(), 1);
    Texture2D* a = MakeTexture();
    Texture2D* b = MakeTexture();
    LightmapSettings::LightmapDataVector lightmaps = Lightmaps(1, a, b);
    lightmaps.push_back(Lightmaps(1, b, nullptr)[0]);
    // Two lightmaps, (a, b) and (b, null), give six IDs: a, b, 0 and b, 0, 0.
    settings->SetLightmaps(lightmaps);
    ASSERT_EQ(settings->GetTextureIDCount(), 2);
    const int* ids = settings->GetTextureIDs();
    EXPECT_EQ(ids[0], a->GetTextureID());
    EXPECT_EQ(ids[1], b->GetTextureID());
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], b->GetTextureID());
    EXPECT_EQ(ids[4], 0);
    EXPECT_EQ(ids[5], 0);

    // The stored form: the lightmaps (two references each), then mode, colour space and the dual flag.
    SerializeBuffer bytes;
    WriteObjectToBuffer(*settings, bytes);
    LightmapSettings* copy = ProduceObject<LightmapSettings>();
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    // The table is rebuilt here before the copy's IDs are read.
    copy->RebuildTextureIDTable();
    ASSERT_EQ(copy->GetLightmaps().size(), 2U);
    EXPECT_EQ(copy->GetLightmaps()[1].m_Lightmap.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(copy->GetTextureIDs()[3], b->GetTextureID());
}

// Appending past 254 is cut with the message (10 asked, 254 the limit, 4 appended).
TEST_F(LightmapSettingsTest, AppendStopsAtTheLimit)
{
    LightmapSettings* settings = ProduceObject<LightmapSettings>();
    Texture2D* texture = MakeTexture();
    settings->SetLightmaps(Lightmaps(250, texture, nullptr));
    LogCapture log;
    settings->AppendLightmaps(Lightmaps(10, texture, texture));
    EXPECT_TRUE(log.Contains("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                             "only 4 lightmaps."));
    EXPECT_EQ(settings->GetTextureIDCount(), 254);
    // Entry 253 is the last of the four appended, and its second slot holds the indirect map these
    // entries set.
    EXPECT_EQ(settings->GetTextureIDs()[253 * 3 + 1], texture->GetTextureID());
}

// An additive level's lightmaps join the current ones and its lightmapped renderers move past them; the loaded
// settings go; a level without lightmaps shifts nothing.
TEST_F(LightmapSettingsTest, AdditiveLoadShiftsAndAppends)
{
    LightmapSettings* current = ProduceObject<LightmapSettings>();
    // Registered as the current scene's settings so the additive load merges into it; cleared
    // again at the end.
    ManagerContext::Instance().SetManager(ManagerContext::kLightmapSettings, current);
    Texture2D* texture = MakeTexture();
    current->SetLightmaps(Lightmaps(3, texture, nullptr));

    struct Case
    {
        int loadedLightmaps;
        int before[4];
        int after[4];
    };
    // With 3 current lightmaps, indices shift by 3: 1 becomes 4 and 252 becomes 255, while 254 and
    // 255 stay as they are. With no loaded lightmaps, even 7 is left alone.
    const Case cases[] = {{2, {1, 254, 255, 252}, {4, 254, 255, 255}}, {0, {1, 0, 254, 7}, {1, 0, 254, 7}}};
    for (const Case& c : cases)
    {
        LightmapSettings* loaded = ProduceObject<LightmapSettings>();
        loaded->SetLightmaps(Lightmaps(c.loadedLightmaps, texture, texture));
        std::vector<SInt32> ids = {loaded->GetInstanceID()};
        std::vector<MeshRenderer*> renderers;
        for (int index : c.before)
        {
            MeshRenderer* renderer = ProduceObject<MeshRenderer>();
            // 255 is set as -1, and the expected values show such a renderer reporting 255.
            renderer->SetLightmapIndex(index == 255 ? -1 : index);
            renderers.push_back(renderer);
            ids.push_back(renderer->GetInstanceID());
        }
        const SInt32 loadedID = loaded->GetInstanceID();
        IntegrateAdditiveLevel("additive", &ids);
        // The integration destroys the loaded settings object.
        EXPECT_EQ(InstanceIDToObject(loadedID), nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(renderers[size_t(i)]->GetLightmapIndex(), c.after[i]) << c.loadedLightmaps << " " << i;
    }
    // 3 + 2 + 0 lightmaps; entry 4 is one of the two appended, whose indirect map is the texture.
    EXPECT_EQ(current->GetTextureIDCount(), 5);
    EXPECT_EQ(current->GetTextureIDs()[4 * 3 + 1], texture->GetTextureID());
    ManagerContext::Instance().SetManager(ManagerContext::kLightmapSettings, nullptr);
}
