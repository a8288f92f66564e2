/*
 * Draws the particles of the emitter on the same game object as quads. Render takes the current
 * camera and the device's view matrix and asks the dynamic VBO for four vertices per particle.
 * GenerateQuads then writes view-space corners, picking each particle's UV tile from its remaining
 * energy, and the chunk is drawn with an identity view matrix. UpdateTransformInfo derives the
 * renderer's bounds from the emitter's particle bounds. RefreshSceneRegistration keeps the
 * renderer visible to the scene only while particles exist. The UV tile table is rebuilt on load
 * and whenever the tiling is set.
 */
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Math/Quaternion.h"

IMPLEMENT_OBJECT_CLASS(ParticleRenderer)

namespace
{
constexpr UInt32 kParticleChannelMask = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3);
constexpr float kHalfSqrt2 = 0.70710677f;

// The depths of the sorted mode, kept between draws (main thread only).
std::vector<float>& SortDepths()
{
    // Shared by every particle renderer. It only grows, to the largest count sorted, and is freed
    // by CleanupClass.
    static std::vector<float> depths;
    return depths;
}

// How far a camera lets particles grow: a share of the view's width at their depth.
// Perspective: z times a negative factor; orthographic: the same width at every depth (z times 0 plus it).
struct SizeLimit
{
    float depthFactor;
    float constant;
    // Example: a far-plane width of 10, a max particle size of 0.25 and a far distance of 100 give
    // a factor of -0.025. At z = -20 a particle may then be 0.5 wide; the limit is positive only
    // where z is negative.
    float operator()(float z) const { return z * depthFactor + constant; }
};
} // namespace

ParticleRenderer::ParticleRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererParticle)
{
    // The renderer stays hidden until RefreshSceneRegistration finds particles.
    SetSceneVisible(false);
}

ParticleRenderer::~ParticleRenderer() = default;

template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kScriptField);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kScriptField);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

void ParticleRenderer::CleanupClass()
{
    // Swapping with an empty vector releases the storage, which clear alone would keep.
    std::vector<float>().swap(SortDepths());
}

void ParticleRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    BuildUVTable();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated comparisons also turn NaN into 0.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    if (!(m_UVAnimation.cycles > 0.0f))
        m_UVAnimation.cycles = 0.0f;
}

void ParticleRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::SetUVAnimation(int xTile, int yTile, float cycles)
{
    m_UVAnimation.xTile = xTile;
    m_UVAnimation.yTile = yTile;
    m_UVAnimation.cycles = cycles;
    BuildUVTable();
}

void ParticleRenderer::BuildUVTable()
{
    // These clamps also cover values passed to SetUVAnimation, which CheckConsistency does not
    // see.
    if (m_UVAnimation.xTile <= 0)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile <= 0)
        m_UVAnimation.yTile = 1;
    const int x = m_UVAnimation.xTile;
    const int y = m_UVAnimation.yTile;
    // Tiles beyond what 65,536 frames need add nothing but memory.
    const long long tiles = std::min<long long>((long long)x * y, 65536);
    m_UVFrames.clear();
    // A single tile leaves the table empty; GenerateQuads then maps the whole texture onto every
    // quad.
    if (tiles == 1)
        return;
    m_UVFrames.resize(size_t(tiles));
    const float width = 1.0f / float(x);
    const float height = 1.0f / float(y);
    for (int i = 0; i < int(tiles); ++i)
    {
        // Tiles go row by row. With 4 × 2 tiles, index 5 is row 1, column 1, giving the rect
        // (0.25, 0.0, 0.25, 0.5).
        const int row = i / x;
        const int column = i - row * x;
        // Rows count down from the top of the texture, so row 0 starts at 1 - height.
        m_UVFrames[size_t(i)] = Rectf(float(column) / float(x), (1.0f - height) - float(row) / float(y), width, height);
    }
}

ParticleEmitter* ParticleRenderer::GetEmitter()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::RefreshSceneRegistration()
{
    if (ParticleEmitter* emitter = GetEmitter())
    {
        // Visibility follows whether there are particles. With no emitter on the object, the
        // pending update is simply dropped.
        const bool any = !emitter->GetParticles().empty();
        SetSceneVisible(any);
        if (any)
            MarkBoundsDirty();
    }
    else
        SetPendingSceneUpdate(false);
    Renderer::RefreshSceneRegistration();
}

void ParticleRenderer::UpdateTransformInfo()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // The world matrix is recomputed only when the transform is dirty; the bounds below only when
    // they are marked dirty.
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->ComputeLocalToWorldAndScaleKind(m_TransformInfo.worldMatrix);
        else
        {
            m_TransformInfo.worldMatrix.SetIdentity();
            m_TransformInfo.transformType = 0;
        }
    }
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr)
    {
        m_TransformInfo.worldAABB = AABB::zero;
        m_TransformInfo.localAABB = AABB::zero;
        return;
    }
    const ParticleInfo& info = emitter->GetInfo();
    MinMaxBounds bounds = info.bounds;
    // Streaks reach back from each particle. Example: size 1, length scale 2, velocity scale 0 and
    // speed 4 give a scale of 0.5, so the tail sits 2 units behind the particle.
    if (m_StretchParticles == kStretched)
        for (const Particle& p : emitter->GetParticles())
        {
            const float squared = SqrMagnitude(p.velocity);
            if (squared > 1e-5f)
            {
                const float scale = m_VelocityScale + m_LengthScale * p.size / std::sqrt(squared);
                EncapsulatePoint(bounds, p.position - p.velocity * scale);
            }
        }
    // Half the largest size's diagonal, so a square of that size at any rotation around a particle
    // position stays inside the box.
    const float grow = info.maxEmitterParticleSize * kHalfSqrt2;
    bounds.m_Min -= Vector3f(grow, grow, grow);
    bounds.m_Max += Vector3f(grow, grow, grow);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    // World-space particles give world bounds, and the local box is derived from them; local-space
    // particles work the other way round.
    if (emitter->GetUseWorldSpace())
    {
        m_TransformInfo.worldAABB = bounds.ToAABB();
        m_TransformInfo.localAABB = InverseTransformAABB(m_TransformInfo.worldAABB, position, rotation);
    }
    else
    {
        m_TransformInfo.localAABB = bounds.ToAABB();
        m_TransformInfo.worldAABB = TransformAABBByPose(m_TransformInfo.localAABB, position, rotation);
    }
}

size_t ParticleRenderer::GenerateQuads(ParticleEmitter& emitter, Camera& camera, const Matrix4x4f& mv,
                                       const Vector3f& cameraVelocity, Vertex* out)
{
    ParticleArray& particles = emitter.GetParticles();
    const size_t count = particles.size();
    if (count == 0)
        return 0;

    // Plane axes of the horizontal and vertical modes, in the particles' space.
    Vector3f axisA, axisB;
    if (m_StretchParticles == kHorizontalBillboard)
    {
        axisA = Vector3f(0.0f, 0.0f, 1.0f);
        axisB = Vector3f(1.0f, 0.0f, 0.0f);
    }
    else if (m_StretchParticles == kVerticalBillboard)
    {
        axisA = Vector3f(0.0f, 1.0f, 0.0f);
        Transform* cameraTransform =
            camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
        const Quaternionf rotation =
            cameraTransform != nullptr ? cameraTransform->GetRotation() : Quaternionf::identity();
        const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
        // The axis lies horizontal and across the camera's forward, so the quad turns around the
        // up axis to face the camera. It is zero when the camera looks straight up or down.
        axisB = LegacyNormalizeSafe(Cross(axisA, forward));
    }

    const float width = camera.GetFarPlaneWorldWidth();
    SizeLimit limit;
    if (camera.GetOrthographic())
    {
        limit.depthFactor = 0.0f;
        limit.constant = width * m_MaxParticleSize;
    }
    else
    {
        limit.depthFactor = -(width * m_MaxParticleSize) / camera.GetFar();
        limit.constant = 0.0f;
    }

    if (m_StretchParticles == kSortedBillboard)
    {
        std::vector<float>& depths = SortDepths();
        if (depths.size() < count)
            depths.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            // Only the z row of mv is used. The translation adds the same offset to every
            // particle, so leaving it out does not change the order.
            depths[i] = mv[2] * p.x + mv[6] * p.y + mv[10] * p.z;
        }
        size_t i = 0;
        // Gnome sort, ascending in depth, that swaps the emitter's own particles. The order
        // therefore persists, and the next frame's pass is close to linear when depths barely
        // change. After a swap at index 0 the scan resumes at 1.
        while (i + 1 < count)
        {
            if (depths[i] > depths[i + 1])
            {
                std::swap(depths[i], depths[i + 1]);
                std::swap(particles[i], particles[i + 1]);
                i = i > 0 ? i - 1 : 1;
            }
            else
                ++i;
        }
    }

    const int tiles = int(m_UVFrames.size());
    // The number of tile steps over a particle's life. Example: 16 tiles at 2 cycles give 32.
    const int frames = int(float(tiles) * m_UVAnimation.cycles);
    enum Shape
    {
        kSquare,
        kRotatedSquare,
        kAxisQuad,
        kRotatedAxisQuad,
        kStretchBack,
        kStretchForward
    };
    Shape shape;
    switch (m_StretchParticles)
    {
    case kStretch3D:
        shape = kStretchForward;
        break;
    case kStretched:
        shape = kStretchBack;
        break;
    case kHorizontalBillboard:
    case kVerticalBillboard:
        shape = kAxisQuad;
        break;
    // Billboards, sorted or not, and any value without a shape of its own.
    default:
        shape = kSquare;
        break;
    }

    const Vector3f normal(0.0f, 0.0f, 1.0f);
    const Rectf* uvFrames = m_UVFrames.data();
    auto frameRect = [&](const Particle& particle)
    {
        if (tiles == 0)
            return Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // Example: 4 tiles, 1 cycle, half the energy left: 4 × 0.5 = 2 selects tile 2. A zero
        // start energy counts as fully spent.
        float e = particle.startEnergy != 0.0f ? particle.energy / particle.startEnergy : 0.0f;
        e = std::min(std::max(e, 0.0f), 1.0f);
        const float scaled = float(frames) * (1.0f - e);
        const UInt32 frame = scaled > 0.0f ? UInt32(scaled) : 0u;
        return uvFrames[frame % UInt32(tiles)];
    };
    auto write = [&](const Vector3f* q, const Particle& particle)
    {
        const Rectf uv = frameRect(particle);
        // Corners go top-left, top-right, bottom-right, bottom-left, matching the order of q, with
        // the tile's top v on the first two.
        const float us[4] = {uv.x, uv.x + uv.width, uv.x + uv.width, uv.x};
        const float vs[4] = {uv.y + uv.height, uv.y + uv.height, uv.y, uv.y};
        for (int k = 0; k < 4; ++k)
        {
            out->position = q[k];
            out->normal = normal;
            out->color = particle.color;
            out->u = us[k];
            out->v = vs[k];
            ++out;
        }
    };

    size_t n = 0;
    // Unrotated billboards, the common case, until a rotated particle turns the rest into rotated ones.
    if (shape == kSquare)
        for (; n < count && particles[n].rotation == 0.0f; ++n)
        {
            const Particle& particle = particles[n];
            const Vector3f c = mv.MultiplyPoint3(particle.position);
            // The size is capped by the camera's limit at the particle's depth, then halved to a
            // corner offset.
            const float h = std::min(limit(c.z), particle.size) * 0.5f;
            const Vector3f q[4] = {Vector3f(c.x - h, c.y + h, c.z), Vector3f(c.x + h, c.y + h, c.z),
                                   Vector3f(c.x + h, c.y - h, c.z), Vector3f(c.x - h, c.y - h, c.z)};
            write(q, particle);
        }
    for (; n < count; ++n)
    {
        const Particle& particle = particles[n];
        const Vector3f& p = particle.position;
        const float s = particle.size;
        const float r = particle.rotation;
        if (r != 0.0f)
        {
            if (shape == kSquare)
                shape = kRotatedSquare;
            else if (shape == kAxisQuad)
                shape = kRotatedAxisQuad;
        }
        Vector3f q[4];
        const Vector3f c = mv.MultiplyPoint3(p);
        switch (shape)
        {
        case kSquare:
        {
            const float h = std::min(limit(c.z), s) * 0.5f;
            q[0] = Vector3f(c.x - h, c.y + h, c.z);
            q[1] = Vector3f(c.x + h, c.y + h, c.z);
            q[2] = Vector3f(c.x + h, c.y - h, c.z);
            q[3] = Vector3f(c.x - h, c.y - h, c.z);
            break;
        }
        case kRotatedSquare:
        {
            const float h = std::min(limit(c.z), s) * 0.5f;
            const float sn = std::sin(r) * h;
            // r is in radians; the half-size corner offsets are rotated by it within the view
            // plane.
            const float cs = std::cos(r) * h;
            q[0] = c + Vector3f(-cs + sn, cs + sn, 0.0f);
            q[1] = c + Vector3f(cs + sn, cs - sn, 0.0f);
            q[2] = c + Vector3f(cs - sn, -cs - sn, 0.0f);
            q[3] = c + Vector3f(-cs - sn, -cs + sn, 0.0f);
            break;
        }
        case kAxisQuad:
        {
            // The limit is read at c.z less half the particle's diagonal, since an axis quad
            // extends in depth instead of lying in the view plane.
            const float h = std::min(limit(c.z - kHalfSqrt2 * s), s) * 0.5f;
            const Vector3f a = axisA * h;
            const Vector3f b = axisB * h;
            q[0] = mv.MultiplyPoint3(p - b + a);
            q[1] = mv.MultiplyPoint3(p + b + a);
            q[2] = mv.MultiplyPoint3(p + b - a);
            q[3] = mv.MultiplyPoint3(p - b - a);
            break;
        }
        case kRotatedAxisQuad:
        {
            const float h = std::min(limit(c.z), s) * 0.5f;
            const float sn = std::sin(r);
            const float cs = std::cos(r);
            q[0] = mv.MultiplyPoint3(p + axisB * (cs * h) + axisA * (sn * h));
            q[1] = mv.MultiplyPoint3(p + axisA * (cs * h) - axisB * (sn * h));
            q[2] = mv.MultiplyPoint3(p - axisB * (cs * h) - axisA * (sn * h));
            q[3] = mv.MultiplyPoint3(p + axisB * (sn * h) - axisA * (cs * h));
            break;
        }
        case kStretchBack:
        case kStretchForward:
        {
            // Camera velocity, scaled by m_CameraVelocityScale, is subtracted so a moving camera
            // changes the streak.
            const Vector3f v = particle.velocity - cameraVelocity * m_CameraVelocityScale;
            const float squared = SqrMagnitude(v);
            // k makes the streak m_VelocityScale × speed + m_LengthScale × size long. At speeds
            // whose square is 1e-5 or less there is no streak.
            const float k = squared > 1e-5f ? m_VelocityScale + m_LengthScale * s / std::sqrt(squared) : 0.0f;
            if (shape == kStretchBack)
            {
                const Vector3f t = mv.MultiplyPoint3(p - v * k);
                const float h = std::min(limit(t.z), s) * 0.5f;
                const Vector2f o = CalcStripSideOffset(c, c - t, h);
                q[0] = Vector3f(c.x + o.x, c.y + o.y, c.z);
                q[1] = Vector3f(t.x + o.x, t.y + o.y, t.z);
                q[2] = Vector3f(t.x - o.x, t.y - o.y, t.z);
                q[3] = Vector3f(c.x - o.x, c.y - o.y, c.z);
            }
            else
            {
                const Vector3f f = mv.MultiplyPoint3(p + v * k);
                float dx = f.x - c.x;
                float dy = f.y - c.y;
                // A streak pointing almost straight at the camera has no screen direction, so a
                // horizontal one is used instead.
                if (dx * dx + dy * dy < 1e-5f)
                {
                    dx = 1.0f;
                    dy = 0.0f;
                }
                const float h = std::min(limit(f.z), s) * 0.5f;
                // (-dy, dx) scaled to h gives the half-width perpendicular to the streak on
                // screen.
                const float scale = h / std::sqrt(dx * dx + dy * dy);
                const float ox = -dy * scale;
                const float oy = dx * scale;
                q[0] = Vector3f(c.x + ox, c.y + oy, c.z);
                q[1] = Vector3f(f.x + ox, f.y + oy, f.z);
                q[2] = Vector3f(f.x - ox, f.y - oy, f.z);
                q[3] = Vector3f(c.x - ox, c.y - oy, c.z);
            }
            break;
        }
        }

        write(q, particle);
    }
    // Every particle gets exactly one quad, so the count written equals the list size.
    return count;
}

void ParticleRenderer::Render(int /*subsetIndex*/, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GfxDeviceInstance();
    if (camera == nullptr || device == nullptr)
        return;

    const Matrix4x4f view = device->GetViewMatrix();
    Matrix4x4f modelView = view;
    Vector3f cameraVelocity = camera->GetVelocity();
    // Local-space particles need the emitter's pose in the model-view matrix, and the camera
    // velocity turned into the emitter's axes.
    if (!emitter->GetUseWorldSpace())
    {
        Vezud::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (transform != nullptr)
        {
            Matrix4x4f local;
            local.SetTR(transform->GetPosition(), transform->GetRotation());
            modelView *= local;
            cameraVelocity = transform->InverseTransformDirection(cameraVelocity);
        }
    }

    const size_t count = emitter->GetParticles().size();
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    // Four vertices per particle. Nothing is drawn when the VBO cannot supply the chunk.
    if (!vbo.GetChunk(kParticleChannelMask, UInt32(count * 4), 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        return;
    const size_t quads = GenerateQuads(*emitter, *camera, modelView, cameraVelocity, static_cast<Vertex*>(vertices));
    vbo.ReleaseChunk(UInt32(quads * 4), 0);
    // The vertices are already in view space, so the draw uses an identity view matrix and the
    // device's view is restored after it.
    device->SetViewMatrix(Matrix4x4f());
    // Two triangles per quad.
    vbo.DrawChunk(channels, UInt32(quads * 2));
    device->SetViewMatrix(view);
}
