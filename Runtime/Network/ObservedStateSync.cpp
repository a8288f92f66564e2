/*
 * Reads or writes the observed component's state through one StatePacker, using the same calls for
 * both directions. Each routine loads the current values, passes every field through the packer in
 * a fixed order with fixed tolerances, and writes the results back only when the packer was
 * reading and every read succeeded. A reader must therefore see the fields in the writer's exact
 * order. The animation routine also depends on both sides having the same number and order of
 * animation states.
 */
#include "Runtime/Network/ObservedStateSync.h"

#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Network/StatePacker.h"

namespace ObservedStateSync
{
bool SerializeTransform(Transform& transform, StatePacker& packer)
{
    // When writing, these current values are sent. When reading, the packer overwrites them.
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.SerializeVector3(position, 0.00001f);
    packer.SerializeQuaternion(rotation, 0.0001f);
    packer.SerializeVector3(scale, 0.00001f);
    // A failed or truncated read leaves the transform untouched, because all three parts are set
    // together or not at all.
    if (packer.IsReading() && packer.IsOk())
        transform.SetLocalTRS(position, rotation, scale);
    return packer.HasChanged();
}

bool SerializeRigidbody(Rigidbody& body, StatePacker& packer)
{
    Vector3f position = body.GetPosition();
    Quaternionf rotation = body.GetRotation();
    Vector3f velocity = body.GetVelocity();
    Vector3f angularVelocity = body.GetAngularVelocity();
    packer.SerializeVector3(position, 0.00001f);
    packer.SerializeQuaternion(rotation, 0.0001f);
    packer.SerializeVector3(velocity, 0.00001f);
    packer.SerializeVector3(angularVelocity, 0.00001f);
    // All four values are written back only when every read succeeded.
    if (packer.IsReading() && packer.IsOk())
    {
        body.SetPosition(position);
        body.SetRotation(rotation);
        body.SetVelocity(velocity);
        body.SetAngularVelocity(angularVelocity);
    }
    return packer.HasChanged();
}

bool SerializeAnimation(Animation& animation, StatePacker& packer)
{
    // Makes sure the state list exists before it is iterated on either side.
    animation.EnsureStates();
    struct Values
    {
        bool enabled;
        float weight;
        float time;
    };
    // Values are held until every read is done, because applying them early could leave some
    // states updated after a failed read.
    std::vector<Values> values;
    for (AnimationState* state : animation.GetStates())
    {
        // The time is narrowed to float to pass through the packer at a 0.01 tolerance.
        Values v{state->IsEnabled(), state->GetWeight(), static_cast<float>(state->GetTime())};
        packer.SerializeBool(v.enabled);
        packer.SerializeFloat(v.weight, 0.01f);
        packer.SerializeFloat(v.time, 0.01f);
        values.push_back(v);
    }
    if (packer.IsReading() && packer.IsOk())
    {
        size_t index = 0;
        for (AnimationState* state : animation.GetStates())
        {
            // Indexes in step with the first loop, which added exactly one entry per state.
            const Values& v = values[index++];
            state->SetEnabled(v.enabled);
            state->SetWeight(v.weight);
            state->SetTime(v.time);
        }
    }
    return packer.HasChanged();
}
} // namespace ObservedStateSync
