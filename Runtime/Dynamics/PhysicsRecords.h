#pragma once

#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/Types.h"

class Collider;
class Rigidbody;

// What a step's reports queue for the messages of the next fixed step. Records name colliders and bodies by
// instance ID: a record whose objects no longer resolve is dropped, so nothing reaches a destroyed object.

// A collider entering (1), leaving (2) or staying in (4) a trigger.
struct TriggerRecord
{
    UInt32 status = 0;
    SInt32 triggerColliderID = 0;
    SInt32 otherColliderID = 0;
};

// One contact point; a collider released since is named 0.
struct ContactPointRecord
{
    SInt32 colliderIDs[2] = {0, 0};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal;
};

// Two bodies or colliders touching: start (2), end (4) and touch (8) events, the forces summed over the step, the
// velocity of side A relative to side B and the points. The pointers are resolved just before delivery; the
// receiving side says which side a message is being sent to.
struct ContactRecord
{
    UInt32 events = 0;
    UInt8 receivingSide = 0;
    SInt32 rigidbodyIDs[2] = {0, 0};
    SInt32 colliderIDs[2] = {0, 0};
    Rigidbody* rigidbodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity;
    std::vector<ContactPointRecord> points;
};

// A joint that broke: the breaking impulse and the joint component.
struct JointBreakRecord
{
    float impulse = 0.0F;
    SInt32 jointID = 0;
};

// A rigidbody shown between fixed steps: its pose before the last step and whether to leave it alone until the
// next one.
struct InterpolationRecord
{
    explicit InterpolationRecord(Rigidbody* owner)
        : node(this)
        , rigidbody(owner)
    {
    }
    ListNode<InterpolationRecord> node;
    Vector3f previousPosition;
    Quaternionf previousRotation = Quaternionf(0.0F, 0.0F, 0.0F, 0.0F);
    Rigidbody* rigidbody;
    UInt32 skip = 1;
};

class CharacterController;

// A shape a character controller met during a move: the collider, where and the surface's normal, the move's
// direction and length. Delivered as "OnControllerColliderHit" when the move ends; the controller is resolved
// just before, the collider by its ID.
struct ControllerHitRecord
{
    CharacterController* controller = nullptr;
    SInt32 colliderID = 0;
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0F;
};
