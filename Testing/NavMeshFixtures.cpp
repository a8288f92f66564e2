/*
 * Builds a one-tile Detour navigation mesh from a list of triangles with the Recast pipeline. The
 * steps run in a fixed order: the triangles are rasterized into a heightfield, filtered for the
 * agent, compacted and eroded, and then turned into regions, contours, polygons and detail
 * triangles, which Detour packs into tile data. RecastParts holds every intermediate Recast buffer
 * and frees them on each return path. The steps that can fail return null, so callers test only
 * the pointer. The flat-quad and L-shaped fixtures pass fixed geometry to BuildNavMesh.
 */
#include "Testing/NavMeshFixtures.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <cstring>

#include "Platform/Navigation/Navigation.h"

namespace
{
// Allocates each Recast stage in its member initializers and frees them in the destructor, so
// every early return in BuildNavMesh releases them.
struct RecastParts
{
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();

    ~RecastParts()
    {
        rcFreePolyMeshDetail(detail);
        rcFreePolyMesh(polys);
        rcFreeContourSet(contours);
        rcFreeCompactHeightfield(compact);
        rcFreeHeightField(solid);
    }
};
} // namespace

NavMeshPtr BuildNavMesh(const std::vector<float>& vertices, const std::vector<int>& triangles,
                        const NavMeshBuildOptions& options)
{
    // Integer division drops any trailing partial vertex or triangle; a quad's 12 floats give 4
    // vertices.
    const int vertexCount = int(vertices.size() / 3);
    const int triangleCount = int(triangles.size() / 3);
    // Returns before RecastParts is constructed, so nothing is allocated yet.
    if (vertexCount < 3 || triangleCount < 1)
        return nullptr;
    rcContext context(false);
    RecastParts parts;
    float bmin[3], bmax[3];
    rcCalcBounds(vertices.data(), vertexCount, bmin, bmax);
    // Raises the top of the bounds by the agent's height so the heightfield has room for the
    // clearance above the highest floor.
    bmax[1] += options.agentHeight;
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, options.cellSize, &width, &height);
    // Converts to voxel units. Height and radius round up, and climb rounds down, so the agent
    // always fits. With the defaults, 2.0 / 0.1, 0.4 / 0.1 and 0.5 / 0.25 give 20, 4 and 2.
    const int walkableHeight = int(std::ceil(options.agentHeight / options.cellHeight));
    const int walkableClimb = int(std::floor(options.agentClimb / options.cellHeight));
    const int walkableRadius = int(std::ceil(options.agentRadius / options.cellSize));
    if (!rcCreateHeightfield(&context, *parts.solid, width, height, bmin, bmax, options.cellSize, options.cellHeight))
        return nullptr;
    // Every triangle starts unwalkable (area 0). Triangles the call does not mark stay that way
    // and are dropped. The facing of each triangle comes from its winding.
    std::vector<unsigned char> areas(size_t(triangleCount), 0);
    rcMarkWalkableTriangles(&context, 45.0f, vertices.data(), vertexCount, triangles.data(), triangleCount,
                            areas.data());
    if (!rcRasterizeTriangles(&context, vertices.data(), vertexCount, triangles.data(), areas.data(), triangleCount,
                              *parts.solid, walkableClimb))
        return nullptr;
    // These filters use the same cell counts as the compact heightfield, so a change to one
    // conversion affects every step.
    rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *parts.solid);
    // The chain short-circuits, so the first failing step ends the build. The maximum edge length
    // is given in cells: 12 / 0.25 = 48 with the default cell size.
    if (!rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *parts.solid, *parts.compact) ||
        !rcErodeWalkableArea(&context, walkableRadius, *parts.compact) ||
        !rcBuildDistanceField(&context, *parts.compact) || !rcBuildRegions(&context, *parts.compact, 0, 8, 20) ||
        !rcBuildContours(&context, *parts.compact, 1.3f, int(12.0f / options.cellSize), *parts.contours) ||
        !rcBuildPolyMesh(&context, *parts.contours, DT_VERTS_PER_POLYGON, *parts.polys) ||
        !rcBuildPolyMeshDetail(&context, *parts.polys, *parts.compact, options.cellSize * 6.0f, options.cellHeight,
                               *parts.detail))
        return nullptr;
    // Everything may be filtered or eroded away, for example on a floor narrower than twice the
    // agent radius, and Detour gets no empty tile.
    if (parts.polys->npolys == 0)
        return nullptr;
    for (int i = 0; i < parts.polys->npolys; ++i)
    {
        // Recast marks walkable polygons with its walkable area; the mesh uses area 0 and flag 1 for them.
        parts.polys->areas[i] = 0;
        parts.polys->flags[i] = 1;
    }

    // Each link is six floats, so 12 floats give 2 links; a partial link at the end is ignored.
    // Every link gets the agent radius, flag 1 and area 0, like the polygons, and runs both ways.
    const int linkCount = int(options.offMeshLinks.size() / 6);
    std::vector<float> linkRadii(size_t(linkCount), options.agentRadius);
    std::vector<unsigned short> linkFlags(size_t(linkCount), 1);
    std::vector<unsigned char> linkAreas(size_t(linkCount), 0);
    std::vector<unsigned char> linkDirections(size_t(linkCount), DT_OFFMESH_CON_BIDIR);
    std::vector<unsigned int> linkIDs(size_t(linkCount), 0);

    dtNavMeshCreateParams params;
    // Zeroes every field not set below, including the tile's coordinates and layer.
    std::memset(&params, 0, sizeof(params));
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    params.offMeshConVerts = options.offMeshLinks.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirections.data();
    params.offMeshConUserID = linkIDs.data();
    params.offMeshConCount = linkCount;
    params.userId = options.heightMesh ? Navigation::kTileHasHeightMesh : 0;
    // The bounds come from the polygon mesh, and so include the raised top.
    std::memcpy(params.bmin, parts.polys->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, parts.polys->bmax, sizeof(params.bmax));
    params.walkableHeight = options.agentHeight;
    params.walkableRadius = options.agentRadius;
    params.walkableClimb = options.agentClimb;
    params.cs = options.cellSize;
    params.ch = options.cellHeight;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return nullptr;
    // On success the mesh owns the data through DT_TILE_FREE_DATA. The data is freed here only
    // when allocation or init fails.
    NavMeshPtr mesh(dtAllocNavMesh());
    if (mesh == nullptr || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA)))
    {
        dtFree(data);
        return nullptr;
    }
    return mesh;
}

NavMeshPtr BuildFlatQuadNavMesh(float size, float y, const NavMeshBuildOptions& options)
{
    // The corners go around the square in x and z: (0,0), (size,0), (size,size), (0,size).
    const std::vector<float> vertices = {0.0f, y, 0.0f, size, y, 0.0f, size, y, size, 0.0f, y, size};
    // Counter-clockwise seen from above, so the floor faces up.
    const std::vector<int> triangles = {0, 2, 1, 0, 3, 2};
    return BuildNavMesh(vertices, triangles, options);
}

NavMeshPtr BuildLShapedNavMesh(const NavMeshBuildOptions& options)
{
    // The six corners of the L. The triangles fan out from vertex 0, the origin, which sees every
    // other corner, so four triangles cover both arms.
    const std::vector<float> vertices = {0.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f,  12.0f, 0.0f, 4.0f,
                                         4.0f, 0.0f, 4.0f, 4.0f,  0.0f, 12.0f, 0.0f,  0.0f, 12.0f};
    const std::vector<int> triangles = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 5, 4};
    return BuildNavMesh(vertices, triangles, options);
}
