/*
 * Tests for PlayerSettings: clamping of out-of-range settings, colour-space reporting,
 * autorotation lookup by orientation index, and a write-then-read round trip of the supported
 * aspect ratios.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerSettings.h"
#include "Testing/LogCapture.h"

namespace
{
TEST(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    // Out-of-range values are clamped by CheckConsistency: 7 becomes 2 and 5 becomes 1.
    settings.m_RenderingPath = 7;
    settings.m_ActiveColorSpace = 5;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_RenderingPath, 2);
    EXPECT_EQ(settings.m_ActiveColorSpace, 1);
    // A negative rendering path clamps up to 0.
    settings.m_RenderingPath = -3;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_RenderingPath, 0);
    // GetActiveColorSpace reports 0 while linear is unsupported, even though 1 is stored. The flag
    // is left false for later tests.
    PlayerSettings::s_LinearColorSpaceSupported = false;
    EXPECT_EQ(settings.GetActiveColorSpace(), 0);
    PlayerSettings::s_LinearColorSpaceSupported = true;
    EXPECT_EQ(settings.GetActiveColorSpace(), 1);
    PlayerSettings::s_LinearColorSpaceSupported = false;
}

TEST(PlayerSettingsTest, AutorotationByOrientation)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.allowedAutorotateToLandscapeRight = false;
    EXPECT_TRUE(settings.GetAutorotationAllowed(0));
    // Index 2 reads the landscape-right flag cleared above.
    EXPECT_FALSE(settings.GetAutorotationAllowed(2));
    LogCapture capture;
    // Index 4 is out of range, so the lookup returns false and logs a warning.
    EXPECT_FALSE(settings.GetAutorotationAllowed(4));
    EXPECT_TRUE(capture.Contains("orientation out of range"));
    // Take empties the capture so the warning is consumed here.
    capture.Take();
}

TEST(PlayerSettingsTest, AspectRatiosAreStoredFourThreeFirstAndOthersLast)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.m_SupportedAspectRatios.ratios[0] = false; // others
    settings.productName = "Game";
    SerializeBuffer buffer;
    WriteObjectToBuffer(settings, buffer);
    // The record is the last five bytes before the closing alignment.
    ASSERT_GE(buffer.size(), 8u);
    EXPECT_EQ(buffer[buffer.size() - 4], 0);
    EXPECT_EQ(buffer[buffer.size() - 8], 1);
    PlayerSettings read(kMemBaseObject, kCreateObjectDefault);
    // The read-back object must show the cleared ratio, a ratio left at its default, and the name.
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    EXPECT_FALSE(read.m_SupportedAspectRatios.ratios[0]);
    EXPECT_TRUE(read.m_SupportedAspectRatios.ratios[1]);
    EXPECT_EQ(read.productName, "Game");
}
} // namespace
