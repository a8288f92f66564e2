/*
 * Unit tests for the quality settings: the six default levels with level 3 current, the clamping
 * CheckConsistency applies to each field of a level, the single level an empty list receives, the
 * texture and LOD state ApplySettings sets from the current level, and a serialize round trip.
 * Each test builds its own QualitySettings, and the ApplySettings test destroys the LOD group
 * manager it touched.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
TEST(QualitySettingsTest, DefaultsHaveSixLevelsWithGoodCurrent)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.ResetToDefaults();
    ASSERT_EQ(settings.GetLevelCount(), 6);
    EXPECT_EQ(settings.GetCurrentIndex(), 3);
    EXPECT_EQ(settings.GetCurrent().name, "Good");
    EXPECT_EQ(settings.GetLevel(5).shadowCascades, 4);
    EXPECT_FLOAT_EQ(settings.GetLevel(0).lodBias, 0.3f);
}

TEST(QualitySettingsTest, ValidationClampsEveryField)
{
    struct Case
    {
        int in;
        int cascades;
        int antiAliasing;
    };
    // Each case feeds one value to cascades, blend weights and anti-aliasing. Cascades and blend
    // weights round down to 1, 2 or 4, and anti-aliasing rounds down to 0, 2, 4 or 8, so 3 gives 2
    // and 2, 7 gives 4 and 4, and 50 gives 4 and 8.
    const Case cases[] = {{-1, 1, 0}, {1, 1, 0}, {2, 2, 2}, {3, 2, 2}, {4, 4, 4}, {7, 4, 4}, {8, 4, 8}, {50, 4, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
        QualitySetting level;
        level.shadowCascades = c.in;
        level.blendWeights = c.in;
        level.antiAliasing = c.in;
        // A negative bias and distance come out as 0, shadows of 9 as 2, and a maximum LOD level
        // of 12 as 7.
        level.lodBias = -1.0f;
        level.shadowDistance = -5.0f;
        level.shadows = 9;
        level.maximumLODLevel = 12;
        settings.m_QualitySettings = {level};
        // Index 4 lies past the single level, and validation resets it to 0.
        settings.m_CurrentQuality = 4;
        settings.CheckConsistency();
        const QualitySetting& out = settings.GetLevel(0);
        EXPECT_EQ(out.shadowCascades, c.cascades);
        EXPECT_EQ(out.blendWeights, c.cascades);
        EXPECT_EQ(out.antiAliasing, c.antiAliasing);
        EXPECT_EQ(out.lodBias, 0.0f);
        EXPECT_EQ(out.shadowDistance, 0.0f);
        EXPECT_EQ(out.shadows, 2);
        EXPECT_EQ(out.maximumLODLevel, 7);
        EXPECT_EQ(settings.GetCurrentIndex(), 0);
    }
}

TEST(QualitySettingsTest, EmptyListGetsGoodAndTheCurrentLevelIsApplied)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.CheckConsistency();
    ASSERT_EQ(settings.GetLevelCount(), 1);
    EXPECT_EQ(settings.GetCurrent().name, "Good");

    settings.ResetToDefaults();
    settings.m_CurrentQuality = 0;
    // Level 0 is current, and the test expects the LOD manager's maximum level to be the stripped
    // value 2.
    settings.m_StrippedMaximumLODLevel = 2;
    settings.ApplySettings();
    EXPECT_EQ(GetGlobalAnisoMode(), 0);
    EXPECT_EQ(GetGlobalTextureMipLimit(), 1);
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODBias(), 0.3f);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 2);
    DestroyLODGroupManager();
}

TEST(QualitySettingsTest, SerializedOrderDiffersFromMemoryOrderAndRoundTrips)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.ResetToDefaults();
    SerializeBuffer buffer;
    WriteObjectToBuffer(settings, buffer);
    // m_CurrentQuality comes first.
    ASSERT_GE(buffer.size(), 8u);
    // The first serialized byte is the current index 3, ahead of the level list.
    EXPECT_EQ(buffer[0], 3);
    QualitySettings read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    ASSERT_EQ(read.GetLevelCount(), 6);
    EXPECT_EQ(read.GetLevel(4).vSyncCount, 1);
    EXPECT_TRUE(read.GetLevel(4).softParticles);
    EXPECT_EQ(read.GetLevel(5).name, "Fantastic");
}
} // namespace
