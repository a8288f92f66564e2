/*
 * Keeps a renderer's client-memory buffer of skinned vertices, and its bounds in the root's space,
 * in step with its mesh, bones and root bone. A static list holds the renderers that are seen,
 * enabled and active. UpdateAllSkinned prepares each of them and submits the successful ones in
 * one BeginSkinning/EndSkinning block. Render skins at once through SkinImmediately when the
 * renderer was just seen, its mesh changed or it has no buffer yet. Visibility and mesh messages
 * set the flags those paths read, and UpdateTransformInfo derives the render matrix and the bounds
 * from the root and the bones.
 */
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderingQuality.h"
#include "Runtime/Filters/Deformation/SkinningJobs.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)

namespace
{
// PrepareSkin logs this for any mismatch among bones, bind poses and bone indices, so one text
// covers all three of its checks.
const char* const kBindPoseMismatch = "Number of bind poses doesn't match number of bones in skinned mesh.";

// Renderers skinned by UpdateAllSkinned. They join and leave only through
// UpdateSkinnedListMembership, and the destructor unlinks each node.
ListHead<SkinnedMeshRenderer> s_ActiveSkinned;

// A box is empty when its minimum exceeds its maximum on any axis; such bone boxes are skipped
// when the boxes are merged.
bool IsEmptyBox(const MinMaxBounds& box)
{
    return box.m_Min.x > box.m_Max.x || box.m_Min.y > box.m_Max.y || box.m_Min.z > box.m_Max.z;
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh)
    , m_MeshNode(this)
    , m_SkinnedNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (m_VBO != nullptr)
        if (GfxDevice* device = GfxDeviceInstance())
            device->DeleteVBO(m_VBO);
    // Leaving both lists keeps the mesh's user list and the skinned list from holding a node of a
    // destroyed renderer.
    m_MeshNode.RemoveFromList();
    m_SkinnedNode.RemoveFromList();
}

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the serialized layout that stored data is read back with.
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", kHideInEditorMask);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHideInEditorMask);
}
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::InitializeClass()
{
    // Data saved under the old field names is read into the current fields.
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterMessageHandler(GetClassIDStatic(), kBecameVisible, &OnBecameVisible, kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kBecameInvisible, &OnBecameInvisible, kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidDeleteMesh, &OnDidDeleteMesh, kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidModifyMesh, &OnDidModifyMesh, kNoMessageParameter);
}

void SkinnedMeshRenderer::CleanupClass()
{
    s_ActiveSkinned.Clear();
}

void SkinnedMeshRenderer::OnBecameVisible(Object* receiver, int, MessagePayload&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->HandleBecameVisible();
}

void SkinnedMeshRenderer::OnBecameInvisible(Object* receiver, int, MessagePayload&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->HandleBecameInvisible();
}

void SkinnedMeshRenderer::OnDidDeleteMesh(Object* receiver, int, MessagePayload&)
{
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(receiver);
    // Only the cached pointer and the user node are cleared; m_Mesh keeps its reference. Render
    // and PrepareSkin therefore see no mesh until UpdateCachedMesh runs again.
    renderer->m_CachedMesh = nullptr;
    renderer->m_MeshNode.RemoveFromList();
}

void SkinnedMeshRenderer::OnDidModifyMesh(Object* receiver, int, MessagePayload&)
{
    // Render reads this and skins at once; PrepareSkin reads it, uploads the mesh into the buffer
    // again and clears it.
    static_cast<SkinnedMeshRenderer*>(receiver)->m_MeshChanged = true;
}

// ---- life cycle ---------------------------------------------------------------------------------

void SkinnedMeshRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::OnAfterLoad(int mode)
{
    Renderer::OnAfterLoad(mode);
    // Transfer writes m_Mesh directly, so the cached pointer, the user node and the change flags
    // are set up here.
    UpdateCachedMesh();
    UpdateSkinnedListMembership(IsGameObjectActive());
    MarkTransformDirty();
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    Renderer::Deactivate(mode);
    UpdateSkinnedListMembership(false);
}

void SkinnedMeshRenderer::HandleBecameVisible()
{
    // m_SkinOnNextRender makes Render skin at the first draw, since this frame's UpdateAllSkinned
    // pass may have run before the renderer joined the list.
    m_VisibleForSkinning = true;
    m_SkinOnNextRender = true;
    // With a root bone or offscreen updates, the bounds depend on the bones, so the transform info
    // is recomputed.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    UpdateSkinnedListMembership(IsGameObjectActive());
}

void SkinnedMeshRenderer::HandleBecameInvisible()
{
    m_VisibleForSkinning = false;
    UpdateSkinnedListMembership(IsGameObjectActive());
}

void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active)
{
    // All three conditions are needed. The early return keeps a node from being pushed twice or
    // removed when it is absent.
    const bool member = m_VisibleForSkinning && GetEnabled() && active;
    if (member == m_SkinnedNode.IsInList())
        return;
    if (member)
        s_ActiveSkinned.PushBack(m_SkinnedNode);
    else
        m_SkinnedNode.RemoveFromList();
}

void SkinnedMeshRenderer::RefreshSceneRegistration()
{
    // Bounds that follow the bones are refreshed before every frame's cameras.
    if (GetEnabled() && IsGameObjectActive() && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetPendingSceneUpdate(true);
        MarkTransformDirty();
    }
    // The enabled or active state may have changed, so membership is checked again before the base
    // class registers the renderer.
    UpdateSkinnedListMembership(IsGameObjectActive());
    Renderer::RefreshSceneRegistration();
}

// ---- settings -----------------------------------------------------------------------------------

void SkinnedMeshRenderer::SetSharedMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // With the same mesh there is nothing to invalidate, so repeated calls from OnAfterLoad or
    // SetSharedMesh change nothing.
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    // A new mesh needs a fresh upload, new bounds and new transform info. The user node moves from
    // the old mesh's list to the new one's, and a null mesh leaves it unlinked.
    m_MeshChanged = true;
    MarkBoundsDirty();
    m_TransformDirty = true;
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().PushBack(m_MeshNode);
}

void SkinnedMeshRenderer::SetBones(const BoneContainer& bones)
{
    m_Bones = bones;
    MarkTransformDirty();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = PPtr<Transform>(root);
    MarkTransformDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    MarkTransformDirty();
}

void SkinnedMeshRenderer::SetAABB(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

int SkinnedMeshRenderer::GetQuality() const
{
    return m_Quality != 0 ? m_Quality : GetRenderingQuality().blendWeights;
}

Transform* SkinnedMeshRenderer::GetRootBoneOrTransform()
{
    // An unset root bone (instance ID 0), or one that no longer resolves to a Transform, falls
    // back to the renderer's own transform.
    if (m_RootBone.GetInstanceID() != 0)
        if (Transform* root = dynamic_cast<Transform*>(m_RootBone.Get()))
            return root;
    return GetRenderTransform();
}

// ---- matrices and bounds ------------------------------------------------------------------------

bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out)
{
    // out must hold one matrix per entry of m_Bones. Missing bones get the identity so indices
    // stay aligned with the bind poses.
    bool any = false;
    for (size_t i = 0; i < m_Bones.size(); ++i)
    {
        Transform* bone = m_Bones[i].Get();
        if (bone == nullptr)
        {
            out[i].SetIdentity();
            continue;
        }
        out[i] = bone->GetLocalToWorldMatrix();
        any = true;
    }
    return any;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& rootSpace, Matrix4x4f* out)
{
    // The world matrices go into out, multiplied there in place.
    if (!GetBoneWorldMatrices(out))
        return false;
    // Only PrepareSkin calls this, after checking that the mesh is set and has one bind pose per
    // bone.
    const Mesh::MatrixContainer& bindPoses = m_CachedMesh->GetBindposes();
    MultiplyMatrixArrayWithBase(rootSpace, out, bindPoses.data(), out, int(m_Bones.size()));
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* matrices, MinMaxBounds& out)
{
    if (m_CachedMesh == nullptr)
        return false;
    const Mesh::BoundsContainer& boxes = m_CachedMesh->GetBoneBounds();
    const SInt32 bones = SInt32(m_Bones.size());
    // Every bone needs its own box, and every vertex index must name one of the bones; for
    // example, 20 bones with a largest index of 20 are refused.
    if (SInt32(boxes.size()) != bones || m_CachedMesh->GetMaxBoneIndex() >= bones)
        return false;
    out = EmptyMinMaxBounds();
    for (SInt32 i = 0; i < bones; ++i)
    {
        if (IsEmptyBox(boxes[size_t(i)]))
            continue;
        // Each box is in its bone's space. The minimum and maximum of the transformed box extend
        // the merged bounds.
        const AABB box = TransformAABB(boxes[size_t(i)].ToAABB(), matrices[i]);
        EncapsulatePoint(out, box.GetMin());
        EncapsulatePoint(out, box.GetMax());
    }
    // Every box empty: zero bounds at the root rather than infinities.
    if (IsEmptyBox(out))
        out = MinMaxBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return true;
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    // The render matrix uses only the root's position and rotation; the root's scale reaches the
    // bounds below instead.
    Transform* root = GetRootBoneOrTransform();
    TransformInfo& info = GetTransformInfoRef();
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity();
    int kind = kNoScaleTransform;
    if (root != nullptr)
        kind = root->GetWorldPositionRotationAndScaleKind(position, rotation);
    // Only the odd-negative-scale bit of the root's scale kind is kept, since this matrix carries
    // no scale.
    info.transformType = kind & kOddNegativeScaleTransform;
    info.worldMatrix.SetTR(position, rotation);
    // Blended normals are not unit length.
    if (GetQuality() != 1)
        info.transformType |= kNonUniformScaleTransform;
    info.invScale = 1.0f;

    Matrix4x4f inversePose;
    inversePose.SetTRInverse(position, rotation);
    // Offscreen updates rebuild the bounds from the current pose on every call and return early,
    // leaving m_AABB and its dirty flag untouched. If no bone resolves or the mesh's boxes don't
    // match the bones, the stored bounds below are used.
    if (m_UpdateWhenOffscreen && m_CachedMesh != nullptr && !m_Bones.empty())
    {
        std::vector<Matrix4x4f> world(m_Bones.size());
        MinMaxBounds bounds;
        if (GetBoneWorldMatrices(world.data()) && CalculateBoneBounds(world.data(), bounds))
        {
            info.worldAABB = bounds.ToAABB();
            info.localAABB = TransformAABB(info.worldAABB, inversePose);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        bool computed = false;
        if (root != nullptr && m_CachedMesh != nullptr && !m_Bones.empty())
        {
            std::vector<Matrix4x4f> relative(m_Bones.size());
            if (GetBoneWorldMatrices(relative.data()))
            {
                // The root's full world-to-local matrix, scale included, puts the boxes into the
                // root's local space, where m_AABB is kept.
                const Matrix4x4f rootWorldToLocal = root->GetWorldToLocalMatrix();
                for (Matrix4x4f& m : relative)
                    VFP_Matrix4x4Multiply(&rootWorldToLocal, &m, &m);
                MinMaxBounds bounds;
                if (CalculateBoneBounds(relative.data(), bounds))
                {
                    // SetAABB clears m_DirtyAABB, so this computation runs once until the bounds
                    // are marked dirty again.
                    SetAABB(bounds.ToAABB());
                    computed = true;
                }
            }
        }
        // On failure m_AABB becomes zero while the flag stays set, so the next call tries again.
        if (!computed)
            m_AABB = AABB::zero;
    }
    // With a scaled root, m_AABB goes through the root's full matrix for the world bounds, and
    // through inversePose times that matrix for local bounds in the scale-free render space. For
    // example, a root scaled by 2 turns a stored extent of (1, 0.25, 0) into a world extent of (2,
    // 0.5, 0), while the render matrix keeps 1 on its diagonal.
    if (root != nullptr && (kind & (kUniformScaleTransform | kNonUniformScaleTransform)))
    {
        const Matrix4x4f& full = root->GetLocalToWorldMatrix();
        info.worldAABB = TransformAABB(m_AABB, full);
        Matrix4x4f localFromRoot;
        VFP_Matrix4x4Multiply(&inversePose, &full, &localFromRoot);
        info.localAABB = TransformAABB(m_AABB, localFromRoot);
    }
    else
    {
        // Without scale, the render space and the root's local space coincide.
        info.localAABB = m_AABB;
        info.worldAABB = TransformAABB(m_AABB, info.worldMatrix);
    }
}

// ---- skinning -----------------------------------------------------------------------------------

bool SkinnedMeshRenderer::PrepareSkin(SkinMeshInfo& info, UInt32 requestedChannels)
{
    // This is cleared before any check, so it stays cleared even when preparation fails below.
    m_SkinOnNextRender = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetBoneWeights().empty())
        return false;
    const int bones = int(m_Bones.size());
    // A negative index would read the matrix before the first.
    if (int(mesh->GetBindposes().size()) != bones || mesh->GetMaxBoneIndex() >= bones || mesh->GetMinBoneIndex() < 0)
    {
        VEZUD_LOG_AT(kBindPoseMismatch, LogMode::kError, GetInstanceID());
        return false;
    }
    // rootSpace inverts the root's position and rotation, so skinned vertices come out in the
    // root's space without its scale.
    Transform* root = GetRootBoneOrTransform();
    Matrix4x4f rootSpace;
    if (root != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        root->GetWorldPositionAndRotation(position, rotation);
        rootSpace.SetTRInverse(position, rotation);
    }

    info.bonesPerVertex = GetQuality();
    info.boneCount = bones;
    info.vertexCount = int(mesh->GetVertexCount());
    info.influences = mesh->GetBoneInfluences(info.bonesPerVertex);
    // One matrix per bone, 64-byte aligned. info holds the allocation, and each failure path below
    // frees it.
    info.allocatedBuffer = VEZUD_MALLOC_ALIGNED(kMemSkinning, size_t(bones) * sizeof(Matrix4x4f), 64);
    Matrix4x4f* matrices = static_cast<Matrix4x4f*>(info.allocatedBuffer);
    info.boneMatrices = matrices;
    if (!CalculateSkinningMatrices(rootSpace, matrices))
    {
        VEZUD_FREE(kMemSkinning, info.allocatedBuffer);
        info.allocatedBuffer = nullptr;
        info.boneMatrices = nullptr;
        return false;
    }

    // The buffer is created on the first preparation that gets this far and is reused afterwards,
    // with its vertex stream in client memory.
    if (m_VBO == nullptr)
    {
        m_VBO = GetGfxDevice().CreateVBO();
        m_VBO->SetVertexStreamMode(VBO::kStreamModeClientMemory);
    }
    mesh->PrepareChannelsForDrawing(requestedChannels);
    m_AvailableChannels = mesh->GetAvailableChannels();
    const VertexData& vertexData = mesh->GetVertexData();
    info.inVertices = vertexData.GetDataPointer();
    info.inStride = info.outStride = int(vertexData.GetVertexSize());
    // The mesh is uploaded only after a change; the layout failure below sets this flag to force a
    // new upload.
    if (m_MeshChanged)
    {
        mesh->UploadToVBO(m_AvailableChannels, m_LackingChannels, *m_VBO);
        m_MeshChanged = false;
    }
    // The copied block: everything after the position and, when present, the normal.
    const bool normals = (m_AvailableChannels & (1u << kShaderChannelNormal)) != 0;
    // For example, with a 12-byte position, a 12-byte normal and a 32-byte stride, normalOffset is
    // 12, copyDataOffset 24 and copyDataSize 8. Without normals they are 12, 12 and 20.
    info.normalOffset = GetChannelByteSize(kShaderChannelVertex);
    info.skinNormals = normals;
    info.copyDataOffset = info.normalOffset + (normals ? GetChannelByteSize(kShaderChannelNormal) : 0);
    info.copyDataSize = info.inStride - info.copyDataOffset;
    if (info.copyDataSize < 0 || m_VBO->GetVertexSize() != info.inStride * info.vertexCount)
    {
        // The buffer's layout is not the mesh's; skinning into it would write past it.
        VEZUD_FREE(kMemSkinning, info.allocatedBuffer);
        info.allocatedBuffer = nullptr;
        // This makes the next preparation upload the mesh into the buffer again.
        m_MeshChanged = true;
        return false;
    }
    return true;
}

bool SkinnedMeshRenderer::SubmitSkin(SkinMeshInfo& info)
{
    if (m_CachedMesh != nullptr)
        m_CachedMesh->MarkUsedByDevice();
    return SkinOnDevice(info, m_VBO);
}

bool SkinnedMeshRenderer::SkinImmediately(UInt32 requestedChannels)
{
    // This is a skinning block of one. EndSkinning runs whether or not preparation or submission
    // succeeded, so Begin and End stay paired.
    BeginSkinning(1);
    SkinMeshInfo info;
    const bool prepared = PrepareSkin(info, requestedChannels);
    bool skinned = false;
    if (prepared)
        skinned = SubmitSkin(info);
    EndSkinning();
    return prepared && skinned;
}

void SkinnedMeshRenderer::UpdateAllSkinned()
{
    GfxDevice* device = GfxDeviceInstance();
    // Without a usable device or any listed renderer, the pass does nothing.
    if (device == nullptr || !device->IsValidState() || s_ActiveSkinned.IsEmpty())
        return;
    std::vector<SkinnedMeshRenderer*> prepared;
    prepared.reserve(8);
    std::vector<SkinMeshInfo> infos;
    for (ListNode<SkinnedMeshRenderer>& node : s_ActiveSkinned)
    {
        SkinnedMeshRenderer* renderer = node.GetData();
        SkinMeshInfo info;
        // Every renderer is prepared before the block opens, so BeginSkinning gets the exact
        // number of submissions. The channels requested are those the mesh last reported, which is
        // 0 before the renderer's first preparation.
        if (renderer->PrepareSkin(info, renderer->m_AvailableChannels))
        {
            prepared.push_back(renderer);
            infos.push_back(info);
        }
    }
    if (prepared.empty())
        return;
    BeginSkinning(int(prepared.size()));
    for (size_t i = 0; i < prepared.size(); ++i)
        prepared[i]->SubmitSkin(infos[i]);
    EndSkinning();
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    if (m_CachedMesh->GetBoneWeights().empty())
    {
        VEZUD_LOG_AT("SkinnedMeshRenderer requires a mesh with skinning information.", LogMode::kError,
                     GetInstanceID());
        return;
    }
    // If skinning fails here, nothing is drawn this time.
    if (m_SkinOnNextRender || m_MeshChanged || m_VBO == nullptr)
        if (!SkinImmediately(channels.sourceMask))
            return;
    DrawMeshSubsetFromBuffer(*m_VBO, *m_CachedMesh, channels, subsetIndex, m_LackingChannels);
}
