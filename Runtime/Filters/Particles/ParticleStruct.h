#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// One legacy particle, in world space or in its emitter's space.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // seconds left; dead at 0 or less
    float startEnergy;
    ColorRGBA color;
};
static_assert(sizeof(Particle) == 48, "particles are 48-byte records");

typedef std::vector<Particle, STLAllocator<Particle, kMemParticles>> ParticleArray;

// What an emitter shares with its animator and renderer each frame.
struct ParticleInfo
{
    MinMaxBounds bounds = EmptyMinMaxBounds();
    float maxParticleSize = 0.0f;
    float maxEmitterParticleSize = 0.0f; // the size over the whole life, grown by the animator
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool hasEmittedThisFrame = false; // set while the emit flag is on; cleared only on deactivation
    bool isEmitting = false;
};

// At most this many particles per emitter: 65,000 vertices, inside the dynamic buffer's quads.
constexpr UInt32 kMaxParticleCount = 16250;
