/*
 * Runs the per-particle stages of a particle system's modules: how many particles to emit, their
 * start values, where on the emitter shape they are born, how their velocity and rotation change,
 * collision plane setup, and sub-emitter requests raised at birth. Every stage gets a
 * ParticleSimulationContext holding the settings, the mutable state and the particle arrays, and
 * works on a range of particles. Start must run before Place, because Place keeps the speed and
 * origin that Start wrote. Gravity clears the animated and angular velocities, which the velocity
 * and rotation modules then add to, so it must run before them. Vectors move between world and
 * local space through state.localToWorld, following settings.simulateInLocalSpace.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModules.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

namespace
{
// The rotation part of a rigid matrix applied to a vector, and its inverse (the transpose).
Vector3f InverseRotate(const Matrix4x4f& m, const Vector3f& v)
{
    // Each component dots v with elements 0-2, 4-6 or 8-10 of the matrix and ignores the
    // translation, so only a direction is changed.
    const float* d = m.GetPtr();
    return Vector3f(d[0] * v.x + d[1] * v.y + d[2] * v.z, d[4] * v.x + d[5] * v.y + d[6] * v.z,
                    d[8] * v.x + d[9] * v.y + d[10] * v.z);
}

// A module's vector taken from its own space into the simulation's.
Vector3f IntoSimulationSpace(const Vector3f& v, bool moduleInWorld, const ParticleSimulationContext& c)
{
    // A zero flag means the simulation runs in world space.
    const bool simulationInWorld = c.settings.simulateInLocalSpace == 0;
    // When both spaces already match, the vector passes through unchanged.
    if (moduleInWorld == simulationInWorld)
        return v;
    // A world vector is rotated into the local simulation with the transpose; a local vector goes
    // out to world through localToWorld.
    return moduleInWorld ? InverseRotate(c.state.localToWorld, v) : c.state.localToWorld.MultiplyVector3(v);
}

float Amount(const MinMaxCurve& rate, float t, float duration, float x)
{
    // The rate is read at the normalized time t / duration with random value 1 and floored at
    // zero, then scaled by seconds or distance; for example, rate 10 over x = 0.5 gives 5.
    return std::max(rate.Evaluate(t / duration, 1.0F), 0.0F) * x;
}

int CountBursts(const EmissionModule& module, float from, float to)
{
    int count = 0;
    // At most the four stored bursts are read, whatever burstCount says; each burst time is tested
    // against the half-open range [from, to).
    for (int i = 0; i < module.burstCount && i < 4; ++i)
        if (module.burstTimes[i] >= from && module.burstTimes[i] < to)
            count += module.burstCounts[i];
    return count;
}

// sign(x) (l + (|x| - l)(1 - k)) beyond the limit l.
float Limit(float x, float limit, float dampen)
{
    // For example, with limit 2, dampen 0.5 and x = -6, the excess 4 is halved to give -4; dampen
    // 1 clamps hard at the limit.
    const float magnitude = std::fabs(x);
    if (magnitude <= limit)
        return x;
    const float limited = limit + (magnitude - limit) * (1.0F - dampen);
    return x < 0.0F ? -limited : limited;
}
} // namespace

EmissionCount CalculateEmissionCount(const EmissionModule& module, EmissionCarry& carry,
                                     const Vector3f& emitterVelocity, float t0, float t1, float step, float duration)
{
    float amount;
    // Negative times, such as those before the cycle starts, count from zero.
    const float from = std::max(t0, 0.0F);
    const float to = std::max(t1, 0.0F);
    // A from later than to means the cycle looped within this step.
    const bool wrapped = from > to;
    // Distance mode uses step times speed, which is the distance moved; for example, rate 10, step
    // 0.1 and speed 5 give 5.
    if (module.type == EmissionModule::kDistance)
        amount = Amount(module.rate, t1, duration, step) * Magnitude(emitterVelocity);
    else if (wrapped)
        amount = Amount(module.rate, to, duration, to) + Amount(module.rate, duration, duration, duration - from);
    else
        amount = Amount(module.rate, to, duration, to - from);

    // Amounts below 0.0001 get interval 1 rather than a huge reciprocal.
    carry.interval = amount >= 0.0001F ? 1.0F / amount : 1.0F;
    // Whole particles are taken out and the rest carries to the next step; for example, a carry of
    // 0.3 plus 2.5 gives count 2 and leaves 0.8.
    carry.fraction += amount;
    EmissionCount result;
    result.count = int(carry.fraction);
    carry.fraction -= float(result.count);
    // rateCount holds only the continuous part, before bursts are added.
    result.rateCount = result.count;
    if (module.type == EmissionModule::kTime)
    {
        // In a looped step, the upper bound duration + 0.0001 also catches a burst set exactly at
        // the cycle end.
        if (wrapped)
            result.count += CountBursts(module, 0.0F, to) + CountBursts(module, from, duration + 0.0001F);
        else
            result.count += CountBursts(module, from, to);
    }
    return result;
}

void InitialModule::Start(const ParticleSimulationContext& c, const Matrix4x4f& matrix, size_t first, float cycleTime)
{
    ParticleArrays& p = c.particles;
    // Start curves are sampled at the normalized cycle time.
    const float t = cycleTime / c.settings.duration;
    const Vector3f origin = matrix.GetPosition();
    const Vector3f heading = matrix.MultiplyVector3(Vector3f(0.0F, 0.0F, 1.0F));
    for (size_t i = first; i < p.Count(); ++i)
    {
        // One random value per particle feeds every start curve and is kept as the seed, so later
        // modules reuse the same per-particle randomness.
        const float q = random.NextUnitFloat();
        p.color[i] = startColor.Evaluate32(t, q);
        p.size[i] = std::max(startSize.Evaluate(t, q), 0.0F);
        const float lifetime = std::max(startLifetime.Evaluate(t, q), 0.0F);
        p.rotation[i] = startRotation.Evaluate(t, q);
        p.position[i] = origin;
        p.velocity[i] = heading;
        p.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
        p.angularVelocity[i] = 0.0F;
        // startLifetime keeps the initial value so that age can later be derived as startLifetime
        // - lifetime.
        p.lifetime[i] = lifetime;
        p.startLifetime[i] = lifetime;
        p.randomSeed[i] = q;
        // The axis and birth-carry arrays are optional and are written only when the store has
        // them.
        if (p.hasAxis)
            p.axis[i] = Vector3f(0.0F, 0.0F, 1.0F);
        if (p.hasBirthCarry)
            p.birthCarry[i] = 0.0F;
    }
}

Vector3f InitialModule::GravityStep(const ParticleSimulationContext& c, float step, const Vector3f& gravity) const
{
    Vector3f g = gravity * gravityModifier;
    // Gravity is a world vector, so a local simulation rotates it into local space.
    if (c.settings.simulateInLocalSpace)
        g = InverseRotate(c.state.localToWorld, g);
    return g * step;
}

void InitialModule::Gravity(const ParticleSimulationContext& c, size_t first, size_t end, float step,
                            const Vector3f& gravity) const
{
    const Vector3f dv = GravityStep(c, step, gravity);
    ParticleArrays& p = c.particles;
    for (size_t i = first; i < end; ++i)
    {
        // The animated and angular velocities are rebuilt every step, so the velocity and rotation
        // modules' contributions last one step only; gravity instead accumulates into velocity.
        p.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
        p.velocity[i] = p.velocity[i] + dv;
        p.angularVelocity[i] = 0.0F;
    }
}

void ShapeModule::SetMesh(const Mesh* mesh)
{
    // Clearing first means a null or empty mesh leaves no stale data, and Place then skips mesh
    // emission.
    meshPositions.clear();
    meshNormals.clear();
    meshColors.clear();
    triangles.clear();
    totalArea = 0.0F;
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return;
    const UInt32 count = mesh->GetVertexCount();
    meshPositions.resize(count);
    mesh->GetVertices(meshPositions.data());
    const VertexData& data = mesh->GetVertexData();
    // Normals are copied only when the channel exists; an empty list later makes directions fall
    // back to +z.
    if (mesh->GetAvailableChannels() & (1u << kShaderChannelNormal))
    {
        StrideIterator<Vector3f> normal = data.GetChannelBegin<Vector3f>(kShaderChannelNormal);
        for (UInt32 i = 0; i < count; ++i)
            meshNormals.push_back(normal[i]);
    }
    if (mesh->GetAvailableChannels() & (1u << kShaderChannelColor))
    {
        // Float colours are converted to 32-bit colours for tinting.
        std::vector<ColorRGBAf> colors(count);
        mesh->GetColors(colors.data());
        for (const ColorRGBAf& color : colors)
            meshColors.push_back(ColorRGBAToColor32(color));
    }
    std::vector<UInt32> indices;
    mesh->GetTriangles(indices);
    // Indices are read in groups of three, and any trailing incomplete group is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        Triangle triangle;
        for (int k = 0; k < 3; ++k)
            triangle.indices[k] = UInt16(indices[i + size_t(k)]);
        const Vector3f& a = meshPositions[triangle.indices[0]];
        const Vector3f& b = meshPositions[triangle.indices[1]];
        const Vector3f& d = meshPositions[triangle.indices[2]];
        // Half the cross product's length is the triangle area; for example, a right triangle with
        // unit legs has area 0.5.
        triangle.area = Magnitude(Cross(b - a, d - a)) * 0.5F;
        totalArea += triangle.area;
        triangles.push_back(triangle);
    }
}

void ShapeModule::Place(const ParticleSimulationContext& c, const Matrix4x4f& matrix, size_t first, float /*cycleTime*/)
{
    ParticleArrays& p = c.particles;
    const bool hasMesh = !meshPositions.empty();
    // A mesh shape without mesh data leaves the new particles as Start made them.
    if (type == kMesh && !hasMesh)
        return;
    // Degrees to radians; for example, 25 degrees is about 0.436.
    const float coneAngle = angle / 360.0F * 2.0F * 3.1415927F;
    const float coneSin = std::sin(coneAngle);
    const float coneCos = std::cos(coneAngle);
    const Vector3f origin = matrix.GetPosition();
    for (size_t i = first; i < p.Count(); ++i)
    {
        Vector3f position(0.0F, 0.0F, 0.0F);
        Vector3f direction(0.0F, 0.0F, 1.0F);
        ColorRGBA tint(255, 255, 255, 255);
        switch (type)
        {
        case kSphere:
        case kHemisphere:
            position = ParticleRandom::InUnitSphere(random) * radius;
            if (type == kHemisphere)
                position.z = std::fabs(position.z);
            // Sphere shapes emit outward from the centre.
            direction = position;
            break;
        case kSphereShell:
        case kHemisphereShell:
            position = ParticleRandom::OnUnitSphere(random) * radius;
            if (type == kHemisphereShell)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        case kCone:
        {
            const Vector2f base = ParticleRandom::InUnitCircle(random);
            position = Vector3f(radius * base.x, radius * base.y, 0.0F);
            const Vector2f aim = ParticleRandom::InUnitCircle(random);
            // The aim is a point in a disc of radius sin(angle) at height cos(angle), normalized
            // below, so the tilt from z reaches the cone angle only at the disc's rim.
            direction = Vector3f(coneSin * aim.x, coneSin * aim.y, coneCos);
            break;
        }
        case kBox:
            // The box is centred, so the half extents are passed; the direction stays +z.
            position = random.RandomInBox(Vector3f(boxX * 0.5F, boxY * 0.5F, boxZ * 0.5F));
            break;
        case kMesh:
        {
            // Vertex placement, or a mesh without triangles, picks a vertex with equal chance.
            if (placement == kVertex || triangles.empty())
            {
                const int k = ParticleRandom::RangeInt(random, 0, int(meshPositions.size()));
                position = meshPositions[size_t(k)];
                direction = meshNormals.empty() ? Vector3f(0.0F, 0.0F, 0.0F) : meshNormals[size_t(k)];
                if (!meshColors.empty())
                    tint = meshColors[size_t(k)];
            }
            else
            {
                // Triangles are picked in proportion to area: target lies in (0, totalArea] and
                // the first running sum to reach it wins; with areas 1 and 3, a target of 2.5
                // picks the second triangle.
                const float target = totalArea * (1.0F - random.NextUnitFloat());
                size_t chosen = 0;
                float sum = 0.0F;
                for (size_t t = 0; t < triangles.size(); ++t)
                {
                    sum += triangles[t].area;
                    if (sum >= target)
                    {
                        chosen = t;
                        break;
                    }
                }
                // The weights are barycentric and blend the three corners' positions, normals and
                // colours.
                const Vector3f w =
                    placement == kEdge ? ParticleRandom::OnTriangleEdge(random) : ParticleRandom::InTriangle(random);
                const UInt16* v = triangles[chosen].indices;
                const float weights[3] = {w.x, w.y, w.z};
                position = Vector3f(0.0F, 0.0F, 0.0F);
                direction = Vector3f(0.0F, 0.0F, 0.0F);
                float rgba[4] = {0.0F, 0.0F, 0.0F, 0.0F};
                for (int k = 0; k < 3; ++k)
                {
                    position = position + meshPositions[v[k]] * weights[k];
                    if (!meshNormals.empty())
                        direction = direction + meshNormals[v[k]] * weights[k];
                    const ColorRGBA corner = meshColors.empty() ? ColorRGBA(255, 255, 255, 255) : meshColors[v[k]];
                    rgba[0] += corner.r * weights[k];
                    rgba[1] += corner.g * weights[k];
                    rgba[2] += corner.b * weights[k];
                    rgba[3] += corner.a * weights[k];
                }
                // The blended colour is truncated to bytes.
                tint = ColorRGBA(UInt8(rgba[0]), UInt8(rgba[1]), UInt8(rgba[2]), UInt8(rgba[3]));
            }
            position = Scale(position, c.state.emitterScale);
            break;
        }
        default:
            break;
        }

        // Random direction replaces whatever direction the shape gave.
        if (randomDirection)
            direction = ParticleRandom::OnUnitSphere(random);
        // A direction of zero length (a mesh vertex without a normal) keeps the emission heading.
        direction = SqrMagnitude(direction) > 0.0F ? Normalize(direction) : Vector3f(0.0F, 0.0F, 1.0F);
        // The particle keeps the speed Start gave it, redirected through the matrix.
        p.velocity[i] = matrix.MultiplyVector3(direction * Magnitude(p.velocity[i]));
        // Start placed the particle at the origin, so only the shape offset relative to the origin
        // is added.
        const Vector3f offset = matrix.MultiplyPoint3(position) - origin;
        p.position[i] = Scale(p.position[i] + offset, c.state.emitterScale);
        if (p.hasAxis)
        {
            const Vector3f forward(0.0F, 0.0F, 1.0F);
            Vector3f axis = Cross(-direction, forward);
            // When the direction is nearly along z (squared length of the cross product at most
            // 0.01), the offset is tried instead, then the y axis.
            if (double(SqrMagnitude(axis)) <= 0.01)
                axis = Cross(-offset, forward);
            p.axis[i] = double(SqrMagnitude(axis)) <= 0.01 ? Vector3f(0.0F, 1.0F, 0.0F) : Normalize(axis);
        }
        // Only mesh emission tints the start colour, with the vertex or blended colour.
        if (type == kMesh)
            p.color[i] = MultiplyColors(p.color[i], tint);
    }
}

void RotationModule::Update(const ParticleSimulationContext& c, size_t first, size_t end) const
{
    ParticleArrays& p = c.particles;
    for (size_t i = first; i < end; ++i)
        p.angularVelocity[i] += curve.EvaluateDirect(p.GetNormalizedAge(i), p.randomSeed[i]);
}

Vector3f VelocityModule::Evaluate(const ParticleSimulationContext& c, size_t i, bool random) const
{
    const ParticleArrays& p = c.particles;
    // The random triple comes from the particle's seed, so the same particle reads the same
    // randomness every step; it is skipped when no curve is random.
    const Vector3f r = random ? ParticleRandom::Triple(p.randomSeed[i]) : Vector3f(0.0F, 0.0F, 0.0F);
    const float age = p.GetNormalizedAge(i);
    const Vector3f w(x.Evaluate(age, r.x), y.Evaluate(age, r.y), z.Evaluate(age, r.z));
    return IntoSimulationSpace(w, inWorldSpace != 0, c);
}

Vector3f VelocityModule::EvaluateConstant(const ParticleSimulationContext& c) const
{
    // A constant module reduces to each curve's scalar.
    return IntoSimulationSpace(Vector3f(x.scalar, y.scalar, z.scalar), inWorldSpace != 0, c);
}

void VelocityModule::Update(const ParticleSimulationContext& c, size_t first, size_t end) const
{
    ParticleArrays& p = c.particles;
    // Whether any curve is random is decided once for the whole range.
    const bool random = x.UsesRandom() || y.UsesRandom() || z.UsesRandom();
    for (size_t i = first; i < end; ++i)
        p.animatedVelocity[i] = p.animatedVelocity[i] + Evaluate(c, i, random);
}

void ForceModule::Update(const ParticleSimulationContext& c, size_t first, size_t end, float step)
{
    ParticleArrays& p = c.particles;
    for (size_t i = first; i < end; ++i)
    {
        Vector3f r(0.0F, 0.0F, 0.0F);
        // Per-frame randomization draws new values from the module's generator on every call, so a
        // particle's force changes between frames.
        if (randomizePerFrame)
        {
            r.x = random.NextUnitFloat();
            r.y = random.NextUnitFloat();
            r.z = random.NextUnitFloat();
        }
        else if (x.UsesRandom() || y.UsesRandom() || z.UsesRandom())
            r = ParticleRandom::Triple(p.randomSeed[i]);
        const float age = p.GetNormalizedAge(i);
        const Vector3f f(x.Evaluate(age, r.x), y.Evaluate(age, r.y), z.Evaluate(age, r.z));
        // Force times step goes into the persistent velocity, not the per-step animated one.
        p.velocity[i] = p.velocity[i] + IntoSimulationSpace(f, inWorldSpace != 0, c) * step;
    }
}

void ClampVelocityModule::Update(const ParticleSimulationContext& c, size_t first, size_t end) const
{
    ParticleArrays& p = c.particles;
    for (size_t i = first; i < end; ++i)
    {
        // The limit applies to the total velocity; subtracting the animated part back out at the
        // end changes only the persistent velocity.
        const Vector3f v = p.velocity[i] + p.animatedVelocity[i];
        const float age = p.GetNormalizedAge(i);
        Vector3f limited;
        if (separateAxes)
        {
            const Vector3f r = ParticleRandom::Triple(p.randomSeed[i]);
            limited = Vector3f(Limit(v.x, x.Evaluate(age, r.x), dampen), Limit(v.y, y.Evaluate(age, r.y), dampen),
                               Limit(v.z, z.Evaluate(age, r.z), dampen));
        }
        else
        {
            const float speed = Magnitude(v);
            const float clamped = Limit(speed, magnitude.EvaluateDirect(age, p.randomSeed[i]), dampen);
            // For example, v = (3,4,0) with limit 2 and dampen 1 scales by 2 / 5 to give
            // (1.2,1.6,0); zero speed is left alone to avoid dividing by zero.
            limited = speed > 0.0F ? v * (clamped / speed) : v;
        }
        p.velocity[i] = limited - p.animatedVelocity[i];
    }
}

float SpeedFraction(const ParticleArrays& p, size_t i, float minSpeed, float maxSpeed)
{
    const float speed = Magnitude(p.velocity[i] + p.animatedVelocity[i]);
    // An empty range is a step at its speed.
    if (!(maxSpeed != minSpeed))
        return speed >= minSpeed ? 1.0F : 0.0F;
    const float inverse = 1.0F / (maxSpeed - minSpeed);
    // For example, min 2, max 6 and speed 3 give 0.25, clamped to [0, 1].
    const float s = speed * inverse - minSpeed * inverse;
    return s > 0.0F ? (s < 1.0F ? s : 1.0F) : 0.0F;
}

void RotationBySpeedModule::Update(const ParticleSimulationContext& c, size_t first, size_t end) const
{
    ParticleArrays& p = c.particles;
    for (size_t i = first; i < end; ++i)
        p.angularVelocity[i] += curve.EvaluateDirect(SpeedFraction(p, i, minSpeed, maxSpeed), p.randomSeed[i]);
}

void CollisionModule::SetPlane(int index, const Vector3f& normal, float distance)
{
    // Indices out of range are ignored.
    if (index < 0 || index >= kMaxPlanes)
        return;
    const float length = Magnitude(normal);
    // A zero normal becomes up, with the distance kept as given.
    planeNormals[index] = length > 0.0F ? normal / length : Vector3f(0.0F, 1.0F, 0.0F);
    // Dividing the distance by the same length keeps the plane n·x + d = 0 unchanged.
    planeDistances[index] = length > 0.0F ? distance / length : distance;
    // The count grows to cover the highest index set; lower slots keep whatever they held.
    planeCount = std::max(planeCount, index + 1);
}

void CollisionModule::Prepare(const ParticleSystemSettings& settings, const ParticleSystemState& state)
{
    // Planes are rebuilt from the transforms and packed, so null entries leave no gaps; this
    // replaces planes made with SetPlane.
    planeCount = 0;
    for (int i = 0; i < kMaxPlanes; ++i)
    {
        Transform* transform = planeTransforms[i];
        if (transform == nullptr)
            continue;
        // A transform's plane normal is its rotated up axis.
        Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0F, 1.0F, 0.0F));
        Vector3f point = transform->GetPosition();
        if (settings.simulateInLocalSpace)
        {
            normal = InverseRotate(state.localToWorld, normal);
            // The point is taken into local space by removing the translation and then inverse
            // rotating.
            point = InverseRotate(state.localToWorld, point - state.localToWorld.GetPosition());
        }
        normal = Normalize(normal);
        planeNormals[planeCount] = normal;
        // d = -n·point puts the point on the plane; for example, up through y = 2 gives d = -2.
        planeDistances[planeCount] = -Dot(normal, point);
        ++planeCount;
    }
}

void SubModule::Resolve(ParticleSystem* out[kSubEmitterSlotCount]) const
{
    for (int slot = 0; slot < kSubEmitterSlotCount; ++slot)
    {
        Object* object = DereferencePPtr(systems[slot].GetInstanceID());
        // Only an exact class-ID match is accepted.
        out[slot] = object != nullptr && object->GetClassID() == ParticleSystem::GetClassIDStatic()
                        ? static_cast<ParticleSystem*>(object)
                        : nullptr;
    }
}

SubEmitterSpawn MakeSpawn(const ParticleSimulationContext& c, size_t i, int slot, float time, float step,
                          EmissionCarry carry, EmissionCount count)
{
    SubEmitterSpawn spawn;
    spawn.interval = carry.interval;
    spawn.fraction = carry.fraction;
    spawn.position = c.particles.position[i];
    // The record holds the total velocity, converted to world space below when the simulation is
    // local.
    spawn.velocity = c.particles.velocity[i] + c.particles.animatedVelocity[i];
    if (c.settings.simulateInLocalSpace)
    {
        spawn.position = c.state.localToWorld.MultiplyPoint3(spawn.position);
        spawn.velocity = c.state.localToWorld.MultiplyVector3(spawn.velocity);
    }
    spawn.slot = slot;
    spawn.count = count.count;
    spawn.rateCount = count.rateCount;
    spawn.step = step;
    spawn.time = time;
    spawn.age = 0.0F;
    return spawn;
}

EmissionCount InstantSpawnCount(const ParticleSystemState& state, int slot, EmissionCarry& carry)
{
    // A window of 0.0001 of a cycle of length 1 gives rate * 0.0001 particles (0.001 at rate 10)
    // plus bursts at time 0, with the carry building up across calls.
    return CalculateEmissionCount(state.subEmitterEmission[slot], carry, Vector3f(0.0F, 0.0F, 0.0F), 0.0F, 0.0001F,
                                  0.0001F, 1.0F);
}

void SubModule::BirthSpawns(const ParticleSimulationContext& c, size_t first, size_t end, float step) const
{
    ParticleSystemState& state = c.state;
    if (!SlotPresent(state, kSubEmitterBirth) || state.birthSubEmitterStartLifetimeScalar < state.timeToSimulate)
        return;
    ParticleArrays& p = c.particles;
    // The per-particle emission carry lives in the optional birth-carry array.
    if (!p.hasBirthCarry)
        return;
    for (size_t i = first; i < end; ++i)
    {
        // Age at the start of the step, less the start delay; for example, startLifetime 5,
        // lifetime 4, step 0.1 and delay 0.5 give 0.4.
        const float a = std::max(p.startLifetime[i] - p.lifetime[i] - step, 0.0F) - state.birthSubEmitterStartDelay;
        // Emission happens only within [0, duration) of the birth emission and while the spawn
        // slice has room.
        if (!(a >= 0.0F && a < state.birthSubEmitterDuration) || state.spawnCount >= state.spawnCapacity)
            continue;
        EmissionCarry carry;
        carry.fraction = p.birthCarry[i];
        // The particle's own velocity drives distance-mode emission.
        const EmissionCount count = CalculateEmissionCount(state.subEmitterEmission[kSubEmitterBirth], carry,
                                                           p.velocity[i] + p.animatedVelocity[i], a, a + step, step,
                                                           state.birthSubEmitterDuration);
        // Each particle carries its own fraction between steps.
        p.birthCarry[i] = carry.fraction;
        if (count.count != 0)
            state.AddSpawn(MakeSpawn(c, i, kSubEmitterBirth, a, step, carry, count));
    }
}
