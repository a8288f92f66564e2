#pragma once

#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
class VBO;

// Draws a mesh deformed by bone transforms. Once a frame, before the cameras, every skinned renderer that is
// enabled, active and was seen by a camera is skinned on the processor into its own client-memory vertex buffer,
// in the root bone's space without its scale; a renderer first seen in the middle of a frame skins at its draw.
// Bounds live in the root's local space and follow the bones while they are marked dirty, or every frame with
// "update when offscreen".
class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<PPtr<Transform>> BoneContainer;

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void Deactivate(int mode) override;
    void UpdateTransformInfo() override;
    void RefreshSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const BoneContainer& GetBones() const { return m_Bones; }
    void SetBones(const BoneContainer& bones);
    void SetRootBone(Transform* root);
    // 0 follows the quality level's blend weights; else 1, 2 or 4.
    int GetQuality() const;
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    const AABB& GetLocalBounds() const { return m_AABB; }
    void SetAABB(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    bool IsInSkinnedList() const { return m_SkinnedNode.IsInList(); }
    // The renderer's own buffer of skinned vertices; null before the first skinning.
    VBO* GetSkinnedBuffer() const { return m_VBO; }

    void UpdateCachedMesh();
    Transform* GetRootBoneOrTransform();
    // Joins the skinned list exactly when seen, enabled and active.
    void UpdateSkinnedListMembership(bool active);
    // Fills the record; false when the renderer cannot be skinned now (the bind-pose error is logged).
    bool PrepareSkin(SkinMeshInfo& info, UInt32 requestedChannels);
    bool SubmitSkin(SkinMeshInfo& info);
    bool SkinImmediately(UInt32 requestedChannels);

    // The frame's pass over the skinned list, in one skinning block.
    static void UpdateAllSkinned();
    static void InitializeClass();
    static void CleanupClass();

private:
    static void OnBecameVisible(Object* receiver, int messageID, MessagePayload& payload);
    static void OnBecameInvisible(Object* receiver, int messageID, MessagePayload& payload);
    static void OnDidDeleteMesh(Object* receiver, int messageID, MessagePayload& payload);
    static void OnDidModifyMesh(Object* receiver, int messageID, MessagePayload& payload);
    void HandleBecameVisible();
    void HandleBecameInvisible();
    // False when no bone transform exists; missing ones are the identity.
    bool GetBoneWorldMatrices(Matrix4x4f* out);
    bool CalculateSkinningMatrices(const Matrix4x4f& rootSpace, Matrix4x4f* out);
    // The bones' boxes through the matrices; false when the mesh's boxes or indices do not match the bones.
    bool CalculateBoneBounds(const Matrix4x4f* matrices, MinMaxBounds& out);

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    BoneContainer m_Bones;
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB::zero;
    int m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_VisibleForSkinning = false;
    bool m_MeshChanged = false;
    bool m_SkinOnNextRender = false;
    VBO* m_VBO = nullptr;
    UInt32 m_AvailableChannels = 0;
    UInt32 m_LackingChannels = 0;
    ListNode<Object> m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_SkinnedNode;
};
