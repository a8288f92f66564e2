/*
 * Keeps the single navigation manager and drives its crowd. Loading a mesh first takes every agent
 * off the crowd, then initialises the crowd on the mesh, installs a height query when height data
 * exists, marks off-mesh links and adds four obstacle-avoidance sets. Each frame the crowd
 * advances by the time manager's delta time, then each active agent with a component updates from
 * its crowd record. Agents are reached only through the userData pointer of their records, so
 * unloading tells them they left before the crowd is released.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
NavMeshManager* g_Manager = nullptr;

// The crowd's search radius for agents is this many times the mesh's agent radius.
constexpr float kAgentRadiusFactor = 10.0f;
// The height query raises each point by this many times the mesh's climb before it looks down.
constexpr float kVerticalOffsetFactor = 1.05f;
} // namespace

NavMeshManager* NavMeshManagerInstance()
{
    return g_Manager;
}

void NavMeshManager::Create()
{
    // A second Create keeps the first manager.
    if (g_Manager == nullptr)
        g_Manager = new NavMeshManager();
}

void NavMeshManager::Destroy()
{
    // Deleting runs the destructor's unload, so agents learn they left the crowd before the
    // manager is gone.
    delete g_Manager;
    g_Manager = nullptr;
}

NavMeshManager::~NavMeshManager()
{
    UnloadNavMesh();
}

void NavMeshManager::UnloadNavMesh()
{
    if (m_Crowd == nullptr)
        return;
    // Walks slots, not just active agents: each active one whose record points to a component is
    // told it left, and other slots are skipped.
    for (int i = 0; i < m_Crowd->GetAgentCount(); ++i)
    {
        const dtCrowdAgent* agent = m_Crowd->GetAgent(i);
        if (agent != nullptr && agent->active && agent->params.userData != nullptr)
            static_cast<NavMeshAgent*>(agent->params.userData)->RemoveFromManager();
    }
    // Released only after the loop, while the records could still name their components.
    m_Crowd->Release();
}

void NavMeshManager::LoadNavMesh(dtNavMesh* mesh, const HeightmapDataVector* heightmaps)
{
    // Whatever the new mesh, no agent stays in a crowd that is about to change under it.
    UnloadNavMesh();
    if (mesh == nullptr)
        return;
    const dtNavMesh& tiles = *mesh;
    // Only the first tile's header is read, for the agent radius, the climb and the height-mesh
    // check.
    const dtMeshTile* first = tiles.getMaxTiles() > 0 ? tiles.getTile(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
        return;
    const dtMeshHeader& header = *first->header;
    if (m_Crowd == nullptr)
        m_Crowd = std::make_unique<Navigation::Crowd>();
    // The search radius is ten times the agent radius, so a radius of 0.4 gives 4. When Init
    // fails, the return comes before heights, links or avoidance sets are set.
    if (!m_Crowd->Init(kInitialAgentCapacity, kAgentRadiusFactor * header.walkableRadius, mesh))
    {
        ErrorString(Format("The NavMesh cannot carry agents: its agent radius is %g.", double(header.walkableRadius)));
        return;
    }

    if ((heightmaps != nullptr && !heightmaps->empty()) || Navigation::TileHasHeightMesh(header))
    {
        if (m_HeightQuery == nullptr)
            m_HeightQuery = std::make_unique<HeightMeshQuery>();
        // Points are raised by 1.05 times the climb, so a climb of 0.4 gives 0.42.
        m_HeightQuery->Init(m_Crowd->GetNavMeshQuery(), heightmaps, kVerticalOffsetFactor * header.walkableClimb);
        m_Crowd->SetHeightQuery(m_HeightQuery.get());
    }

    // Off-mesh links carry 1 in their fifth vertex slot.
    for (int t = 0; t < tiles.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = tiles.getTile(t);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
            if (tile->polys[p].getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                tile->polys[p].verts[4] = 1;
    }

    // Sets 1 to 4 differ from the crowd's set 0 in their adaptive sampling only.
    struct Sampling
    {
        unsigned char divisions, rings, depth;
    };
    const Sampling sets[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    // Set 0 comes from the crowd's Init, so sets 1 to 4 share its velocity bias, weights and grid
    // size.
    const dtObstacleAvoidanceParams base = *m_Crowd->GetObstacleAvoidanceParams(0);
    for (int i = 0; i < 4; ++i)
    {
        dtObstacleAvoidanceParams params = base;
        params.adaptiveDivs = sets[i].divisions;
        params.adaptiveRings = sets[i].rings;
        params.adaptiveDepth = sets[i].depth;
        m_Crowd->SetObstacleAvoidanceParams(i + 1, params);
    }
}

void NavMeshManager::Update()
{
    Navigation::Crowd* crowd = m_Crowd.get();
    if (crowd == nullptr || crowd->GetNavMeshQuery() == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A frame of zero time, such as one at time scale 0, returns before the crowd or any transform
    // changes.
    if (dt == 0.0f)
        return;
    // The crowd moves first, so each agent then reads this frame's position and velocity.
    crowd->Update(dt);
    for (int i = 0; i < crowd->GetAgentCount(); ++i)
    {
        const dtCrowdAgent* agent = crowd->GetAgent(i);
        if (agent != nullptr && agent->active && agent->params.userData != nullptr)
            static_cast<NavMeshAgent*>(agent->params.userData)->UpdateState(dt);
    }
}

void NavigationFrameUpdate()
{
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->Update();
}
