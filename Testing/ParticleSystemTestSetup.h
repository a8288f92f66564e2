#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

// The instance IDs of the components made below: the engine's clean-up finds objects through the registry, so
// a fixture destroys these itself (DestroyUnregisteredComponents) before it shuts the engine down.
inline std::vector<SInt32>& UnregisteredComponentIDs()
{
    static std::vector<SInt32> ids;
    return ids;
}

inline void DestroyUnregisteredComponents()
{
    ParticleSystem::StopAll();
    for (SInt32 id : UnregisteredComponentIDs())
        if (Object* object = InstanceIDToObjectNoLock(id))
            Object::DestroyLocked(object);
    UnregisteredComponentIDs().clear();
}

// Particle systems and their renderers have no registry entry: tests make them through the class's own
// factory and put them on a game object.
template <class T> T* ProduceUnregisteredComponent(Vezud::GameObject* gameObject)
{
    T* component = static_cast<T*>(T::Produce(kMemBaseObject, kCreateObjectDefault));
    AssignNewInstanceIDLocked(component);
    UnregisteredComponentIDs().push_back(component->GetInstanceID());
    component->ResetToDefaults();
    if (gameObject != nullptr)
        gameObject->AddComponentInternal(component);
    return component;
}

// A system that emits nothing by itself, with the defaults a test starts from: a looping cycle of 5 s, no gravity,
// particles of lifetime 10 and speed 0 born at the object's position.
inline ParticleSystem* AddParticleSystem(Vezud::GameObject* gameObject, bool withRenderer = false)
{
    ParticleSystem* system = ProduceUnregisteredComponent<ParticleSystem>(gameObject);
    system->emission.rate = MinMaxCurve::Constant(0.0F);
    system->initial.startLifetime = MinMaxCurve::Constant(10.0F);
    system->initial.startSpeed = MinMaxCurve::Constant(0.0F);
    system->initial.startSize = MinMaxCurve::Constant(1.0F);
    system->initial.random.Seed(1);
    system->shape.enabled = 0;
    if (withRenderer)
        ProduceUnregisteredComponent<ParticleSystemRenderer>(gameObject);
    return system;
}

// What the play operation would do: the state of a system at its start, put into the list of playing systems.
inline void PlayParticleSystem(ParticleSystem& system)
{
    ParticleSystemState& state = system.GetState();
    state.timeToSimulate = 0.0F;
    state.remainingStartDelay = system.GetSettings().startDelay;
    state.stopped = 0;
    state.emissionStopped = 0;
    state.cycleTime = 0.0F;
    state.emissionCarry = EmissionCarry();
    if (Vezud::GameObject* gameObject = system.GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            state.previousPosition = transform->GetPosition();
    if (!system.IsInPlayingList())
        system.AddToPlayingList();
}

// Adds particles at the given positions with lifetime 10, speed 0 and size 1.
inline void AddParticlesAt(ParticleSystem& system, std::initializer_list<Vector3f> positions)
{
    ParticleArrays& p = system.GetParticles();
    for (const Vector3f& position : positions)
    {
        const size_t i = p.Count();
        p.Resize(i + 1);
        p.position[i] = position;
        p.velocity[i] = p.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
        if (p.hasAxis)
            p.axis[i] = Vector3f(0.0F, 0.0F, 1.0F);
        if (p.hasBirthCarry)
            p.birthCarry[i] = 0.0F;
        p.rotation[i] = p.angularVelocity[i] = 0.0F;
        p.size[i] = 1.0F;
        p.color[i] = ColorRGBA(255, 255, 255, 255);
        p.randomSeed[i] = 0.5F;
        p.lifetime[i] = p.startLifetime[i] = 10.0F;
    }
}
