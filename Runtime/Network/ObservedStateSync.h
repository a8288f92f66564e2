#pragma once

class Animation;
class Rigidbody;
class StatePacker;
class Transform;

// The states a network view sends for the components it observes, written and read by one routine each through
// the packer. Reading applies the values only when every read succeeded. Each answers the packer's changed flag.
namespace ObservedStateSync
{
bool SerializeTransform(Transform& transform, StatePacker& packer);
bool SerializeRigidbody(Rigidbody& body, StatePacker& packer);
bool SerializeAnimation(Animation& animation, StatePacker& packer);
} // namespace ObservedStateSync
