/*
 * Draws a renderer's mesh either one sub-mesh per call or as a queue of instances grouped into
 * runs. The message handlers registered in InitializeClass set dirty flags or drop the cached
 * mesh. UpdateCachedMesh keeps m_CachedMesh in step with m_Mesh and moves m_MeshNode into the new
 * mesh's user list. GetMeshUsedForRendering rebuilds a hidden scaled copy on demand when the
 * transform has non-uniform scale and the renderer has no subset indices. RenderMultiple first
 * prepares a RunEntry per instance, then walks the queue building static or dynamic batch runs,
 * and draws whatever cannot batch one by one through DrawSingle.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/TransformType.h"

IMPLEMENT_OBJECT_CLASS(MeshRenderer)

namespace
{
// Dynamic batching caps. A sub-mesh may join only if its vertex count times the number of bound
// channels is at most 900, and only while the run's index total, including the per-join padding,
// stays at most 32000.
constexpr UInt32 kMaxDynamicBatchVertexChannels = 900;
constexpr UInt32 kMaxDynamicBatchIndices = 32000;
constexpr int kHideAndDontSave = 13;

// Process-wide switch set through SetDynamicBatchingEnabled. Each RenderMultiple call reads it
// once at its start.
bool s_DynamicBatching = true;

// One instance of a run: its mesh for rendering, the sub-mesh drawn and the buffer it draws from.
struct RunEntry
{
    Mesh* mesh = nullptr;
    const SubMesh* subMesh = nullptr;
    VBO* vbo = nullptr;
    // Mask of requested channels the shared buffer lacks, written by GetSharedVBO. The all-ones
    // start value remains only when no mesh was found.
    UInt32 missing = 0xFFFFFFFFu;
};

// Resolves the mesh to draw, the clamped sub-mesh and the shared buffer for one instance. The
// buffer is requested before the sub-mesh check, so GetSharedVBO still runs for a mesh without
// sub-meshes. Any entry left with a null mesh or buffer is never batched, and DrawSingle skips it.
RunEntry PrepareEntry(const BatchInstanceData& instance, UInt32 channelMask)
{
    RunEntry entry;
    entry.mesh = static_cast<MeshRenderer*>(instance.renderer)->GetMeshUsedForRendering();
    if (entry.mesh == nullptr)
        return entry;
    entry.subMesh = GetSubMeshClamped(*entry.mesh, instance.subsetIndex);
    entry.vbo = entry.mesh->GetSharedVBO(channelMask, entry.missing);
    if (entry.subMesh == nullptr)
        entry.vbo = nullptr; // no sub-mesh, nothing to draw
    return entry;
}

// Unbatched draw using the instance's own world matrix. Entries without a mesh or buffer draw
// nothing.
void DrawSingle(const BatchInstanceData& instance, const RunEntry& entry, const ChannelAssigns& channels)
{
    if (entry.mesh == nullptr || entry.vbo == nullptr)
        return;
    SetWorldMatrixAndType(instance.xform, instance.xformType);
    DrawMeshSubsetFromBuffer(*entry.vbo, *entry.mesh, channels, instance.subsetIndex, entry.missing);
    entry.mesh->MarkUsedByDevice();
}
} // namespace

const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index)
{
    const int count = mesh.GetSubMeshCount();
    if (count == 0)
        return nullptr;
    // The cast to UInt32 turns a negative index into a huge value, so it clamps too. With 3
    // sub-meshes, index 7 and index -1 both give sub-mesh 2.
    const UInt32 last = UInt32(count - 1);
    return &mesh.GetSubMeshFast(int(std::min(UInt32(index), last)));
}

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererMesh)
    , m_MeshNode(this)
{
}

MeshRenderer::~MeshRenderer()
{
    // Releases the owned scaled copy and unlinks from the mesh's user list, so the mesh no longer
    // holds this renderer.
    DestroyScaledMesh();
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::SetDynamicBatchingEnabled(bool enabled)
{
    s_DynamicBatching = enabled;
}

void MeshRenderer::InitializeClass()
{
    // The handlers are static and get the renderer as receiver. Only the transform handler takes
    // an int parameter, which carries the change bits.
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &MeshRenderer::OnTransformChanged,
                           kIntMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidModifyMeshBounds, &MeshRenderer::OnDidModifyMeshBounds,
                           kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidDeleteMesh, &MeshRenderer::OnDidDeleteMesh, kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidModifyMesh, &MeshRenderer::OnDidModifyMesh, kNoMessageParameter);
}

void MeshRenderer::OnTransformChanged(Object* receiver, int, MessagePayload& payload)
{
    MeshRenderer* renderer = static_cast<MeshRenderer*>(receiver);
    // Only a scale change can alter the scaled copy. Moves and rotations leave m_ScaledMeshDirty
    // as it was but still dirty the bounds.
    if (payload.intValue & kScaleChanged)
        renderer->m_ScaledMeshDirty = true;
    renderer->MarkTransformDirty();
}

void MeshRenderer::OnDidModifyMeshBounds(Object* receiver, int, MessagePayload&)
{
    static_cast<MeshRenderer*>(receiver)->MarkTransformDirty();
}

void MeshRenderer::OnDidDeleteMesh(Object* receiver, int, MessagePayload&)
{
    MeshRenderer* renderer = static_cast<MeshRenderer*>(receiver);
    // Clearing the raw pointer and unlinking the node stop later draws and the destructor from
    // touching the deleted mesh. m_Mesh itself is left unchanged.
    renderer->m_CachedMesh = nullptr;
    renderer->m_MeshNode.RemoveFromList();
}

void MeshRenderer::OnDidModifyMesh(Object* receiver, int, MessagePayload&)
{
    MeshRenderer* renderer = static_cast<MeshRenderer*>(receiver);
    // Both flags are set. m_MeshWasModified forces the copy to be refilled even when the scale
    // matrix still matches.
    renderer->m_MeshWasModified = true;
    renderer->m_ScaledMeshDirty = true;
    renderer->MarkTransformDirty();
}

void MeshRenderer::OnAfterLoad(int mode)
{
    Renderer::OnAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // An unchanged mesh returns at once, so repeated calls neither relink the node nor dirty the
    // bounds.
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    MarkTransformDirty();
    // The node leaves the old mesh's user list before joining the new one, so at most one mesh
    // lists this renderer.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().PushBack(m_MeshNode);
}

void MeshRenderer::DestroyScaledMesh()
{
    // Does nothing when no copy exists, so the destructor and the uniform-scale path can call it
    // freely.
    if (m_ScaledMesh == nullptr)
        return;
    Object::DestroyLocked(m_ScaledMesh);
    m_ScaledMesh = nullptr;
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // When nothing is dirty, or when subset indices are present, no rebuild happens. The result is
    // the existing copy if there is one, else the cached mesh.
    if (!m_ScaledMeshDirty || HasSubsetIndices())
        return m_ScaledMesh != nullptr ? m_ScaledMesh : m_CachedMesh;
    // The flag is cleared before the work, so the split-matrix query runs once per dirtying.
    m_ScaledMeshDirty = false;

    Transform* transform = GetRenderTransform();
    Matrix4x4f world, scale;
    float uniformScale = 1.0F;
    // Without a transform the bits stay 0, which is handled like having no non-uniform scale.
    const int bits = transform != nullptr ? transform->GetSplitLocalToWorldMatrix(world, scale, uniformScale) : 0;
    // With uniform or no scale the copy is destroyed and the cached mesh is drawn. For example,
    // scale (2,2,2) draws the mesh itself, while (1,2,1) draws the copy.
    if ((bits & kNonUniformScaleTransform) == 0)
    {
        DestroyScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // An existing copy of an unmodified source is reused when all 16 entries of the scale matrix
    // lie within 1e-5 of those it was built with. This is why moving the transform keeps the same
    // copy.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified)
    {
        bool same = true;
        for (int i = 0; i < 16 && same; ++i)
            same = std::fabs(m_ScaledMeshMatrix[i] - scale[i]) < 1e-5F;
        if (same)
            return m_ScaledMesh;
    }
    // The copy is created once and refilled in place afterwards, so the pointer returned stays the
    // same across scale changes.
    if (m_ScaledMesh == nullptr)
    {
        m_ScaledMesh = ProduceObject<Mesh>();
        m_ScaledMesh->ResetToDefaults();
        m_ScaledMesh->OnAfterLoad(kInstantiateOrCreateFromCode);
        m_ScaledMesh->SetHideFlags(kHideAndDontSave);
    }
    // The matrix is recorded and the modified flag cleared, so the next call with the same scale
    // returns the copy at the comparison above.
    m_MeshWasModified = false;
    m_ScaledMeshMatrix = scale;
    m_ScaledMesh->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh;
}

int MeshRenderer::GetStaticBatchMeshID() const
{
    // Non-zero only when subset indices are present and a mesh is set. RenderMultiple uses a
    // non-zero value as the static-batch key and requires zero before an instance can join a
    // dynamic batch.
    return HasSubsetIndices() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = GetTransformInfoRef().localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB::zero;
        return;
    }
    // Without subset indices the whole-mesh bounds apply. With one material, the box of its
    // clamped sub-mesh applies. With several, the union of each clamped sub-mesh's min and max
    // corners applies. Finding no sub-mesh gives AABB::zero.
    if (!HasSubsetIndices())
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int materials = GetMaterialCount();
    if (materials == 1)
    {
        const SubMesh* sub = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(0));
        local = sub != nullptr ? sub->localAABB : AABB::zero;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // The bounds start inverted, so the first corner sets both low and high.
    Vector3f low(inf, inf, inf), high(-inf, -inf, -inf);
    bool any = false;
    for (int i = 0; i < materials; ++i)
    {
        const SubMesh* sub = GetSubMeshClamped(*m_CachedMesh, GetSubsetIndex(i));
        if (sub == nullptr)
            continue;
        for (const Vector3f& corner : {sub->localAABB.GetMin(), sub->localAABB.GetMax()})
        {
            low = Vector3f(std::min(low.x, corner.x), std::min(low.y, corner.y), std::min(low.z, corner.z));
            high = Vector3f(std::max(high.x, corner.x), std::max(high.y, corner.y), std::max(high.z, corner.z));
        }
        any = true;
    }
    local = any ? MinMaxBounds(low, high).ToAABB() : AABB::zero;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    // May return the scaled copy, so the sub-mesh is drawn from whichever mesh
    // GetMeshUsedForRendering chose.
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    DrawMeshSubset(channels, *mesh, subsetIndex);
    mesh->MarkUsedByDevice();
}

void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    const UInt32 channelMask = channels.sourceMask;
    // The number of bound shader channels feeds the vertex cap. With four channels, a sub-mesh may
    // have up to 225 vertices.
    const UInt32 channelCount = UInt32(std::popcount(channelMask & kAllShaderChannelsMask));
    const bool dynamicBatching = s_DynamicBatching;
    GfxDevice& device = GetGfxDevice();
    std::vector<RunEntry> entries(count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = PrepareEntry(instances[i], channelMask);

    size_t p = 0;
    while (p < count)
    {
        const BatchInstanceData& first = instances[p];
        const RunEntry& head = entries[p];
        // Each pass handles instances [p, end). Because end starts at p + 1, a run that cannot
        // batch still reaches the single draws at the bottom.
        const int staticID = first.renderer->GetStaticBatchMeshID();
        size_t end = p + 1;
        if (head.mesh != nullptr && head.vbo != nullptr)
        {
            const SubMesh& sub = *head.subMesh;
            const UInt32 strip = sub.isTriStrip != 0;
            // The total starts at the head's count plus 1, and each join adds its count plus 3.
            // For example, two 300-index sub-meshes total 301 + 303 = 604.
            UInt32 indexTotal = sub.indexCount + 1;
            if (staticID != 0)
            {
                while (end < count)
                {
                    const RunEntry& next = entries[end];
                    // A static run needs the same static-batch ID, buffer, strip mode, transform
                    // type and missing mask. Its index total must also fit the device's static
                    // capacity.
                    if (next.mesh == nullptr || next.vbo == nullptr ||
                        indexTotal + next.subMesh->indexCount + 3 > UInt32(GfxDevice::GetStaticBatchIndexCapacity()) ||
                        instances[end].renderer->GetStaticBatchMeshID() != staticID ||
                        (next.subMesh->isTriStrip != 0) != strip || next.vbo != head.vbo ||
                        instances[end].xformType != first.xformType || next.missing != head.missing)
                        break;
                    indexTotal += next.subMesh->indexCount + 3;
                    ++end;
                }
                IndexBufferData indices;
                head.mesh->GetIndexBufferData(indices);
                // Batching needs two or more instances and CPU-side indices. Otherwise the run
                // falls through to single draws, which still cover all of [p, end).
                if (end - p >= 2 && indices.indices != nullptr)
                {
                    device.BeginStaticBatching(channels, strip != 0);
                    UInt32 triangles = 0;
                    for (size_t i = p; i < end; ++i)
                    {
                        const SubMesh& s = *entries[i].subMesh;
                        device.StaticBatchMesh(s.firstVertex, s.vertexCount,
                                               static_cast<const UInt16*>(indices.indices), s.firstByte, s.indexCount);
                        triangles += s.triangleCount;
                    }
                    // The whole run is submitted with the first instance's matrix and transform
                    // type.
                    device.EndStaticBatching(*head.vbo, first.xform, first.xformType, int(triangles));
                    head.mesh->MarkUsedByDevice();
                    p = end;
                    continue;
                }
            }
            else if (head.missing == 0 && dynamicBatching &&
                     sub.vertexCount * channelCount <= kMaxDynamicBatchVertexChannels &&
                     indexTotal <= kMaxDynamicBatchIndices)
            {
                // Every joiner must expose exactly this channel set. The same set selects the
                // vertex data copied from each mesh.
                const UInt32 available = head.mesh->GetAvailableChannels();
                UInt32 vertexTotal = sub.vertexCount;
                while (end < count)
                {
                    const RunEntry& next = entries[end];
                    if (next.mesh == nullptr || next.vbo == nullptr || next.mesh->GetAvailableChannels() != available ||
                        instances[end].renderer->GetStaticBatchMeshID() != 0 ||
                        next.subMesh->vertexCount * channelCount > kMaxDynamicBatchVertexChannels ||
                        indexTotal + next.subMesh->indexCount + 3 > kMaxDynamicBatchIndices ||
                        (next.subMesh->isTriStrip != 0) != strip || instances[end].xformType != first.xformType ||
                        next.missing != head.missing)
                        break;
                    indexTotal += next.subMesh->indexCount + 3;
                    vertexTotal += next.subMesh->vertexCount;
                    ++end;
                }
                // For example, with four channels bound, three 100-vertex meshes (400 each) batch
                // together, while a 300-vertex mesh (1200) stops the run and draws alone.
                if (end - p >= 2)
                {
                    device.BeginDynamicBatching(channels, available, vertexTotal, indexTotal, strip != 0);
                    UInt32 triangles = 0;
                    for (size_t i = p; i < end; ++i)
                    {
                        Mesh& mesh = *entries[i].mesh;
                        const SubMesh& s = *entries[i].subMesh;
                        VertexBufferData vertices;
                        UInt32 missing = 0;
                        mesh.GetVertexBufferData(vertices, available, missing);
                        IndexBufferData indices;
                        mesh.GetIndexBufferData(indices);
                        device.DynamicBatchMesh(instances[i].xform, vertices, s.firstVertex, s.vertexCount,
                                                static_cast<const UInt16*>(indices.indices), s.firstByte, s.indexCount);
                        triangles += s.triangleCount;
                        mesh.MarkUsedByDevice();
                    }
                    // A uniform-scale flag is replaced by the non-uniform one, and all other bits
                    // are kept.
                    const int type = first.xformType & kUniformScaleTransform
                                         ? (first.xformType & ~kUniformScaleTransform) | kNonUniformScaleTransform
                                         : first.xformType;
                    device.EndDynamicBatching(type, int(triangles));
                    p = end;
                    continue;
                }
            }
        }
        // Fallback for runs of one, for rejected batches and for heads without a mesh or buffer.
        for (size_t i = p; i < end; ++i)
            DrawSingle(instances[i], entries[i], channels);
        p = end;
    }
}
