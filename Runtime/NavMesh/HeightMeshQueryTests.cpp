/*
 * Checks HeightMeshQuery against a navigation mesh built on a flat square floor with one off-mesh
 * link, and against copies of a height map of zeros, so each copy's height is just the y of its
 * placement. The fixture first measures the floor's height through the mesh alone, and the cases
 * build on that value. One table test covers which source wins. One covers points outside
 * everything and a map of no extent. One edits the link's end heights in place to check its
 * weighting.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Testing/NavMeshFixtures.h"

namespace
{
// A flat floor whose heights are exact in binary, a query on it and one 16-bit height map of zeros, 10 x 10 wide,
// whose heights are its origin's.
class HeightMeshQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NavMeshBuildOptions options;
        options.cellHeight = 0.25f;
        // Near the floor's detail height, which sits a cell above the floor.
        options.offMeshLinks = {2.0f, 1.1f, 2.0f, 8.0f, 1.1f, 8.0f};
        m_Mesh = BuildFlatQuadNavMesh(10.0f, 0.75f, options);
        ASSERT_NE(m_Mesh, nullptr);
        // 64 is the size of the query's node pool.
        ASSERT_TRUE(dtStatusSucceed(m_Query.init(m_Mesh.get(), 64)));
        const float center[3] = {5.0f, 0.75f, 5.0f}, extents[3] = {1.0f, 1.0f, 1.0f};
        dtQueryFilter filter;
        float nearest[3];
        // The floor polygon under the middle of the square, searched within 1 unit on each axis.
        ASSERT_TRUE(dtStatusSucceed(m_Query.findNearestPoly(center, extents, &filter, &m_Floor, nearest)));
        ASSERT_NE(m_Floor, 0u);
        m_Heightmap.SetHeights(3, 3, std::vector<SInt16>(9, 0), Vector3f(5.0f, 2.0f, 5.0f));

        // The floor's own height, as the mesh answers it.
        HeightMeshQuery mesh;
        // No maps, so the measured height comes from the detail triangles alone.
        mesh.Init(&m_Query, nullptr, 0.5f);
        const float at[3] = {5.0f, 0.75f, 5.0f};
        ASSERT_EQ(mesh.GetHeight(m_Floor, at, &m_FloorHeight), DT_SUCCESS);
    }

    // Every map sits at the world origin and shares m_Heightmap, so only its y differs; the point
    // at x and z of 5 lands mid-map.
    HeightmapDataVector MapsAt(std::initializer_list<float> heights)
    {
        HeightmapDataVector maps;
        for (float y : heights)
            maps.push_back({Vector3f(0.0f, y, 0.0f), &m_Heightmap});
        return maps;
    }

    NavMeshPtr m_Mesh;
    dtNavMeshQuery m_Query;
    dtPolyRef m_Floor = 0;
    Heightmap m_Heightmap;
    float m_FloorHeight = 0.0f;
};

TEST_F(HeightMeshQueryTest, HeightsFromTheMeshTheMapsOrBoth)
{
    const float floor = m_FloorHeight;
    EXPECT_NEAR(floor, 0.75f, 0.3f);
    const HeightmapDataVector below = MapsAt({floor - 0.5f});
    // With the point at floor - 0.5 raised to floor, the top map lies above and is skipped,
    // leaving floor - 0.25 as the highest below.
    const HeightmapDataVector layered = MapsAt({floor - 0.75f, floor - 0.25f, floor + 0.75f});
    HeightmapDataVector unresolved = MapsAt({floor - 0.25f});
    // The entry stays but its map is null, as for an asset that cannot be found; with no mesh,
    // nothing answers.
    unresolved[0].heightmap = nullptr;
    const HeightmapDataVector above = MapsAt({floor + 0.25f});
    const HeightmapDataVector tie = MapsAt({floor - 1.0f});
    // The point is at (5, y, 5), raised to y + 0.5. In "both, the map nearer" the map is 0.25 from
    // the raised point and the floor 0.5. In "a tie goes to the map" both are 0.5 away.
    struct Case
    {
        const char* what;
        bool mesh;
        const HeightmapDataVector* maps;
        float y;
        dtStatus status;
        float height;
    };
    // The point looks down from 0.5 above itself.
    const Case cases[] = {
        {"mesh", true, nullptr, floor, DT_SUCCESS, floor},
        {"map", false, &below, floor, DT_SUCCESS, floor - 0.5f},
        {"the highest map below", false, &layered, floor - 0.5f, DT_SUCCESS, floor - 0.25f},
        {"a map that cannot be found", false, &unresolved, floor, DT_FAILURE, floor},
        {"both, the mesh nearer", true, &below, floor, DT_SUCCESS, floor},
        {"both, the map nearer", true, &above, floor, DT_SUCCESS, floor + 0.25f},
        {"a tie goes to the map", true, &tie, floor - 1.0f, DT_SUCCESS, floor - 1.0f},
    };
    for (const Case& c : cases)
    {
        HeightMeshQuery query;
        query.Init(c.mesh ? &m_Query : nullptr, c.maps, 0.5f);
        const float at[3] = {5.0f, c.y, 5.0f};
        // A value no case expects, so each case shows the height was written.
        float height = -100.0f;
        EXPECT_EQ(query.GetHeight(m_Floor, at, &height), c.status) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

TEST_F(HeightMeshQueryTest, OutsideEverythingTheHeightStaysAndTheQueryFails)
{
    const HeightmapDataVector maps = MapsAt({0.0f});
    HeightMeshQuery query;
    query.Init(&m_Query, &maps, 0.5f);
    // Ref 0 is rejected by the mesh, and x of 50 puts u at 5 on the 10-wide map, so neither source
    // answers and the height stays 3.
    const float outside[3] = {50.0f, 3.0f, -20.0f};
    float height = 0.0f;
    EXPECT_EQ(query.GetHeight(0, outside, &height), DT_FAILURE);
    EXPECT_EQ(height, 3.0f);
    // A map of no extent covers nothing.
    Heightmap flat;
    flat.SetHeights(1, 1, {0}, Vector3f(1.0f, 1.0f, 1.0f));
    const HeightmapDataVector degenerate = {{Vector3f(0.0f, 0.0f, 0.0f), &flat}};
    // Without a query only the map is asked.
    query.Init(nullptr, &degenerate, 0.5f);
    // At the map's origin both offsets are 0; divided by a size of no extent they give NaN, which
    // the range check refuses.
    const float origin[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(query.GetHeight(0, origin, &height), DT_FAILURE);
}

TEST_F(HeightMeshQueryTest, OffMeshLinksWeighTheirEndsAndSurviveCoincidingOnes)
{
    const dtNavMesh& mesh = *m_Mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    int link = -1;
    for (int p = 0; p < tile->header->polyCount; ++p)
        if (tile->polys[p].getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            link = p;
    ASSERT_GE(link, 0);
    // The tile's base reference with the polygon's index put in its low bits.
    const dtPolyRef ref = mesh.getPolyRefBase(tile) | dtPolyRef(link);
    float* a = &tile->verts[tile->polys[link].verts[0] * 3];
    float* b = &tile->verts[tile->polys[link].verts[1] * 3];
    // The link's vertices are changed in the tile itself, so the query reads these heights.
    a[1] = 1.0f;
    b[1] = 3.0f;
    HeightMeshQuery query;
    // Offset 0, so the raised point is the point itself, at y 0.
    query.Init(&m_Query, nullptr, 0.0f);
    // A quarter of the way from a.
    const float quarter[3] = {a[0] + (b[0] - a[0]) * 0.25f, 0.0f, a[2] + (b[2] - a[2]) * 0.25f};
    float height = 0.0f;
    ASSERT_EQ(query.GetHeight(ref, quarter, &height), DT_SUCCESS);
    // The distances also take in the drops of 1 and 3 to the ends, which keeps the weight near a
    // quarter rather than exactly on it, hence the tolerance.
    EXPECT_NEAR(height, 1.0f + 2.0f * 0.25f, 0.05f);

    // Both ends on the point: the first end's height, not 0 / 0.
    b[0] = a[0];
    b[1] = a[1];
    b[2] = a[2];
    // The point is both ends, so da and db are both 0.
    ASSERT_EQ(query.GetHeight(ref, a, &height), DT_SUCCESS);
    EXPECT_EQ(height, 1.0f);
}
} // namespace
