/*
 * Checks WeldVertices and WeldVertexArray. Duplicate positions collapse in first-occurrence order
 * and indices follow the remap. An all-unique input is left alone with an identity remap, and
 * influences keep apart positions whose skin differs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/WeldVertices.h"

TEST(WeldVertices, RemovesDuplicatesInFirstOccurrenceOrder)
{
    const Vector3f a(1, 2, 3), b(-1, 0, 0.5F);
    std::vector<Vector3f> vertices = {a, b, a};
    std::vector<UInt16> indices = {0, 1, 2};
    std::vector<UInt16> remap;
    EXPECT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices, (std::vector<Vector3f>{a, b}));
    EXPECT_EQ(remap, (std::vector<UInt16>{0, 1, 0}));
    EXPECT_EQ(indices, (std::vector<UInt16>{0, 1, 0}));

    std::vector<Vector3f> distinct = {a, b, Vector3f(0, 0, 0), Vector3f(-0.0F, 0, 1)};
    std::vector<UInt16> distinctIndices = {3, 2, 1, 0};
    // Every position differs, so false is returned and the indices stay as given.
    EXPECT_FALSE(WeldVertices(distinct, distinctIndices, remap));
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(distinctIndices, (std::vector<UInt16>{3, 2, 1, 0}));
    EXPECT_EQ(remap, (std::vector<UInt16>{0, 1, 2, 3}));

    // Many vertices sharing buckets: every duplicate found.
    std::vector<Vector3f> grid;
    // (i % 7, i / 7) is distinct for each i below 200, so the 600 vertices hold three copies of
    // 200 unique points.
    for (int copy = 0; copy < 3; ++copy)
        for (int i = 0; i < 200; ++i)
            grid.push_back(Vector3f(float(i % 7), float(i / 7), 0.25F * float(i % 3)));
    std::vector<UInt16> gridIndices = {0, 200, 400, 599};
    EXPECT_TRUE(WeldVertices(grid, gridIndices, remap));
    EXPECT_EQ(grid.size(), 200u);
    // Index 599 is the last copy of point 199: 599 - 400 = 199.
    EXPECT_EQ(gridIndices, (std::vector<UInt16>{0, 0, 0, 199}));

    std::vector<Vector3f> none;
    std::vector<UInt16> noIndices;
    // An empty array has nothing to weld and reports false.
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
}

namespace
{
struct Influence
{
    float weight[4];
    SInt32 bone[4];
};
} // namespace

// With influences, a shared position welds only where the skin is the same too; the skin shrinks with the vertices.
TEST(WeldVertices, InfluencesSplitSharedPositions)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0);
    const Influence root = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    const Influence arm = {{0.5F, 0.5F, 0, 0}, {0, 1, 0, 0}};
    std::vector<Vector3f> vertices = {a, b, a, b, a};
    std::vector<Influence> influences = {root, root, arm, root, root};
    std::vector<UInt16> indices = {0, 1, 2, 3, 4, 2};
    std::vector<UInt16> remap;
    // Vertex 2 shares a's position but has the arm skin, so it is kept. Vertices 3 and 4 match 1
    // and 0, giving remap 0 1 2 1 0.
    EXPECT_TRUE(WeldVertexArray(vertices, &influences, indices, remap));
    EXPECT_EQ(vertices, (std::vector<Vector3f>{a, b, a}));
    ASSERT_EQ(influences.size(), 3u);
    // The kept third influence is arm, moved along with its vertex.
    EXPECT_EQ(influences[2].bone[1], 1);
    EXPECT_EQ(remap, (std::vector<UInt16>{0, 1, 2, 1, 0}));
    EXPECT_EQ(indices, (std::vector<UInt16>{0, 1, 2, 1, 0, 2}));

    // Every vertex differs by its skin: nothing changes.
    std::vector<Vector3f> same = {a, a};
    std::vector<Influence> two = {root, arm};
    std::vector<UInt16> pair = {0, 1};
    EXPECT_FALSE(WeldVertexArray(same, &two, pair, remap));
    EXPECT_EQ(same.size(), 2u);
    EXPECT_EQ(two.size(), 2u);
    // An influence array of another length is not read: positions alone decide.
    std::vector<Influence> shortSkin = {root};
    // One influence for two vertices is ignored, so the two equal positions weld and shortSkin is
    // not resized.
    EXPECT_TRUE(WeldVertexArray(same, &shortSkin, pair, remap));
    EXPECT_EQ(same.size(), 1u);
    EXPECT_EQ(shortSkin.size(), 1u);
}
