#pragma once

#include <recastnavigation/DetourNavMesh.h>

#include <memory>
#include <vector>

// Navigation meshes that Recast builds from triangles at test time, one tile each.
struct NavMeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
typedef std::unique_ptr<dtNavMesh, NavMeshDeleter> NavMeshPtr;

struct NavMeshBuildOptions
{
    // Cell size across and cell height.
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    // The agent the mesh is built for.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    // Marks the tile's detail triangles as a height mesh.
    bool heightMesh = false;
    // Off-mesh connections, two end points (x, y, z, x, y, z) each, both ways.
    std::vector<float> offMeshLinks;
};

// Null when Recast or Detour refuse the input.
NavMeshPtr BuildNavMesh(const std::vector<float>& vertices, const std::vector<int>& triangles,
                        const NavMeshBuildOptions& options = NavMeshBuildOptions());
// A square floor from (0, y, 0) to (size, y, size).
NavMeshPtr BuildFlatQuadNavMesh(float size, float y = 0.0f, const NavMeshBuildOptions& options = NavMeshBuildOptions());
// An L of two 4-wide arms on y = 0: x from 0 to 12 with z from 0 to 4, and z from 0 to 12 with x from 0 to 4.
NavMeshPtr BuildLShapedNavMesh(const NavMeshBuildOptions& options = NavMeshBuildOptions());
