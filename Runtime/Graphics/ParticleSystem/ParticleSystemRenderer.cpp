/*
 * Draws a particle system, together with those of its sub-emitters that have no renderer of their
 * own, as one of four forms: camera-facing quads, stretched quads, axis-locked billboards, or one
 * copy of a mesh per particle. Render gathers the tree of systems and fills one DrawParams from
 * the camera and the renderer settings. It may depth-sort, then hands each store to DrawStore.
 * DrawStore copies colours and sizes into per-draw arrays and lets the render-stage modules
 * rewrite those copies. It then fills dynamic VBO chunks, with large chunks split into scheduler
 * jobs that run GenerateQuads on disjoint ranges. Vertices are written already in view space, so
 * each chunk is drawn with the view matrix set to Matrix4x4f() and then restored.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/JobScheduler.h"

IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)

namespace
{
// A temporary array of the per-frame label, freed at the end of the draw.
template <class T> struct TempArray
{
    // A count of 0 leaves data null instead of allocating, so callers check data before writing to
    // it.
    explicit TempArray(size_t count)
        : data(count > 0 ? static_cast<T*>(VEZUD_MALLOC(kMemGeometryTemp, sizeof(T) * count)) : nullptr)
    {
    }
    ~TempArray()
    {
        if (data != nullptr)
            VEZUD_FREE(kMemGeometryTemp, data);
    }
    // Not copyable, so each block is freed exactly once.
    TempArray(const TempArray&) = delete;
    TempArray& operator=(const TempArray&) = delete;
    T* data;
};

// One tile of a texture sheet, in uv units, measured from the bottom-left corner.
struct FrameRect
{
    float left, bottom, width, height;
};

// Tiles are numbered row by row from the top of the sheet. With 2 × 2 tiles, k = 1 gives row 0,
// column 1: left 0.5, bottom 0.5, and width and height 0.5. k = 2 gives row 1, column 0, with
// bottom 0.
FrameRect SheetFrame(int k, int tilesX, int tilesY)
{
    const int row = k / tilesX;
    const int column = k - row * tilesX;
    FrameRect rect;
    rect.width = 1.0F / float(tilesX);
    rect.height = 1.0F / float(tilesY);
    rect.left = float(column) / float(tilesX);
    rect.bottom = 1.0F - rect.height - float(row) / float(tilesY);
    return rect;
}

// The size cap is a fraction of the far plane's width. In perspective it shrinks linearly toward
// the camera, since view-space z is negative in front of it. Example: width 100, fraction 0.5, far
// plane 1000 and z = -10 give 10 × 50 / 1000 = 0.5. Orthographic views use the flat cap of 50.
float MaxSizeAtDepth(const ParticleSystemRenderer::DrawParams& params, float z)
{
    const float limit = params.farPlaneWidth * params.maxParticleSize;
    return params.orthographic ? limit : -z * limit / params.farDistance;
}

// Writes one quad: corners in vertex order, uv corners (left, top), (right, top), (right, bottom), (left, bottom).
void WriteQuad(ParticleSystemRenderer::Vertex* out, const Vector3f* corners, ColorRGBA color, const FrameRect& a,
               const FrameRect& b, float blend)
{
    // Row 0 holds frame a and row 1 holds frame b. Frame b's uv goes into the tangent's x and y,
    // and the blend into its z, so the two frames can be mixed per vertex.
    const float us[2][4] = {{a.left, a.left + a.width, a.left + a.width, a.left},
                            {b.left, b.left + b.width, b.left + b.width, b.left}};
    const float vs[2][4] = {{a.bottom + a.height, a.bottom + a.height, a.bottom, a.bottom},
                            {b.bottom + b.height, b.bottom + b.height, b.bottom, b.bottom}};
    for (int k = 0; k < 4; ++k)
    {
        ParticleSystemRenderer::Vertex& v = out[k];
        v.position = corners[k];
        v.normal = Vector3f(0.0F, 0.0F, 1.0F);
        v.color = color;
        v.uv[0] = us[0][k];
        v.uv[1] = vs[0][k];
        v.tangent[0] = us[1][k];
        v.tangent[1] = vs[1][k];
        v.tangent[2] = blend;
        v.tangent[3] = 0.0F;
    }
}

// Holds pointers to the caller's params, store, outputs and chunk memory. These stay valid only
// until the job group has been waited on.
struct VertexJob
{
    const ParticleSystemRenderer::DrawParams* params;
    const ParticleArrays* particles;
    const ParticleSystemRenderer::ParticleOutput* output;
    size_t first;
    size_t count;
    ParticleSystemRenderer::Vertex* out;
};

// Adapts GenerateQuads to the scheduler's job signature.
int RunVertexJob(void* userData)
{
    const VertexJob& job = *static_cast<const VertexJob*>(userData);
    ParticleSystemRenderer::GenerateQuads(*job.params, *job.particles, *job.output, job.first, job.count, job.out);
    return 0;
}

// Walks the tree depth-first with the root first. The membership check stops repeats and cycles,
// and children with their own renderer are left for that renderer to draw.
void CollectInto(ParticleSystem& system, std::vector<ParticleSystem*>& out)
{
    if (std::find(out.begin(), out.end(), &system) != out.end())
        return;
    out.push_back(&system);
    if (!system.sub.enabled)
        return;
    ParticleSystem* slots[kSubEmitterSlotCount];
    system.sub.Resolve(slots);
    for (int slot = 0; slot < kSubEmitterSlotCount; ++slot)
    {
        ParticleSystem* child = slots[slot];
        // A system named in two slots counts in the later one only.
        bool later = false;
        for (int other = slot + 1; other < kSubEmitterSlotCount; ++other)
            later = later || slots[other] == child;
        if (child == nullptr || later || child->GetRenderer() != nullptr)
            continue;
        CollectInto(*child, out);
    }
}
} // namespace

Vezud::Material* GetBuiltinMaterial(const std::string& name)
{
    return GetBuiltinResource<Vezud::Material>(name);
}

// Clears the output first, so the list holds only this root's tree.
void CollectRenderedSystems(ParticleSystem& root, std::vector<ParticleSystem*>& out)
{
    out.clear();
    CollectInto(root, out);
}

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererParticle)
{
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

// Base fields come first, then this renderer's settings in a fixed order. The mesh cache and
// m_LocalBounds are not serialized.
template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::OnAfterLoad(int mode)
{
    // The cached mesh pointer and its indices are not serialized, so they are rebuilt from the
    // loaded reference.
    Super::OnAfterLoad(mode);
    RefreshMeshCache();
}

void ParticleSystemRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_RenderMode = kBillboard;
    m_SortMode = 0;
    m_MaxParticleSize = 0.5F;
    m_CameraVelocityScale = 0.0F;
    m_VelocityScale = 0.0F;
    m_LengthScale = 2.0F;
    m_SortingFudge = 0.0F;
    m_Mesh = PPtr<Mesh>();
    m_LocalBounds = AABB::zero;
}

void ParticleSystemRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    RefreshMeshCache();
}

// Copies the mesh's triangle indices once. Changes to the mesh are not seen here until this method
// runs again, for example through SetMesh or OnAfterLoad.
void ParticleSystemRenderer::RefreshMeshCache()
{
    m_CachedMesh = m_Mesh;
    m_MeshIndices.clear();
    if (m_CachedMesh == nullptr)
        return;
    std::vector<UInt32> indices;
    m_CachedMesh->GetTriangles(indices);
    m_MeshIndices.assign(indices.begin(), indices.end());
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    MarkBoundsDirty();
}

AABB ParticleSystemRenderer::GetWorldBounds()
{
    // The system's update hands over world-space bounds (local-space systems are moved there first).
    return m_LocalBounds;
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.worldAABB = GetWorldBounds();
}

// With no Transform the world matrix falls back to identity and the local bounds equal the world
// bounds. Otherwise the local box is found by undoing position and rotation only.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    m_TransformInfo.invScale = 1.0F;
    if (transform != nullptr)
        m_TransformInfo.transformType = transform->ComputeLocalToWorldAndScaleKind(m_TransformInfo.worldMatrix);
    else
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.transformType = 0;
    }
    UpdateLocalAABB();
    m_TransformInfo.localAABB =
        transform != nullptr
            ? InverseTransformAABB(m_TransformInfo.worldAABB, transform->GetPosition(), transform->GetRotation())
            : m_TransformInfo.worldAABB;
}

// Sizes a chunk so that its vertex count stays below 65536, which lets the UInt16 indices of
// DrawMeshes fit. Example: 24 vertices and 36 indices give min(2730 - 1, 888 - 1) = 887 copies. A
// mesh of 40000 vertices gives 0, so nothing is drawn.
int ParticleSystemRenderer::GetMeshChunkSize(UInt32 vertexCount, UInt32 indexCount)
{
    if (vertexCount == 0 || indexCount == 0)
        return 0;
    const int byVertices = int(65536 / vertexCount) - 1;
    const int byIndices = int(32000 / indexCount) - 1;
    return std::max(std::min(byVertices, byIndices), 0);
}

// Chunks below kJobThreshold get no jobs and are written inline. Otherwise the chunk is cut into
// kJobSize pieces with the remainder last; a chunk of 2.5 × kJobSize becomes two full jobs and a
// half one.
std::vector<int> ParticleSystemRenderer::SplitIntoJobs(int chunk)
{
    std::vector<int> jobs;
    if (chunk < kJobThreshold)
        return jobs;
    for (int done = 0; done < chunk; done += kJobSize)
        jobs.push_back(std::min(kJobSize, chunk - done));
    return jobs;
}

// Writes four view-space vertices per particle in [first, first + count), starting at out.
// Parallel jobs can call it on disjoint ranges because each range writes only its own vertices.
void ParticleSystemRenderer::GenerateQuads(const DrawParams& params, const ParticleArrays& p,
                                           const ParticleOutput& output, size_t first, size_t count, Vertex* out)
{
    // Each tile count is at least 1, so SheetFrame never divides by zero.
    const int tilesX = std::max(params.tilesX, 1);
    const int tilesY = std::max(params.tilesY, 1);
    const float tiles = float(tilesX * tilesY);
    const Matrix4x4f& view = params.view;
    const Matrix4x4f& world = params.world;
    float length = 0.0F;
    for (size_t i = first; i < first + count; ++i, out += 4)
    {
        const float sheet = output.sheetPosition != nullptr ? output.sheetPosition[i] : 0.0F;
        // The sheet position runs across all the tiles. With 4 tiles, 0.6 gives x = 2.4: frame 2,
        // next frame 3, blend 0.4.
        const float x = tiles * sheet;
        const float frame = std::floor(x);
        const int k = int(frame);
        const float blend = x - frame;
        const FrameRect rectA = SheetFrame(k, tilesX, tilesY);
        const FrameRect rectB = SheetFrame(k + 1, tilesX, tilesY);
        const Vector3f position = world.MultiplyPoint3(p.position[i]);
        const float size = output.size[i];
        const float rotation = p.rotation[i];
        Vector3f corners[4];
        switch (params.renderMode)
        {
        case ParticleSystemRenderer::kStretch:
        {
            // The stretch direction is the world-space particle velocity minus the camera's
            // velocity, scaled by the camera velocity scale.
            const Vector3f d = world.MultiplyVector3(p.velocity[i] + p.animatedVelocity[i]) -
                               params.cameraVelocity * params.cameraVelocityScale;
            const float squared = SqrMagnitude(d);
            if (squared > Vector3f::epsilon)
                length = params.velocityScale + std::sqrt(squared) * size * params.lengthScale;
            const Vector3f head = view.MultiplyPoint3(position);
            // The tail trails the head by length along the stretch direction, and the width cap is
            // taken at the tail's depth.
            const Vector3f tail = view.MultiplyPoint3(position - d * length);
            const float h = std::min(MaxSizeAtDepth(params, tail.z), size) * 0.5F;
            const Vector2f side = CalcStripSideOffset(head, head - tail, h);
            corners[0] = Vector3f(head.x + side.x, head.y + side.y, head.z);
            corners[1] = Vector3f(tail.x + side.x, tail.y + side.y, tail.z);
            corners[2] = Vector3f(tail.x - side.x, tail.y - side.y, tail.z);
            corners[3] = Vector3f(head.x - side.x, head.y - side.y, head.z);
            break;
        }
        case ParticleSystemRenderer::kHorizontalBillboard:
        case ParticleSystemRenderer::kVerticalBillboard:
        {
            const Vector3f c = view.MultiplyPoint3(position);
            const float h = std::min(MaxSizeAtDepth(params, c.z), size) * 0.5F;
            const float s = std::sin(rotation);
            const float co = std::cos(rotation);
            Vector3f right, up;
            if (params.renderMode == ParticleSystemRenderer::kHorizontalBillboard)
            {
                right = Vector3f(1.0F, 0.0F, 0.0F);
                up = Vector3f(0.0F, 0.0F, 1.0F);
            }
            else
            {
                up = Vector3f(0.0F, 1.0F, 0.0F);
                Vector3f facing(params.cameraForward.x, 0.0F, params.cameraForward.z);
                // Vertical billboards face the camera's forward direction flattened onto XZ. If
                // the camera looks straight up or down they face +z instead.
                facing = SqrMagnitude(facing) > 0.0F ? Normalize(facing) : Vector3f(0.0F, 0.0F, 1.0F);
                right = Cross(up, facing);
            }
            const Vector3f u = (right * co + up * s) * h;
            const Vector3f w = (up * co - right * s) * h;
            corners[0] = view.MultiplyPoint3(position - u + w);
            corners[1] = view.MultiplyPoint3(position + u + w);
            corners[2] = view.MultiplyPoint3(position + u - w);
            corners[3] = view.MultiplyPoint3(position - u - w);
            break;
        }
        default:
        {
            const Vector3f c = view.MultiplyPoint3(position);
            const float h = std::min(MaxSizeAtDepth(params, c.z), size) * 0.5F;
            const float a = std::cos(rotation) * h;
            const float b = std::sin(rotation) * h;
            // With rotation 0, a = h and b = 0, which gives top-left, top-right, bottom-right and
            // bottom-left. That matches the uv order written by WriteQuad.
            corners[0] = Vector3f(c.x - a + b, c.y + a + b, c.z);
            corners[1] = Vector3f(c.x + a + b, c.y + a - b, c.z);
            corners[2] = Vector3f(c.x + a - b, c.y - a - b, c.z);
            corners[3] = Vector3f(c.x - a - b, c.y - a + b, c.z);
            break;
        }
        }
        WriteQuad(out, corners, output.color[i], rectA, rectB, blend);
    }
}

void ParticleSystemRenderer::Render(int /*subsetIndex*/, const ChannelAssigns& channels)
{
    // Stats are cleared on every call, including calls that return early.
    m_Stats = DrawStats();
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    ParticleSystem* system =
        gameObject != nullptr
            ? static_cast<ParticleSystem*>(gameObject->QueryComponentExact(ParticleSystem::GetClassIDStatic()))
            : nullptr;
    if (system == nullptr)
        return;
    std::vector<ParticleSystem*> tree;
    CollectRenderedSystems(*system, tree);
    // Mesh mode needs a rotation axis on every member, so the axis is enabled before any count
    // check.
    if (m_RenderMode == kMesh)
        for (ParticleSystem* member : tree)
            if (!member->GetParticles().hasAxis)
                member->GetParticles().EnableAxis();
    // Only the root's count is checked, so an empty root skips the whole tree, sub-emitters
    // included.
    if (system->GetParticles().Count() == 0)
        return;
    GfxDevice* device = GfxDeviceInstance();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (device == nullptr || camera == nullptr)
        return;

    DrawParams params;
    params.view = device->GetViewMatrix();
    // Local-space systems take the transform from local to world space; other systems keep the
    // default world matrix.
    if (system->GetSettings().simulateInLocalSpace)
        params.world = system->GetState().localToWorld;
    const float* v = params.view.GetPtr();
    // The camera's forward direction is read from elements 2, 6 and 10 of the view matrix,
    // negated.
    params.cameraForward = Vector3f(-v[2], -v[6], -v[10]);
    params.cameraVelocity = camera->GetVelocity();
    params.renderMode = m_RenderMode;
    params.tilesX = system->GetState().tilesX;
    params.tilesY = system->GetState().tilesY;
    params.maxParticleSize = m_MaxParticleSize;
    params.cameraVelocityScale = m_CameraVelocityScale;
    params.lengthScale = m_LengthScale;
    params.velocityScale = m_VelocityScale;
    params.farPlaneWidth = camera->GetFarPlaneWorldWidth();
    params.farDistance = camera->GetFar();
    params.orthographic = camera->GetOrthographic();

    Matrix4x4f sortMatrix = params.view;
    sortMatrix *= params.world;
    // In sort mode 1, if sub-emitters hold particles, every store is merged, sorted and drawn once
    // through the root's modules. Otherwise the root store is sorted in place and each member is
    // drawn below.
    if (m_SortMode == 1)
    {
        size_t total = 0;
        for (ParticleSystem* member : tree)
            total += member->GetParticles().Count();
        if (total > system->GetParticles().Count())
        {
            ParticleArrays combined;
            // The merged array takes its axis flag from the root alone.
            combined.hasAxis = system->GetParticles().hasAxis;
            size_t at = 0;
            for (ParticleSystem* member : tree)
            {
                combined.AppendAll(member->GetParticles(), at);
                at += member->GetParticles().Count();
            }
            ParticleSystem::Sort(sortMatrix, combined, 1);
            DrawStore(*system, combined, params, channels);
            return;
        }
        ParticleSystem::Sort(sortMatrix, system->GetParticles(), 1);
    }
    for (ParticleSystem* member : tree)
        if (member->GetParticles().Count() > 0)
            DrawStore(*member, member->GetParticles(), params, channels);
}

void ParticleSystemRenderer::DrawStore(ParticleSystem& system, const ParticleArrays& p, const DrawParams& params,
                                       const ChannelAssigns& channels)
{
    const size_t count = p.Count();
    TempArray<ColorRGBA> colors(count);
    TempArray<float> sizes(count);
    // The sheet array exists only when the uv module is enabled. Otherwise GenerateQuads sees null
    // and uses sheet position 0.
    TempArray<float> sheet(system.uv.enabled ? count : 0);
    std::copy(p.color.begin(), p.color.end(), colors.data);
    std::copy(p.size.begin(), p.size.end(), sizes.data);
    if (sheet.data != nullptr)
        std::fill(sheet.data, sheet.data + count, 0.0F);
    ParticleRenderOutput modules{colors.data, sizes.data, sheet.data};
    // The modules rewrite only the copies, so the stored colours and sizes stay as they were.
    system.UpdateRenderModules(p, modules);
    const ParticleOutput output{colors.data, sizes.data, sheet.data};
    m_Stats.particles += int(count);

    if (params.renderMode == kMesh)
    {
        DrawMeshes(p, output, params, channels);
        return;
    }
    GfxDevice* device = GfxDeviceInstance();
    DynamicVBO& vbo = device->GetDynamicVBO();
    JobScheduler* scheduler = JobSchedulerInstance();
    for (size_t done = 0; done < count;)
    {
        const size_t chunk = std::min<size_t>(count - done, kMaxQuadChunk);
        void* memory = nullptr;
        // If a chunk cannot be obtained, the remaining particles are not drawn this frame.
        if (!vbo.GetChunk(kChannelMask, UInt32(chunk * 4), 0, DynamicVBO::kDrawQuads, &memory, nullptr))
            return;
        Vertex* vertices = static_cast<Vertex*>(memory);
        const std::vector<int> jobs = SplitIntoJobs(int(chunk));
        if (jobs.empty())
            GenerateQuads(params, p, output, done, chunk, vertices);
        else
        {
            // records is sized before any submit, so the pointers handed to jobs stay valid.
            std::vector<VertexJob> records(jobs.size());
            const JobScheduler::JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(0) : -1;
            size_t offset = 0;
            for (size_t j = 0; j < jobs.size(); ++j)
            {
                records[j] = VertexJob{&params, &p, &output, done + offset, size_t(jobs[j]), vertices + offset * 4};
                if (scheduler != nullptr)
                    scheduler->SubmitJob(group, &RunVertexJob, &records[j], nullptr);
                else
                    RunVertexJob(&records[j]);
                offset += size_t(jobs[j]);
            }
            // The wait must finish before ReleaseChunk, because the jobs are still writing into
            // the chunk memory.
            if (scheduler != nullptr)
                scheduler->WaitForGroup(group);
            m_Stats.jobs += int(jobs.size());
        }
        vbo.ReleaseChunk(UInt32(chunk * 4), 0);
        // Vertices are already in view space, so the view matrix is swapped for the draw and
        // restored right after.
        device->SetViewMatrix(Matrix4x4f());
        // Two triangles per quad.
        vbo.DrawChunk(channels, UInt32(chunk * 2));
        device->SetViewMatrix(params.view);
        ++m_Stats.chunks;
        done += chunk;
    }
}

void ParticleSystemRenderer::DrawMeshes(const ParticleArrays& p, const ParticleOutput& output, const DrawParams& params,
                                        const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    const UInt32 meshVertices = mesh->GetVertexCount();
    const UInt32 meshIndices = UInt32(m_MeshIndices.size());
    // Chunk sizes of 0 (no vertices or indices, or more than a chunk can hold): nothing is drawn.
    const int chunkSize = GetMeshChunkSize(meshVertices, meshIndices);
    if (chunkSize <= 0)
        return;
    const VertexData& data = mesh->GetVertexData();
    const UInt32 available = mesh->GetAvailableChannels();
    StrideIterator<Vector3f> positions = data.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector3f> normals = data.GetChannelBegin<Vector3f>(kShaderChannelNormal);
    StrideIterator<ColorRGBA> colors = data.GetChannelBegin<ColorRGBA>(kShaderChannelColor);
    StrideIterator<Vector2f> uvs = data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<Vector4f> tangents = data.GetChannelBegin<Vector4f>(kShaderChannelTangent);
    // A channel counts as present only if the mesh reports it and its iterator is not null.
    // Missing channels fall back to fixed values below.
    const bool hasNormals = (available & (1u << kShaderChannelNormal)) != 0 && !normals.IsNull();
    const bool hasColors = (available & (1u << kShaderChannelColor)) != 0 && !colors.IsNull();
    const bool hasUVs = (available & (1u << kShaderChannelTexCoord0)) != 0 && !uvs.IsNull();
    const bool hasTangents = (available & (1u << kShaderChannelTangent)) != 0 && !tangents.IsNull();
    if (positions.IsNull())
        return;

    Matrix4x4f viewWorld = params.view;
    viewWorld *= params.world;
    GfxDevice* device = GfxDeviceInstance();
    DynamicVBO& vbo = device->GetDynamicVBO();
    const size_t count = p.Count();
    for (size_t done = 0; done < count;)
    {
        const size_t chunk = std::min<size_t>(count - done, size_t(chunkSize));
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        if (!vbo.GetChunk(kChannelMask, UInt32(chunk * meshVertices), UInt32(chunk * meshIndices),
                          DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory))
            return;
        Vertex* out = static_cast<Vertex*>(vertexMemory);
        UInt16* indices = static_cast<UInt16*>(indexMemory);
        for (size_t n = 0; n < chunk; ++n)
        {
            const size_t i = done + n;
            const Vector3f axis = p.hasAxis ? p.axis[i] : Vector3f(0.0F, 0.0F, 1.0F);
            // Without a stored axis, particles rotate about z.
            const Quaternionf q = AxisAngleToQuaternionSafe(axis, p.rotation[i]);
            const float size = output.size[i];
            Matrix4x4f scaled, rigid;
            // Positions use the uniform particle size; normals and tangents use the unscaled
            // matrix, so their length does not grow with size.
            scaled.SetTRS(p.position[i], q, Vector3f(size, size, size));
            rigid.SetTR(p.position[i], q);
            Matrix4x4f m1 = viewWorld;
            m1 *= scaled;
            Matrix4x4f m2 = viewWorld;
            m2 *= rigid;
            // The chunk size keeps n × meshVertices below 65536, so this offset fits in UInt16.
            const UInt16 base = UInt16(n * meshVertices);
            for (UInt32 k = 0; k < meshVertices; ++k, ++out)
            {
                out->position = m1.MultiplyPoint3(positions[k]);
                out->normal = hasNormals ? m2.MultiplyVector3(normals[k]) : Vector3f(0.0F, 0.0F, 1.0F);
                const ColorRGBA meshColor = hasColors ? colors[k] : ColorRGBA(255, 255, 255, 255);
                // The mesh colour, or white where the mesh has none, is multiplied by the
                // particle's output colour.
                out->color = MultiplyColors(meshColor, output.color[i]);
                out->uv[0] = hasUVs ? uvs[k].x : 0.0F;
                out->uv[1] = hasUVs ? uvs[k].y : 0.0F;
                const Vector4f t = hasTangents ? tangents[k] : Vector4f(1.0F, 0.0F, 0.0F, 1.0F);
                const Vector3f turned = m2.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                out->tangent[0] = turned.x;
                out->tangent[1] = turned.y;
                out->tangent[2] = turned.z;
                out->tangent[3] = t.w;
            }
            for (UInt32 k = 0; k < meshIndices; ++k)
                *indices++ = UInt16(m_MeshIndices[k] + base);
        }
        vbo.ReleaseChunk(UInt32(chunk * meshVertices), UInt32(chunk * meshIndices));
        device->SetViewMatrix(Matrix4x4f());
        // Each copy contributes meshIndices / 3 triangles.
        vbo.DrawChunk(channels, UInt32(chunk * meshIndices / 3));
        device->SetViewMatrix(params.view);
        ++m_Stats.chunks;
        done += chunk;
    }
}
