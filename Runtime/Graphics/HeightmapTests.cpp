#include "Runtime/Graphics/Heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// 3 x 2 samples, column by column: (x, y) = 1000 (x + 1) + 100 y.
Heightmap Field(float scaleY)
{
    Heightmap heightmap;
    heightmap.SetHeights(3, 2, {1000, 1100, 2000, 2100, 3000, 3100}, Vector3f(2.0F, scaleY, 4.0F));
    return heightmap;
}
} // namespace

TEST(Heightmap, SamplesSizeAndClamping)
{
    Heightmap full;
    full.SetHeights(2, 2, {32766, 0, 0, 0}, Vector3f(1.0F, 10.0F, 1.0F));
    EXPECT_FLOAT_EQ(full.GetHeight(0, 0), 10.0F);

    const Heightmap field = Field(32766.0F);
    const Vector3f size = field.GetSize();
    EXPECT_FLOAT_EQ(size.x, 4.0F);
    EXPECT_FLOAT_EQ(size.y, 32766.0F);
    EXPECT_FLOAT_EQ(size.z, 4.0F);
    EXPECT_FLOAT_EQ(field.GetHeight(1, 1), 2100.0F);
    EXPECT_FLOAT_EQ(field.GetHeight(-5, 9), 1100.0F);
    EXPECT_FLOAT_EQ(field.GetHeight(7, -1), 3000.0F);
    EXPECT_FLOAT_EQ(Heightmap().GetHeight(0, 0), 0.0F);
}

// The corners read their samples; past 1, huge and non-finite coordinates stay on the field; on a cell diagonal
// both triangles agree.
TEST(Heightmap, InterpolatedHeights)
{
    const Heightmap field = Field(32766.0F);
    EXPECT_FLOAT_EQ(field.GetInterpolatedHeight(1.0F, 1.0F), 3100.0F);
    EXPECT_FLOAT_EQ(field.GetInterpolatedHeight(0.0F, 0.0F), 1000.0F);
    EXPECT_FLOAT_EQ(field.GetInterpolatedHeight(1.0001F, 1.0F), 3100.0F);
    EXPECT_FLOAT_EQ(field.GetInterpolatedHeight(1e30F, -1e30F), 3000.0F);
    EXPECT_FLOAT_EQ(
        field.GetInterpolatedHeight(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()),
        1000.0F);
    // Half way along the first cell's diagonal: the mean of its two corners on it.
    EXPECT_FLOAT_EQ(field.GetInterpolatedHeight(0.25F, 0.5F), (1000.0F + 2100.0F) / 2.0F);
    // Either side of the diagonal: the lower triangle uses h10, the upper h01.
    EXPECT_NEAR(field.GetInterpolatedHeight(0.4F, 0.25F), 1000.0F + 1000.0F * 0.8F + 100.0F * 0.25F, 0.01F);
    EXPECT_FLOAT_EQ(field.GetInterpolatedHeight(0.125F, 0.5F), 1000.0F + 1000.0F * 0.25F + 100.0F * 0.5F);
}
