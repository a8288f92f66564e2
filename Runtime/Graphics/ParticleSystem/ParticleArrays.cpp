/*
 * Applies each store operation to every present particle array in one fixed order through
 * ForEachArray, so an index names the same particle in all of them; the axis and birth-carry
 * arrays join only while their flags are set. AppendAll and the Enable calls fill those optional
 * arrays with (0, 0, 1) and 0 where there is nothing to copy.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleArrays.h"

#include <utility>

namespace
{
template <class T> void ResizeArray(ParticleArrays::Array<T>& array, size_t n)
{
    // Growth at least doubles the capacity: an array of capacity 100 asked for 101 reserves 200,
    // asked for 300 reserves 300.
    if (n > array.capacity())
        array.reserve(std::max(n, 2 * array.capacity()));
    array.resize(n);
}

template <class F> void ForEachArray(ParticleArrays& p, F&& f)
{
    f(p.position);
    f(p.velocity);
    f(p.animatedVelocity);
    if (p.hasAxis)
        f(p.axis);
    f(p.rotation);
    f(p.angularVelocity);
    f(p.size);
    f(p.color);
    f(p.randomSeed);
    f(p.lifetime);
    f(p.startLifetime);
    if (p.hasBirthCarry)
        f(p.birthCarry);
}
} // namespace

void ParticleArrays::Resize(size_t n)
{
    ForEachArray(*this, [n](auto& array) { ResizeArray(array, n); });
}

void ParticleArrays::Copy(size_t from, size_t to)
{
    ForEachArray(*this, [from, to](auto& array) { array[to] = array[from]; });
}

void ParticleArrays::Swap(size_t i, size_t j)
{
    ForEachArray(*this, [i, j](auto& array) { std::swap(array[i], array[j]); });
}

void ParticleArrays::AppendAll(const ParticleArrays& other, size_t at)
{
    const size_t count = other.Count();
    // Only grows; a store already longer than at + count keeps its tail.
    if (at + count > Count())
        Resize(at + count);
    // count comes from other's position array; each of other's arrays is read that far.
    auto copy = [&](auto& to, const auto& from) { std::copy(from.begin(), from.begin() + count, to.begin() + at); };
    copy(position, other.position);
    copy(velocity, other.velocity);
    copy(animatedVelocity, other.animatedVelocity);
    if (hasAxis)
    {
        if (other.hasAxis)
            copy(axis, other.axis);
        else
            std::fill(axis.begin() + at, axis.begin() + at + count, Vector3f(0.0F, 0.0F, 1.0F));
    }
    copy(rotation, other.rotation);
    copy(angularVelocity, other.angularVelocity);
    copy(size, other.size);
    copy(color, other.color);
    copy(randomSeed, other.randomSeed);
    copy(lifetime, other.lifetime);
    copy(startLifetime, other.startLifetime);
    if (hasBirthCarry)
    {
        if (other.hasBirthCarry)
            copy(birthCarry, other.birthCarry);
        else
            std::fill(birthCarry.begin() + at, birthCarry.begin() + at + count, 0.0F);
    }
}

void ParticleArrays::EnableAxis()
{
    hasAxis = true;
    // assign also sizes the axis array to the current count, whatever it held.
    axis.assign(Count(), Vector3f(0.0F, 0.0F, 1.0F));
}

void ParticleArrays::EnableBirthCarry()
{
    hasBirthCarry = true;
    ResizeArray(birthCarry, Count());
    // The array is resized before the fill, so every current particle gets 0.
    std::fill(birthCarry.begin(), birthCarry.end(), 0.0F);
}
