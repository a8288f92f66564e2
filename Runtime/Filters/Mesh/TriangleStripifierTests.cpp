/*
 * Checks strip expansion against hand-traced strips and the stripifier's output on two tiny
 * meshes. It also checks the stripifier's refusals and a round trip through joined strips on a
 * larger mesh. Last, it checks the rank order RadixRankSorter gives for signed, unsigned, stable
 * and repeated sorts.
 */
#include "Runtime/Filters/Mesh/TriangleStripifier.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/RadixRankSorter.h"
#include "Runtime/Filters/Mesh/TriStripper.h"

TEST(TriStripper, StripWindowsToTriangles)
{
    // Windows 1 and 2 are degenerate; window 3 is odd and swaps its first two indices.
    const UInt16 strip[] = {0, 1, 2, 2, 3, 4};
    EXPECT_EQ(2U, CountTrianglesInStrip(strip, 6));
    std::vector<UInt32> triangles = {9, 9, 9};
    AppendStripAsTriangles(strip, 6, triangles);
    // The 9s already in the list stay; windows 0 and 3 add 0, 1, 2 and 3, 2, 4.
    EXPECT_EQ((std::vector<UInt32>{9, 9, 9, 0, 1, 2, 3, 2, 4}), triangles);
    UInt16 shorts[6] = {};
    EXPECT_EQ(6U, StripToTriangles(strip, 6, shorts));
    // Index 3 opens the second triangle because window 3 is odd.
    EXPECT_EQ(3, shorts[3]);
    // Two indices form no window.
    EXPECT_EQ(0U, CountTrianglesInStrip(strip, 2));
}

TEST(TriangleStripifier, StripsOfSmallMeshes)
{
    struct Case
    {
        const char* name;
        std::vector<UInt32> triangles;
        std::vector<UInt32> strip;
    };
    // The second case walks 0, 1, 2, 3 from face 0 and comes out reversed as 3, 2, 1, 0.
    const Case cases[] = {
        {"one triangle: the winding fix swaps the last two", {0, 1, 2}, {2, 0, 1}},
        {"two triangles sharing an edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt32> out;
        ASSERT_EQ(1, Stripify(c.triangles.data(), UInt32(c.triangles.size()), out)) << c.name;
        EXPECT_EQ(c.strip, out) << c.name;
    }
}

TEST(TriangleStripifier, UnstrippableInputLeavesTheList)
{
    std::vector<UInt32> out = {7};
    // One edge {0, 1} used by three triangles.
    const UInt32 nonManifold[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    // BuildLinks finds a third face on edge {0, 1}, so Init fails.
    EXPECT_EQ(0, Stripify(nonManifold, 9, out));
    // 2 / 3 gives zero faces.
    EXPECT_EQ(0, Stripify(nonManifold, 2, out)) << "under 3 indices";
    // Neither failure touched out.
    EXPECT_EQ(std::vector<UInt32>{7}, out);
    TriangleStripifier stripifier;
    EXPECT_FALSE(stripifier.Init(nonManifold, 0));
    std::vector<UInt32> strip;
    // The failed Init left no faces.
    EXPECT_FALSE(stripifier.Compute(strip)) << "no adjacency";
}

TEST(TriangleStripifier, JoinedStripsDrawTheSameTriangles)
{
    // A 3 x 3 grid of quads plus two lone triangles: several strips joined by repeated indices.
    std::vector<UInt32> triangles;
    for (UInt32 y = 0; y < 3; ++y)
        for (UInt32 x = 0; x < 3; ++x)
        {
            const UInt32 a = y * 4 + x, b = a + 1, c = a + 4, d = a + 5;
            // Each quad splits into a, b, c and c, b, d, which share edge {b, c}.
            triangles.insert(triangles.end(), {a, b, c, c, b, d});
        }
    // These two triangles share no edge with anything, so each one becomes its own strip.
    triangles.insert(triangles.end(), {20, 21, 22, 30, 31, 32});
    std::vector<UInt32> strip;
    ASSERT_EQ(1, Stripify(triangles.data(), UInt32(triangles.size()), strip));
    // Every index is below 33, so 16 bits hold them all.
    std::vector<UInt16> shorts(strip.begin(), strip.end());
    std::vector<UInt32> back;
    AppendStripAsTriangles(shorts.data(), UInt32(shorts.size()), back);
    // Equal counts mean the joins added only degenerate windows.
    ASSERT_EQ(triangles.size(), back.size());
    // Every input triangle comes back with its winding (as some rotation of its indices).
    auto canonical = [](UInt32 a, UInt32 b, UInt32 c)
    {
        // Rotates the smallest index to the front and keeps the cyclic order: (5, 1, 3) becomes
        // (1, 3, 5), while (5, 3, 1) becomes (1, 5, 3).
        if (b < a && b < c)
            return std::vector<UInt32>{b, c, a};
        if (c < a && c < b)
            return std::vector<UInt32>{c, a, b};
        return std::vector<UInt32>{a, b, c};
    };
    std::vector<std::vector<UInt32>> expected, actual;
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        expected.push_back(canonical(triangles[i], triangles[i + 1], triangles[i + 2]));
        actual.push_back(canonical(back[i], back[i + 1], back[i + 2]));
    }
    // Sorting makes the result independent of the order in which the strip emits triangles.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(expected, actual);
}

TEST(RadixRankSorter, SignedAndUnsignedKeys)
{
    const UInt32 keys[] = {1, 0xFFFFFFFFU};
    RadixRankSorter sorter;
    // As a signed key, 0xFFFFFFFF is -1, so index 1 comes first.
    EXPECT_EQ(1U, sorter.Sort(keys, 2, true).GetRanks()[0]) << "-1 first as signed";
    RadixRankSorter unsignedSorter;
    EXPECT_EQ(0U, unsignedSorter.Sort(keys, 2, false).GetRanks()[0]) << "last as unsigned";

    // Already in order: the identity; equal keys keep their order; a later sort is the primary key.
    const UInt32 ordered[] = {1, 2, 3};
    RadixRankSorter identity;
    const UInt32* ranks = identity.Sort(ordered, 3, false).GetRanks();
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2}), std::vector<UInt32>(ranks, ranks + 3));
    const UInt32 secondary[] = {2, 1, 0, 3};
    const UInt32 primary[] = {1, 0, 1, 0};
    RadixRankSorter stable;
    stable.Sort(secondary, 4, false);
    ranks = stable.Sort(primary, 4, false).GetRanks();
    // Primary key 0 sits at indices 1 and 3, which keep secondary order 1 then 3. Key 1 sits at
    // indices 0 and 2, which follow as 2 then 0 because secondary[2] = 0 is less than secondary[0]
    // = 2.
    EXPECT_EQ((std::vector<UInt32>{1, 3, 2, 0}), std::vector<UInt32>(ranks, ranks + 4));
    // A shorter sort after a longer one starts afresh instead of reading past its keys.
    ranks = stable.Sort(keys, 2, false).GetRanks();
    EXPECT_EQ((std::vector<UInt32>{0, 1}), std::vector<UInt32>(ranks, ranks + 2));
}
