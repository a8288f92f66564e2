#pragma once

#include "Runtime/Math/Vector3.h"

namespace Physics
{
class Actor;
}
namespace Vezud
{
class Component;
class GameObject;
} // namespace Vezud

// What colliders and sounds ask of rigidbodies: the rigidbody work installs these; without them no rigidbody is found
// and every collider sits on a static actor of its own.
struct RigidbodyHooks
{
    // The game object's rigidbody, null when it has none.
    Vezud::Component* (*find)(Vezud::GameObject& gameObject);
    // 0 discrete, 1 continuous, 2 continuous against moving bodies too.
    int (*getCollisionDetection)(Vezud::Component& rigidbody);
    // The body's actor, made when missing; null when it cannot be made.
    Physics::Actor* (*ensureActor)(Vezud::Component& rigidbody);
    // The body's mass distribution from its shapes again.
    void (*updateMassDistribution)(Vezud::Component& rigidbody);
    // The body's velocity in world units per second (the sounds it carries shift by it).
    Vector3f (*getVelocity)(Vezud::Component& rigidbody);
};

// Null removes them.
void SetRigidbodyHooks(const RigidbodyHooks* hooks);
const RigidbodyHooks* GetRigidbodyHooks();
