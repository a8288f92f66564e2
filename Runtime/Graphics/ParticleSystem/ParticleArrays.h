#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// The particles of one system as a structure of arrays: one entry per live particle in every present array.
// The axis and birth-carry arrays exist only when their flags are set. Capacity never shrinks.
struct ParticleArrays
{
    template <class T> using Array = std::vector<T, STLAllocator<T, kMemParticles>>;

    Array<Vector3f> position;
    Array<Vector3f> velocity;
    Array<Vector3f> animatedVelocity;
    Array<Vector3f> axis;
    Array<float> rotation;
    Array<float> angularVelocity;
    Array<float> size;
    Array<ColorRGBA> color;
    Array<float> randomSeed;
    Array<float> lifetime;
    Array<float> startLifetime;
    Array<float> birthCarry;
    bool hasAxis = false;
    bool hasBirthCarry = false;

    size_t Count() const { return position.size(); }

    // Every present array to n entries; a growing array at least doubles its capacity.
    void Resize(size_t n);
    // Element j of every present array takes element i's value.
    void Copy(size_t from, size_t to);
    void Swap(size_t i, size_t j);
    // Copies other's particles to indices at .. at + other's count (the store grows to hold them).
    void AppendAll(const ParticleArrays& other, size_t at);
    // Every particle gets the axis (0, 0, 1).
    void EnableAxis();
    // Every particle gets the carry 0.
    void EnableBirthCarry();
    // The last particle moves into i; the store is one shorter.
    void MoveLastInto(size_t i)
    {
        const size_t last = Count() - 1;
        if (i != last)
            Copy(last, i);
        Resize(last);
    }

    // (start lifetime - lifetime) / start lifetime; 0 for a particle born with no lifetime.
    float GetNormalizedAge(size_t i) const
    {
        return startLifetime[i] > 0.0F ? (startLifetime[i] - lifetime[i]) / startLifetime[i] : 0.0F;
    }
};
