#pragma once

#include "Platform/Physics/Controller.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

// A collider that walks: an upright capsule of the physics world's controllers, moved by scripts through Move,
// sliding along walls, climbing steps up to the step offset and slopes up to the slope limit, never pushed by the
// simulation. Its shape is the controller's kinematic capsule, which rays, triggers and bodies see. The hits of a
// move go to the game object's "OnControllerColliderHit" when the move ends; the move's end position is written
// to the transform. It has a controller while enabled on an active game object; built controllers are in one
// list that the per-frame update writes back. Main thread only.
class CharacterController : public Collider
{
    DECLARE_OBJECT_CLASS(CharacterController, Collider, 143, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterController(MemoryLabel label, ObjectCreationMode mode);
    ~CharacterController() override;

    // The controllers' manager and their hit report, from the physics class's start to its clean-up.
    static void CreateControllerManager();
    static void ReleaseControllerManager();
    // Once a frame after the scripts' updates: each built controller's transform on its position.
    static void UpdateAllControllers();

    void ResetToDefaults() override;
    void ResetToSurroundings() override;
    void OnAfterLoad(int mode) override;
    AABB GetBounds() override;
    void ReleaseShape() override;
    void HandleTransformChange(int mask) override;

    // Sweeps by the motion, delivers the hits, stores and returns the collision flags (1 sides, 2 above, 4 below);
    // 0 without a controller.
    int Move(const Vector3f& motion);
    bool IsGrounded() const { return (m_CollisionFlags & 4) != 0; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    Physics::Controller* GetController() const { return m_Controller; }
    // What the layer takes for a slope limit in degrees: its cosine, at least 0.
    static float SlopeLimitCosine(float degrees);
    // The controller's radius and the height of its cylinder, each at least 0.00001.
    void GetScaledRadiusAndHeight(float& radius, float& height);

protected:
    void BuildShape(Rigidbody* ignoredRigidbody) override;
    void ApplyScaledSize() override;

private:
    Physics::Controller* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    Vector3f m_Velocity;
    int m_CollisionFlags;
    ListNode<CharacterController> m_ControllerNode;
};
