#pragma once

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourStatus.h>

#include <vector>

// A crowd of agents on a navigation mesh, around the navigation library's own crowd, with what the engine needs
// beside it: a capacity that grows from a small start to a fixed ceiling, a stopped state per agent, the
// move-request-pending state, path validity with a stamp of the mesh the path was planned on, and a pluggable
// height query that corrects the agents' heights after every update. Main thread only.
namespace Navigation
{
// Bit 0 of a tile header's user ID: the tile's detail triangles serve height queries as a height mesh.
constexpr unsigned int kTileHasHeightMesh = 1;

inline bool TileHasHeightMesh(const dtMeshHeader& header)
{
    return (header.userId & kTileHasHeightMesh) != 0;
}

// Corrects an agent's height at its polygon and position.
class HeightQuery
{
public:
    virtual ~HeightQuery() = default;
    // A failure status leaves the height alone.
    virtual dtStatus GetHeight(dtPolyRef ref, const float* position, float* height) const = 0;
};

class Crowd
{
public:
    // The crowd never holds more agents than this; its capacity starts lower and doubles up to it.
    static constexpr int kMaxAgents = 128;
    // Polygons ahead of an agent that the validity check visits.
    static constexpr int kValidityLookAhead = 10;

    Crowd();
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // (Re)starts on the mesh: every agent and the height query go, the capacity starts at initialCapacity (1 to
    // kMaxAgents) and the mesh stamp advances. Path searches run 100 iterations per update. False when the mesh or the
    // radius is refused; the crowd then has no mesh.
    bool Init(int initialCapacity, float maxAgentRadius, dtNavMesh* mesh);
    // The mesh and the query on it; null before a successful Init.
    dtNavMesh* GetNavMesh() const { return m_Mesh; }
    dtNavMeshQuery* GetNavMeshQuery() { return m_Mesh != nullptr ? &m_Query : nullptr; }
    // Advances on each successful Init; 0 before the first.
    unsigned int GetNavMeshStamp() const { return m_MeshStamp; }

    // Agent slots in use so far: indexes below this may hold an agent.
    int GetAgentCount() const { return m_Capacity; }
    int GetActiveAgentCount() const { return m_ActiveCount; }
    // Null for an index outside the slots.
    const dtCrowdAgent* GetAgent(int index);
    // The library's record, for callers that correct an agent between updates.
    dtCrowdAgent* GetEditableAgent(int index);
    // The slot of the new agent, -1 without a mesh or with kMaxAgents agents.
    int AddAgent(const float* position, const dtCrowdAgentParams& params);
    void RemoveAgent(int index);
    // Removes every agent.
    void Purge();
    // Removes every agent and lets go of the mesh and the height query until the next Init.
    void Release();
    // Parameters as given; a stopped agent keeps a speed of 0 until resumed.
    void UpdateAgentParameters(int index, const dtCrowdAgentParams& params);

    bool RequestMoveTarget(int index, dtPolyRef ref, const float* position);
    // A new target point on the polygon of the current target.
    bool AdjustMoveTarget(int index, dtPolyRef ref, const float* position);
    bool ResetMoveTarget(int index);
    // The target is requested, queued or waiting for its path.
    bool IsMoveRequestPending(int index);

    // A stopped agent keeps its path but does not move (its speed is 0).
    void Stop(int index);
    void Resume(int index);
    bool IsStopped(int index) const;

    // The next polygons of the agent's path are still on the mesh and pass its filter.
    bool IsCorridorValid(int index);
    // The path ends short of the target.
    bool IsPathPartial(int index);
    // The mesh stamp when the agent's current target was requested; 0 without one.
    unsigned int GetPathStamp(int index) const;

    const dtQueryFilter* GetFilter(int type) const { return m_Crowd.getFilter(type); }
    const float* GetQueryHalfExtents() const { return m_Crowd.getQueryHalfExtents(); }
    const dtObstacleAvoidanceParams* GetObstacleAvoidanceParams(int index) const;
    void SetObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams& params);

    // Not owned; null for none.
    void SetHeightQuery(const HeightQuery* query) { m_HeightQuery = query; }
    const HeightQuery* GetHeightQuery() const { return m_HeightQuery; }

    // Moves every agent by dt seconds, then corrects their heights through the height query.
    void Update(float dt);

private:
    struct AgentState
    {
        bool stopped = false;
        float maxSpeed = 0.0f;
        unsigned int pathStamp = 0;
    };

    bool IsActive(int index);

    dtCrowd m_Crowd;
    dtNavMeshQuery m_Query;
    dtNavMesh* m_Mesh = nullptr;
    std::vector<AgentState> m_States;
    const HeightQuery* m_HeightQuery = nullptr;
    int m_Capacity = 0;
    int m_ActiveCount = 0;
    unsigned int m_MeshStamp = 0;
};
} // namespace Navigation
