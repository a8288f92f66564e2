/*
 * Answers an agent's height at a point from two sources: the navigation mesh's detail triangles
 * (or the straight run of an off-mesh link) under a polygon, and any number of placed height maps.
 * GetHeight raises the point by the vertical offset, asks each source that was handed to Init, and
 * keeps the answer nearer to the raised height. Init has to come first. The query and the vector
 * are read through the stored pointers on each call, so they must outlive the calls.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <recastnavigation/DetourCommon.h>

#include <cmath>

void HeightMeshQuery::Init(const dtNavMeshQuery* query, const HeightmapDataVector* heightmaps, float verticalOffset)
{
    m_Query = query;
    m_Heightmaps = heightmaps;
    m_VerticalOffset = verticalOffset;
}

bool HeightMeshQuery::GetMeshHeight(dtPolyRef ref, const float* raised, float* height) const
{
    // No attached mesh, or a reference the mesh rejects, leaves the polygon unknown and gives no
    // height.
    const dtNavMesh* mesh = m_Query != nullptr ? m_Query->getAttachedNavMesh() : nullptr;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (mesh == nullptr || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // Along the link, weighted by the distances to its two ends.
        const float* a = &tile->verts[poly->verts[0] * 3];
        const float* b = &tile->verts[poly->verts[1] * 3];
        // The distances are in 3D, so the ends' heights count too; e.g. da 1 and db 3 between end
        // heights 1 and 3 give 1 + 2 * 1 / 4 = 1.5.
        const float da = dtVdist(raised, a);
        const float db = dtVdist(raised, b);
        // Both ends at the raised point: no direction to weigh by.
        *height = da + db > 0.0f ? a[1] + (b[1] - a[1]) * da / (da + db) : a[1];
        return true;
    }
    // The polygon's index in its tile is also the index of its detail mesh.
    const unsigned int polyIndex = unsigned(poly - tile->polys);
    if (tile->detailMeshes == nullptr || int(polyIndex) >= tile->header->detailMeshCount)
        return false;
    const dtPolyDetail& detail = tile->detailMeshes[polyIndex];
    bool found = false;
    for (int j = 0; j < detail.triCount; ++j)
    {
        // Each detail triangle takes four bytes, and only the first three, the vertex indices, are
        // read.
        const unsigned char* triangle = &tile->detailTris[(detail.triBase + unsigned(j)) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Indices below the polygon's vertex count name its own vertices; the rest count on
            // from vertBase in the detail vertices, e.g. index 5 of a 4-sided polygon is detail
            // vertex vertBase + 1.
            if (triangle[k] < poly->vertCount)
                v[k] = &tile->verts[poly->verts[triangle[k]] * 3];
            else
                v[k] = &tile->detailVerts[(detail.vertBase + (triangle[k] - poly->vertCount)) * 3];
        }
        float h = 0.0f;
        // A triangle whose horizontal projection does not hold the point gives no height.
        if (!dtClosestHeightPointTriangle(raised, v[0], v[1], v[2], h))
            continue;
        // Keeps the height vertically nearest the raised point, above or below it, over all
        // triangles that hold the point.
        if (!found || std::fabs(h - raised[1]) < std::fabs(*height - raised[1]))
            *height = h;
        found = true;
    }
    return found;
}

bool HeightMeshQuery::GetHeightmapHeight(const float* raised, float* height) const
{
    bool found = false;
    for (const HeightmapData& instance : *m_Heightmaps)
    {
        if (instance.heightmap == nullptr)
            continue;
        const Vector3f size = instance.heightmap->GetSize();
        const float u = (raised[0] - instance.position.x) / size.x;
        const float v = (raised[2] - instance.position.z) / size.z;
        // Also refuses the NaN of a flat size.
        if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
            continue;
        const float h = instance.position.y + instance.heightmap->GetInterpolatedHeight(u, v);
        // Only maps strictly under the raised point count, and the highest of those wins.
        if (h < raised[1] && (!found || h > *height))
        {
            *height = h;
            found = true;
        }
    }
    return found;
}

dtStatus HeightMeshQuery::GetHeight(dtPolyRef ref, const float* position, float* height) const
{
    // Raising the point lets a map up to the offset above the position still count as under it.
    const float raised[3] = {position[0], position[1] + m_VerticalOffset, position[2]};
    float meshHeight = 0.0f, mapHeight = 0.0f;
    const bool fromMesh = m_Query != nullptr && GetMeshHeight(ref, raised, &meshHeight);
    const bool fromMap = m_Heightmaps != nullptr && GetHeightmapHeight(raised, &mapHeight);
    if (fromMesh && fromMap)
        *height = std::fabs(mapHeight - raised[1]) <= std::fabs(meshHeight - raised[1]) ? mapHeight : meshHeight;
    else if (fromMesh)
        *height = meshHeight;
    else if (fromMap)
        *height = mapHeight;
    else
    {
        *height = position[1];
        return DT_FAILURE;
    }
    return DT_SUCCESS;
}
