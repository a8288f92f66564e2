#pragma once

#include <limits>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"

// An agent that walks the navigation mesh in the navigation manager's crowd and carries its transform along.
// It joins the crowd at its position when it is enabled on an active game object while a mesh is loaded, and
// leaves it when disabled, deactivated or destroyed.
class NavMeshAgent : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour, 195, false)
public:
    NavMeshAgent(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // Heads for the mesh point nearest to the point; false off the mesh, with no polygon near the point, or when
    // the crowd refuses (the previous target then stays).
    bool SetDestination(const Vector3f& point);
    void ResetPath();
    // Along the path to its end; infinity while the end is not in sight, and off the mesh.
    float GetRemainingDistance();
    // After the crowd's update: re-plans or stops as needed and writes the position and heading to the transform.
    void UpdateState(float dt);

    // -1 while not on a mesh.
    int GetAgentHandle() const { return m_AgentHandle; }
    // The all-ones value while there is no target.
    unsigned int GetTargetPolyRef() const { return m_TargetPolyRef; }
    const Vector3f& GetDestination() const { return m_Destination; }
    // Heading about the world y axis in radians; infinity until the first rotation update reads the transform's.
    float GetCachedYaw() const { return m_CachedYaw; }

    void SetSpeed(float speed);
    void SetAcceleration(float acceleration);
    void SetRadius(float radius);
    void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    void SetBaseOffset(float offset) { m_BaseOffset = offset; }
    void SetUpdatePosition(bool update) { m_UpdatePosition = update; }
    void SetUpdateRotation(bool update) { m_UpdateRotation = update; }
    void SetAutoRepath(bool repath) { m_AutoRepath = repath; }
    // One of the crowd's obstacle-avoidance parameter sets, 0 to 4.
    void SetObstacleAvoidanceType(int type);

private:
    void JoinCrowd();
    void LeaveCrowd();
    void ApplyParameters();

    float m_BaseOffset = 0.0f;
    float m_AngularSpeed = 120.0f;
    float m_CachedYaw = std::numeric_limits<float>::infinity();
    int m_AgentHandle = -1;
    unsigned int m_TargetPolyRef = ~0u;
    bool m_UpdatePosition = true;
    bool m_UpdateRotation = true;
    bool m_AutoRepath = true;
    Vector3f m_Destination = Vector3f(0.0f, 0.0f, 0.0f);
    float m_StoppingDistance = 0.0f;

    // What the crowd moves the agent with.
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_Speed = 3.5f;
    float m_Acceleration = 8.0f;
    int m_ObstacleAvoidanceType = 3;
};
