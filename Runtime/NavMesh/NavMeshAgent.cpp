/*
 * Binds a scene component to one agent of the navigation crowd. The agent joins through
 * AddToManager and leaves through RemoveFromManager or destruction, holding the crowd's handle in
 * between. Each other crowd call checks that handle, and checks through CurrentCrowd that a crowd
 * with a loaded mesh exists. Movement settings go to the crowd as one parameter block rebuilt on
 * each change, and destinations are snapped to the mesh and sent as move requests. UpdateState
 * re-plans broken or stale paths, stops within the stopping distance, then copies the crowd's
 * position and a rate-limited heading onto the transform.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(NavMeshAgent)

namespace
{
const char* const kLogLocation = "Runtime/NavMesh/NavMeshAgent";
const float kInfinity = std::numeric_limits<float>::infinity();
// Marks no target; compared with the stored target to choose between a new request and an
// adjustment.
const unsigned int kNoPoly = ~0u;

Navigation::Crowd* CurrentCrowd()
{
    NavMeshManager* manager = NavMeshManagerInstance();
    Navigation::Crowd* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    // A crowd without a mesh counts as none, so callers need check only for null.
    return crowd != nullptr && crowd->GetNavMesh() != nullptr ? crowd : nullptr;
}

// Into (-pi, pi].
float WrapAngle(float angle)
{
    const float turn = 2.0f * kPI;
    // E.g. 4 becomes 4 - 2*pi, about -2.28; -pi becomes pi, since floor(-0.5) is -1.
    angle -= turn * std::floor(angle / turn);
    return angle > kPI ? angle - turn : angle;
}
} // namespace

NavMeshAgent::NavMeshAgent(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

NavMeshAgent::~NavMeshAgent()
{
    LeaveCrowd();
}

void NavMeshAgent::AddToManager()
{
    JoinCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    LeaveCrowd();
}

namespace
{
dtCrowdAgentParams MakeParams(float radius, float height, float speed, float acceleration, int avoidance, void* owner)
{
    dtCrowdAgentParams params;
    // Zeroing first leaves each field not set below at 0.
    std::memset(&params, 0, sizeof(params));
    params.radius = radius;
    params.height = height;
    params.maxAcceleration = acceleration;
    params.maxSpeed = speed;
    // Both ranges scale with the radius: 0.5 gives 4 and 15.
    params.collisionQueryRange = radius * 8.0f;
    params.pathOptimizationRange = radius * 30.0f;
    params.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = (unsigned char)avoidance;
    params.queryFilterType = 0;
    // Lets the crowd's agent lead back to this component.
    params.userData = owner;
    return params;
}
} // namespace

void NavMeshAgent::JoinCrowd()
{
    Navigation::Crowd* crowd = CurrentCrowd();
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // A second call while joined does nothing, so the agent is never added twice.
    if (crowd == nullptr || transform == nullptr || m_AgentHandle != -1)
        return;
    // The agent starts at the base offset in the transform's local space.
    const Vector3f position = transform->TransformPoint(Vector3f(0.0f, m_BaseOffset, 0.0f));
    const int handle = crowd->AddAgent(
        position.GetPtr(), MakeParams(m_Radius, m_Height, m_Speed, m_Acceleration, m_ObstacleAvoidanceType, this));
    if (handle < 0)
    {
        LogStringWithLocation(Format("The agent stays off the NavMesh: its crowd holds at most %d agents.",
                                     Navigation::Crowd::kMaxAgents),
                              0, kLogLocation, __LINE__, LogMode::kError, GetInstanceID(), 0);
        return;
    }
    // A new handle starts with no target, and the infinite yaw makes the first rotation update
    // read the heading from the transform.
    m_AgentHandle = handle;
    m_TargetPolyRef = kNoPoly;
    m_CachedYaw = kInfinity;
}

void NavMeshAgent::LeaveCrowd()
{
    if (m_AgentHandle == -1)
        return;
    // Without a crowd the handle is still dropped, so a later join can add the agent afresh.
    if (Navigation::Crowd* crowd = CurrentCrowd())
        crowd->RemoveAgent(m_AgentHandle);
    m_AgentHandle = -1;
    m_TargetPolyRef = kNoPoly;
}

void NavMeshAgent::ApplyParameters()
{
    Navigation::Crowd* crowd = CurrentCrowd();
    // Off the crowd the values are only stored and take effect at the next join.
    if (crowd != nullptr && m_AgentHandle != -1)
        crowd->UpdateAgentParameters(
            m_AgentHandle, MakeParams(m_Radius, m_Height, m_Speed, m_Acceleration, m_ObstacleAvoidanceType, this));
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
    ApplyParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    ApplyParameters();
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    // E.g. 7 becomes 4 and -1 becomes 0.
    m_ObstacleAvoidanceType = std::clamp(type, 0, 4);
    ApplyParameters();
}

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    Navigation::Crowd* crowd = CurrentCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        LogStringWithLocation(
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.", 0,
            kLogLocation, __LINE__, LogMode::kError, GetInstanceID(), 0);
        return false;
    }
    const dtCrowdAgent* agent = crowd->GetAgent(m_AgentHandle);
    dtPolyRef ref = 0;
    // Starts as the point itself, for the query to overwrite with the mesh point.
    float nearest[3] = {point.x, point.y, point.z};
    const dtStatus status = crowd->GetNavMeshQuery()->findNearestPoly(
        point.GetPtr(), crowd->GetQueryHalfExtents(), crowd->GetFilter(agent->params.queryFilterType), &ref, nearest);
    // The query succeeds without a polygon when none lies within its extents.
    if (dtStatusFailed(status) || ref == 0)
        return false;
    // A new polygon needs a full move request; on the same polygon the target is only adjusted.
    if (m_TargetPolyRef == kNoPoly || m_TargetPolyRef != ref)
    {
        if (!crowd->RequestMoveTarget(m_AgentHandle, ref, nearest))
            return false;
        m_TargetPolyRef = ref;
    }
    else if (!crowd->AdjustMoveTarget(m_AgentHandle, m_TargetPolyRef, nearest))
        return false;
    // The snapped point is kept, so an automatic re-plan aims at it again.
    m_Destination = Vector3f(nearest);
    crowd->Resume(m_AgentHandle);
    return true;
}

void NavMeshAgent::ResetPath()
{
    Navigation::Crowd* crowd = CurrentCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        LogStringWithLocation("\"ResetPath\" can only be called on an active agent that has been placed on a NavMesh.",
                              0, kLogLocation, __LINE__, LogMode::kError, GetInstanceID(), 0);
        return;
    }
    crowd->ResetMoveTarget(m_AgentHandle);
    // Clearing the target makes the next SetDestination send a full request.
    m_TargetPolyRef = kNoPoly;
}

float NavMeshAgent::GetRemainingDistance()
{
    Navigation::Crowd* crowd = CurrentCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        LogStringWithLocation(
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.", 0,
            kLogLocation, __LINE__, LogMode::kError, GetInstanceID(), 0);
        return kInfinity;
    }
    const dtCrowdAgent* agent = crowd->GetAgent(m_AgentHandle);
    // With corners, only a last corner that ends the path gives a distance: the straight line from
    // the agent to it; any other last corner means the end is out of sight.
    if (agent->ncorners > 0)
    {
        const int last = agent->ncorners - 1;
        if ((agent->cornerFlags[last] & DT_STRAIGHTPATH_END) == 0)
            return kInfinity;
        return dtVdist(agent->npos, &agent->cornerVerts[last * 3]);
    }
    // With no corners but a corridor of one polygon, the distance runs straight to the target.
    if (agent->corridor.getPathCount() == 1)
        return dtVdist(agent->npos, agent->corridor.getTarget());
    return kInfinity;
}

void NavMeshAgent::UpdateState(float dt)
{
    Navigation::Crowd* crowd = CurrentCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return;
    const int handle = m_AgentHandle;
    // Taken before any re-plan below, and used by both checks.
    const float remaining = GetRemainingDistance();
    if (m_AutoRepath)
    {
        const dtCrowdAgent* agent = crowd->GetAgent(handle);
        const unsigned int stamp = crowd->GetPathStamp(handle);
        // A stamp of 0, or one that differs from the mesh's, marks the path as planned on an older
        // mesh.
        const bool stale = stamp == 0 || stamp != crowd->GetNavMeshStamp();
        // Re-plans when the corridor is invalid, or when a partial path planned on an older mesh
        // has brought the agent within its radius of the end, unless it is on an off-mesh link.
        if (!crowd->IsCorridorValid(handle) ||
            (agent->state != DT_CROWDAGENT_STATE_OFFMESH && crowd->IsPathPartial(handle) && stale &&
             remaining <= agent->params.radius))
        {
            // ResetPath clears the target polygon, so SetDestination takes the full-request
            // branch.
            ResetPath();
            SetDestination(m_Destination);
        }
    }
    // Infinity and exactly 0 never stop the agent, and with the default stopping distance of 0
    // nothing does.
    if (remaining > 0.0f && remaining < m_StoppingDistance && !crowd->IsMoveRequestPending(handle))
        ResetPath();

    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const dtCrowdAgent* agent = crowd->GetAgent(handle);
    // The agent's own moves are not news to it; the handling it had comes back afterwards.
    MessageHandler& messages = MessageHandlerInstance();
    const int classID = GetClassIDStatic();
    const bool handled = messages.HasMessageCallback(classID, kTransformChanged.messageID);
    messages.SetMessageEnabled(classID, kTransformChanged.messageID, false);
    if (m_UpdatePosition)
    {
        const Vector3f position(agent->npos);
        // A nonzero base offset is applied in the transform's local space.
        if (m_BaseOffset != 0.0f)
            transform->SetPositionWithLocalOffset(position, Vector3f(0.0f, m_BaseOffset, 0.0f));
        else
            transform->SetPosition(position);
    }
    if (m_UpdateRotation)
    {
        if (m_CachedYaw == kInfinity)
            m_CachedYaw = QuaternionToEuler(transform->GetRotation()).y;
        const float* v = agent->vel;
        // Below a horizontal speed of about 0.03 the heading holds, so a standing agent keeps
        // facing the way it was.
        if (v[0] * v[0] + v[2] * v[2] > 0.001f)
        {
            // atan2(x, z) measures the heading from +z toward +x; wrapping the difference makes
            // the turn take the short way.
            const float delta = WrapAngle(std::atan2(v[0], v[2]) - m_CachedYaw);
            const float maxRate = Deg2Rad(m_AngularSpeed);
            // E.g. a 90 degree turn (1.571) at speed 3 gives 1.571 * 4 = 6.28, capped at 120 deg/s
            // (2.094); at dt 0.02 the step is 0.042 rad. The rate shrinks as the turn nears its
            // end.
            const float rate = std::min(std::fabs(delta) * (dtVlen(v) + 1.0f), maxRate);
            // Never more than the turn left, so the heading cannot overshoot.
            const float step = std::min(std::fabs(delta), rate * dt);
            m_CachedYaw += delta < 0.0f ? -step : step;
        }
        // A rotation by the yaw about y alone, built from the half angle.
        transform->SetRotation(Quaternionf(0.0f, std::sin(m_CachedYaw * 0.5f), 0.0f, std::cos(m_CachedYaw * 0.5f)));
    }
    // Restores whatever handling was on before.
    messages.SetMessageEnabled(classID, kTransformChanged.messageID, handled);
}
