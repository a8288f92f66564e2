/*
 * Tests colour byte conversion, unclamped lerp, ColorGradient evaluation and the active colour
 * space's initial value. The colour-space test expects -1, so it passes only while nothing earlier
 * in the same process has stored a colour space.
 */
#include "Runtime/Math/ColorGradient.h"

#include <gtest/gtest.h>

#include "Runtime/Math/ColorSpace.h"

TEST(Color, ByteConversion)
{
    // The test expects -1 to clamp to 0, 0.5 to round to 128 and 2 to clamp to 255.
    EXPECT_EQ(ColorRGBAToColor32(ColorRGBAf(-1.0F, 0.5F, 2.0F, 1.0F)), ColorRGBA(0, 128, 255, 255));
    EXPECT_EQ(ColorRGBAf::FromColorRGBA(ColorRGBA(255, 0, 51, 255)), ColorRGBAf(1.0F, 0.0F, 0.2F, 1.0F));
    const ColorRGBAf mid = Lerp(ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 1, 1, 1), 2.0F); // t not clamped
    EXPECT_EQ(mid.r, 2.0F);
}

TEST(ColorGradient, Evaluate)
{
    ColorGradient empty;
    EXPECT_EQ(empty.Evaluate(0.3F), ColorRGBA(255, 255, 255, 255));

    ColorGradient g;
    g.keys[0] = ColorRGBA(255, 0, 0, 0);
    g.keys[1] = ColorRGBA(0, 0, 255, 255);
    g.colorTimes[0] = 16384;
    // Key times are 16-bit: 16384 and 49151 sit near 0.25 and 0.75 of 65535. Time 0.5 therefore
    // falls halfway between the colour keys, and halfway between the alpha keys at 0 and 65535,
    // giving about 128 for each.
    g.colorTimes[1] = 49151;
    g.alphaTimes[0] = 0;
    g.alphaTimes[1] = 65535;
    g.colorKeyCount = 2;
    g.alphaKeyCount = 2;
    EXPECT_EQ(g.Evaluate(-1.0F), ColorRGBA(255, 0, 0, 0));  // before the first key
    EXPECT_EQ(g.Evaluate(2.0F), ColorRGBA(0, 0, 255, 255)); // after the last
    EXPECT_EQ(g.Evaluate(16384 / 65535.0F).r, 255);         // at a key's time
    const ColorRGBA middle = g.Evaluate(0.5F);
    EXPECT_NEAR(middle.r, 128, 1);
    EXPECT_NEAR(middle.b, 128, 1);
    EXPECT_NEAR(middle.a, 128, 1);
}

TEST(ColorSpace, StartsUninitialised)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetActiveColorSpace(kLinearColorSpace);
    EXPECT_EQ(GetActiveColorSpace(), 1);
}
