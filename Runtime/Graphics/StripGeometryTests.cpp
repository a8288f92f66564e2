/*
 * Checks the strip helpers against hand-worked numbers: the signed floor of the byte lerp, the
 * gradient lookup at its middle and ends, the side offset's direction and its zero case, and the
 * positions, widths, texture coordinates, colours and bounds that BuildStrip writes.
 */
#include "Runtime/Graphics/StripGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
ColorRGBA C(int r, int g, int b, int a)
{
    return ColorRGBA(UInt8(r), UInt8(g), UInt8(b), UInt8(a));
}
} // namespace

TEST(StripGeometry, LerpColorRGBAFloorsTheSignedDifference)
{
    struct Case
    {
        ColorRGBA a, b;
        UInt32 weight;
        ColorRGBA expected;
    };
    // Alpha 10 to 180 at weight 128 gives 10 + (170 * 128 >> 8) = 95. At weight 255, 200 down to 0
    // gives 200 + floor(-199.2) = 0, while 0 up to 200 gives 199.
    const Case cases[] = {
        {C(255, 255, 255, 10), C(255, 255, 255, 180), 128, C(255, 255, 255, 95)},
        {C(0, 200, 10, 255), C(200, 0, 10, 0), 0, C(0, 200, 10, 255)},
        // 255 reaches b where b < a, one short of it where b > a.
        {C(0, 200, 10, 255), C(200, 0, 10, 0), 255, C(199, 0, 10, 0)},
        {C(180, 10, 0, 0), C(10, 180, 1, 0), 255, C(10, 179, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LerpColorRGBA(c.a, c.b, c.weight), c.expected) << c.weight;
}

TEST(StripGeometry, GradientKeysSitAtQuarters)
{
    const ColorRGBA keys[5] = {C(0, 0, 0, 0), C(40, 0, 0, 0), C(80, 0, 0, 0), C(120, 0, 0, 0), C(160, 0, 0, 0)};
    EXPECT_EQ(EvaluateColorGradient(keys, 0).r, 0);
    // t = 0.5 becomes 131071, which is key 1 toward key 2 at weight 255: 40 + floor(40 * 255 /
    // 256) = 79, just short of key 2's 80.
    EXPECT_EQ(EvaluateColorGradient(keys, UInt32(0.5f * 262143.0f)).r, 79);
    // t = 1: keys 3 and 4 with weight 255.
    EXPECT_EQ(EvaluateColorGradient(keys, 262143).r, 159);
}

TEST(StripGeometry, SideOffsetIsPerpendicularOnScreenAndZeroTowardTheCamera)
{
    // A point ahead of the camera moving sideways: the side offset is vertical on screen.
    const Vector2f side = CalcStripSideOffset(Vector3f(0, 0, -5), Vector3f(1, 0, 0), 0.5f);
    // (0, 0, -5) crossed with (1, 0, 0) has x and y of (0, -5), which normalises to (0, -1) and
    // scales to (0, -0.5).
    EXPECT_FLOAT_EQ(side.x, 0.0f);
    EXPECT_FLOAT_EQ(std::fabs(side.y), 0.5f);
    // The direction is twice the point, so the cross product vanishes and the zero guard returns
    // (0, 0).
    const Vector2f toward = CalcStripSideOffset(Vector3f(1, 2, -5), Vector3f(2, 4, -10), 3.0f);
    EXPECT_EQ(toward.x, 0.0f);
    EXPECT_EQ(toward.y, 0.0f);
}

TEST(StripGeometry, TwoPointsGiveFourVerticesWithTheEndWidthsAndBoundsOfTheInput)
{
    const Vector3f points[2] = {Vector3f(0, 0, -5), Vector3f(2, 0, -5)};
    StripVertex out[4];
    MinMaxBounds bounds = EmptyMinMaxBounds();
    StripParams params;
    params.output = out;
    params.bounds = &bounds;
    params.startWidth = 1.0f;
    params.endWidth = 3.0f;
    // z moves from -5 to -4. The direction (-2, 0, 0) crossed with either point has only a y part,
    // so the two pairs sit 1 and 3 apart in y.
    params.matrix.SetTranslate(Vector3f(0, 0, 1));
    BuildStrip(params, points, 2);

    // Transformed into the strip's space; the side offset is along y only.
    EXPECT_FLOAT_EQ(out[0].position.z, -4.0f);
    EXPECT_FLOAT_EQ(std::fabs(out[1].position.y - out[0].position.y), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(out[3].position.y - out[2].position.y), 3.0f);
    EXPECT_EQ(out[0].position.x, 0.0f);
    EXPECT_EQ(out[2].position.x, 2.0f);
    EXPECT_EQ(out[0].u, 0.0f);
    EXPECT_EQ(out[3].u, 1.0f);
    EXPECT_EQ(out[0].v, 1.0f);
    EXPECT_EQ(out[1].v, 0.0f);
    // No gradient and default colours: transparent black.
    for (const StripVertex& v : out)
        EXPECT_EQ(v.color, ColorRGBA());
    // The input points only, untransformed and without the widths.
    EXPECT_EQ(bounds.m_Min, Vector3f(0, 0, -5));
    EXPECT_EQ(bounds.m_Max, Vector3f(2, 0, -5));
}

TEST(StripGeometry, ColoursFollowTheGradientOrTheTwoColours)
{
    const Vector3f points[3] = {Vector3f(0, 0, -5), Vector3f(1, 0, -5), Vector3f(2, 0, -5)};
    StripVertex out[6];
    StripParams params;
    params.output = out;
    params.color0 = C(255, 0, 0, 255);
    params.color1 = C(0, 0, 255, 0);
    BuildStrip(params, points, 3);
    EXPECT_EQ(out[0].color, C(255, 0, 0, 255));
    // The middle point has t = 0.5. The float lerp gives 127.5 in red, blue and alpha, which the
    // conversion stores as 128.
    EXPECT_EQ(out[2].color, C(128, 0, 128, 128));
    EXPECT_EQ(out[5].color, C(0, 0, 255, 0));

    const ColorRGBA keys[5] = {C(255, 255, 255, 255), C(255, 255, 255, 255), C(255, 255, 255, 255),
                               C(255, 255, 255, 255), C(255, 255, 255, 0)};
    params.gradient = keys;
    BuildStrip(params, points, 3);
    EXPECT_EQ(out[0].color, C(255, 255, 255, 255));
    // Vertex 4 belongs to the last point at t = 1. Keys 3 and 4 at weight 255 take alpha to 255 +
    // floor(-254.004) = 0.
    EXPECT_EQ(out[4].color.a, 0);
}
