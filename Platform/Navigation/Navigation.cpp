/*
 * Wraps a Detour crowd and a navmesh query for one mesh, adding per-agent state the library does
 * not keep: the requested top speed, a stopped flag and the mesh stamp of the last move request.
 * Init must succeed before the other calls; until then, and after Release, a null m_Mesh makes
 * them fail or do nothing. m_Capacity bounds the indices accepted and scanned, and AddAgent grows
 * it. Stop and Resume pause an agent by setting its library speed to 0 while m_States keeps the
 * real one. Update steps the crowd and, when a height query is set, snaps agent heights to it.
 */
#include "Platform/Navigation/Navigation.h"

#include <algorithm>
#include <cmath>

namespace Navigation
{
namespace
{
// Nodes of the query the crowd's users share; their look-ups need few.
constexpr int kQueryNodes = 512;
} // namespace

// States exist for all kMaxAgents slots from construction, so IsStopped and GetPathStamp can index
// any slot below kMaxAgents, even before Init.
Crowd::Crowd()
    : m_States(size_t(kMaxAgents))
{
}

Crowd::~Crowd() = default;

bool Crowd::Init(int initialCapacity, float maxAgentRadius, dtNavMesh* mesh)
{
    // Releasing first means a failed Init leaves the crowd inactive with a null mesh.
    Release();
    if (mesh == nullptr || !std::isfinite(maxAgentRadius) || maxAgentRadius <= 0.0f)
        return false;
    if (!m_Crowd.init(kMaxAgents, maxAgentRadius, mesh) || dtStatusFailed(m_Query.init(mesh, kQueryNodes)))
        return false;
    m_Mesh = mesh;
    // The library crowd is always built for kMaxAgents; the capacity only limits the indices this
    // wrapper exposes. For example, an initial capacity of 0 becomes 1.
    m_Capacity = std::clamp(initialCapacity, 1, kMaxAgents);
    m_States.assign(size_t(kMaxAgents), AgentState());
    // Each successful Init gets a new nonzero stamp, skipping 0 on wrap-around, because 0 marks an
    // agent with no requested path.
    ++m_MeshStamp;
    if (m_MeshStamp == 0)
        m_MeshStamp = 1;
    return true;
}

bool Crowd::IsActive(int index)
{
    if (m_Mesh == nullptr || index < 0 || index >= m_Capacity)
        return false;
    const dtCrowdAgent* agent = m_Crowd.getAgent(index);
    return agent != nullptr && agent->active;
}

const dtCrowdAgent* Crowd::GetAgent(int index)
{
    if (m_Mesh == nullptr || index < 0 || index >= m_Capacity)
        return nullptr;
    return m_Crowd.getAgent(index);
}

dtCrowdAgent* Crowd::GetEditableAgent(int index)
{
    if (m_Mesh == nullptr || index < 0 || index >= m_Capacity)
        return nullptr;
    return m_Crowd.getEditableAgent(index);
}

int Crowd::AddAgent(const float* position, const dtCrowdAgentParams& params)
{
    if (m_Mesh == nullptr || m_ActiveCount >= kMaxAgents)
        return -1;
    // When the active count reaches the capacity, the capacity doubles up to kMaxAgents, for
    // example from 4 to 8 when a fifth agent is added.
    if (m_ActiveCount >= m_Capacity)
        m_Capacity = std::min(m_Capacity * 2, kMaxAgents);
    // The library fills the lowest free slot, which is below the capacity while agents fit in it.
    const int index = m_Crowd.addAgent(position, &params);
    if (index < 0)
        return -1;
    // Widens the capacity if the library ever places the agent beyond it, so the new index passes
    // the index checks.
    m_Capacity = std::max(m_Capacity, index + 1);
    // Clears any stopped flag or stamp left over from the slot's previous agent.
    m_States[size_t(index)] = AgentState();
    m_States[size_t(index)].maxSpeed = params.maxSpeed;
    ++m_ActiveCount;
    return index;
}

void Crowd::RemoveAgent(int index)
{
    if (!IsActive(index))
        return;
    m_Crowd.removeAgent(index);
    m_States[size_t(index)] = AgentState();
    --m_ActiveCount;
}

void Crowd::Purge()
{
    for (int i = 0; i < m_Capacity; ++i)
        RemoveAgent(i);
    // Forces the count to 0 even if agents were active beyond the capacity.
    m_ActiveCount = 0;
}

void Crowd::Release()
{
    Purge();
    m_Mesh = nullptr;
    m_Capacity = 0;
    // With a capacity of 0, every index check fails until the next Init.
    m_HeightQuery = nullptr;
}

void Crowd::UpdateAgentParameters(int index, const dtCrowdAgentParams& params)
{
    if (!IsActive(index))
        return;
    AgentState& state = m_States[size_t(index)];
    state.maxSpeed = params.maxSpeed;
    dtCrowdAgentParams applied = params;
    // A stopped agent keeps speed 0 in the library; the new speed is stored and applied on Resume.
    if (state.stopped)
        applied.maxSpeed = 0.0f;
    m_Crowd.updateAgentParameters(index, &applied);
}

bool Crowd::RequestMoveTarget(int index, dtPolyRef ref, const float* position)
{
    if (!IsActive(index) || !m_Crowd.requestMoveTarget(index, ref, position))
        return false;
    m_States[size_t(index)].pathStamp = m_MeshStamp;
    return true;
}

bool Crowd::AdjustMoveTarget(int index, dtPolyRef ref, const float* position)
{
    // This is a full new request, so it also refreshes the path stamp.
    return RequestMoveTarget(index, ref, position);
}

bool Crowd::ResetMoveTarget(int index)
{
    if (!IsActive(index) || !m_Crowd.resetMoveTarget(index))
        return false;
    m_States[size_t(index)].pathStamp = 0;
    return true;
}

bool Crowd::IsMoveRequestPending(int index)
{
    if (!IsActive(index))
        return false;
    const unsigned char state = m_Crowd.getAgent(index)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void Crowd::Stop(int index)
{
    if (!IsActive(index) || m_States[size_t(index)].stopped)
        return;
    // Starts from the library's current parameters so that only maxSpeed changes; the real speed
    // stays in m_States.
    dtCrowdAgentParams params = m_Crowd.getAgent(index)->params;
    m_States[size_t(index)].stopped = true;
    params.maxSpeed = 0.0f;
    m_Crowd.updateAgentParameters(index, &params);
}

void Crowd::Resume(int index)
{
    if (!IsActive(index) || !m_States[size_t(index)].stopped)
        return;
    dtCrowdAgentParams params = m_Crowd.getAgent(index)->params;
    m_States[size_t(index)].stopped = false;
    params.maxSpeed = m_States[size_t(index)].maxSpeed;
    m_Crowd.updateAgentParameters(index, &params);
}

bool Crowd::IsStopped(int index) const
{
    // Does not check activity; a removed agent's state was reset, so it reads as not stopped.
    return index >= 0 && index < kMaxAgents && m_States[size_t(index)].stopped;
}

bool Crowd::IsCorridorValid(int index)
{
    if (!IsActive(index))
        return false;
    // The editable agent is needed because the corridor check goes through the crowd's shared
    // query.
    dtCrowdAgent* agent = m_Crowd.getEditableAgent(index);
    return agent->corridor.isValid(kValidityLookAhead, &m_Query, m_Crowd.getFilter(agent->params.queryFilterType));
}

bool Crowd::IsPathPartial(int index)
{
    return IsActive(index) && m_Crowd.getAgent(index)->partial;
}

unsigned int Crowd::GetPathStamp(int index) const
{
    return index >= 0 && index < kMaxAgents ? m_States[size_t(index)].pathStamp : 0;
}

const dtObstacleAvoidanceParams* Crowd::GetObstacleAvoidanceParams(int index) const
{
    // The index goes to the library unchecked.
    return m_Crowd.getObstacleAvoidanceParams(index);
}

void Crowd::SetObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams& params)
{
    m_Crowd.setObstacleAvoidanceParams(index, &params);
}

void Crowd::Update(float dt)
{
    if (m_Mesh == nullptr)
        return;
    // Passes no debug data to the library update.
    m_Crowd.update(dt, nullptr);
    if (m_HeightQuery == nullptr)
        return;
    for (int i = 0; i < m_Capacity; ++i)
    {
        dtCrowdAgent* agent = m_Crowd.getEditableAgent(i);
        if (agent == nullptr || !agent->active)
            continue;
        const dtPolyRef ref = agent->corridor.getFirstPoly();
        float height = agent->npos[1];
        // The height comes from the agent's first corridor polygon, and the library height is kept
        // when there is no polygon or the query fails.
        if (ref != 0 && dtStatusSucceed(m_HeightQuery->GetHeight(ref, agent->npos, &height)))
            agent->npos[1] = height;
    }
}
} // namespace Navigation
