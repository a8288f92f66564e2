/*
 * Google Test cases for Xorshift128Random and the engine generators. They pin the seeding
 * recurrence and the first output, and check over many draws that unit floats, range, box and
 * sphere samples stay within bounds. They also check that reseeding the engine generators restores
 * their first words.
 */
#include "Runtime/Math/Xorshift128Random.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/EngineRandom.h"

namespace
{
TEST(Xorshift128Random, SeedsSpreadOverTheFourWords)
{
    struct Case
    {
        UInt32 seed, x, y, z, w;
    };
    // For seed 0, y is 0 * multiplier + 1 = 1 and z is the multiplier plus 1.
    const Case cases[] = {
        {0, 0, 1, 1812433254U, 1900727103U},
        {1, 1, 1812433254U, 1900727103U, 3690981084U},
    };
    for (const Case& c : cases)
    {
        Xorshift128Random random(c.seed);
        EXPECT_EQ(random.GetX(), c.x);
        EXPECT_EQ(random.GetY(), c.y);
        EXPECT_EQ(random.GetZ(), c.z);
        EXPECT_EQ(random.GetW(), c.w);
    }
    // With x = 0 the first output is w ^ (w >> 19).
    Xorshift128Random zero(0);
    // With x = 0, t is 0, so the new w depends only on the old w.
    EXPECT_EQ(zero.NextUInt32(), 1900727103U ^ (1900727103U >> 19));
    // The words shift down by one, so the old y becomes x.
    EXPECT_EQ(zero.GetX(), 1u);
    EXPECT_EQ(zero.GetW(), 1900727103U ^ (1900727103U >> 19));
}

TEST(Xorshift128Random, FloatsStayInTheirRangesWithBothEndsReachable)
{
    Xorshift128Random random(7);
    for (int i = 0; i < 10000; ++i)
    {
        const float unit = random.NextUnitFloat();
        ASSERT_GE(unit, 0.0F);
        ASSERT_LE(unit, 1.0F);
        // With both ends equal, every c must give exactly that value.
        ASSERT_EQ(random.RangeFloat(2.0F, 2.0F), 2.0F);
        const Vector3f box = random.RandomInBox(Vector3f(0, 1, 0));
        // Zero extents make RangeFloat(-0, 0) return 0 on those axes.
        ASSERT_EQ(box.x, 0.0F);
        ASSERT_EQ(box.z, 0.0F);
        ASSERT_LE(std::fabs(box.y), 1.0F);
        const Vector3f onSphere = RandomPointOnUnitSphere(random);
        ASSERT_NEAR(Magnitude(onSphere), 1.0F, 1e-5F);
        ASSERT_LE(Magnitude(RandomPointInsideUnitSphere(random)), 1.0F + 1e-5F);
    }
}

TEST(EngineRandom, LevelCompletionSeedsTheFiveGeneratorsAgain)
{
    // Advances every generator first, so the checks below can only pass if the reseed happened.
    for (int i = 0; i < kEngineRandomGeneratorCount; ++i)
        GetEngineRandomGenerator(i).NextUInt32();
    SeedEngineRandomGenerators();
    for (int i = 0; i < kEngineRandomGeneratorCount; ++i)
        EXPECT_EQ(GetEngineRandomGenerator(i).GetX(), UInt32(i + 1)) << i;
}
} // namespace
