#pragma once

#include <memory>

#include "Platform/Navigation/Navigation.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/HeightmapData.h"

// The process-wide navigation: one crowd over the scene's navigation mesh, and the height query that corrects
// the agents' heights from the mesh's height data or from height maps. It lives from the start-up of the
// NavMeshSettings class to its clean-up. Main thread only.
class NavMeshManager
{
public:
    static constexpr int kInitialAgentCapacity = 4;

    static void Create();
    static void Destroy();

    ~NavMeshManager();

    // The scene's mesh and height maps, neither owned, null for none. Every agent leaves the crowd first; a
    // missing or empty mesh leaves the crowd empty and without a mesh.
    void LoadNavMesh(dtNavMesh* mesh, const HeightmapDataVector* heightmaps);

    // Null until a usable mesh is loaded; without a mesh later.
    Navigation::Crowd* GetCrowd() { return m_Crowd.get(); }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery.get(); }

    // One frame: the crowd moves by the frame's delta time, then each of its agents updates its transform. A
    // frame of no time changes nothing.
    void Update();

private:
    // Takes every agent off the crowd (their components learn of it) and forgets the mesh.
    void UnloadNavMesh();

    std::unique_ptr<Navigation::Crowd> m_Crowd;
    std::unique_ptr<HeightMeshQuery> m_HeightQuery;
};

// Null outside the life of the NavMeshSettings class.
NavMeshManager* NavMeshManagerInstance();

// The player loop's navigation step.
void NavigationFrameUpdate();
