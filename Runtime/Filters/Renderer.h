#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneRecord.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation;
class LODGroup;
class Renderer;
class Transform;
namespace Vezud
{
class Material;
}

// One renderer collected by the batcher: its world matrix, the sub-mesh and the transform type.
struct BatchInstanceData
{
    Matrix4x4f xform;
    Renderer* renderer = nullptr;
    int subsetIndex = 0;
    int xformType = 0;
};

// The abstract base of everything that draws: materials, lightmap settings, the world matrix and bounds used
// for culling, the record in the culling scene and the visibility callbacks.
class Renderer : public Vezud::Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Vezud::Component, 25, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode, int rendererType = kRendererUnknown);
    ~Renderer() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToSurroundings() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(int mode) override;

    // BaseRenderer.
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    PPtr<Object> GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override;
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }
    Renderer* GetRendererComponent() override { return this; }

    // Draws several renderers of one pass at once; the base draws each through its own draw.
    virtual void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    // 1 when the renderer may be batched with others.
    UInt8 GetBatchable() const { return m_IsBatchable; }
    void SetBatchable(UInt8 batchable) { m_IsBatchable = batchable; }

    // Subclasses write the local bounds of the transform information.
    virtual void UpdateLocalAABB() {}
    // Adds, refreshes or removes the scene record; subclasses that re-queue themselves override it.
    virtual void RefreshSceneRegistration();

    // Material slots.
    void SetMaterialAt(PPtr<Object> material, int index);
    // The renderer's own copy of the slot's material, made on first use and stored in the slot ("Default-Diffuse.mat"
    // stands for an empty slot); null when the index is not below the material count.
    Vezud::Material* GetInstantiatedMaterial(int index);
    void SetMaterialCount(int count);
    // Grows the slot list when the index lies beyond it.
    void SetMaterial(PPtr<Object> material, int index);
    void SetSubsetIndices(const std::vector<UInt32>& indices);
    // True for a statically batched renderer (its materials name sub-meshes of a combined mesh).
    bool HasSubsetIndices() const { return !m_SubsetIndices.empty(); }
    void SetStaticBatchRoot(Transform* root);

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsVisible() const { return m_SceneHandle != kInvalidSceneHandle && m_IsVisible; }
    bool GetSceneVisible() const { return m_SceneVisible; }
    void SetSceneVisible(bool visible);
    bool ShouldBeInScene() const;
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    bool IsPendingSceneUpdate() const { return m_ChangedNode.IsInList(); }
    void SetPendingSceneUpdate(bool pending);
    void RemoveFromScene();
    void UpdateSceneRecord();
    void UpdateLODRecord();
    void UpdateSceneLayer();
    void MarkBoundsDirty();
    void MarkTransformDirty();

    // The transform drawn with: the game object's, or a static batch's root, or the shared identity.
    Transform* GetRenderTransform();

    // The animation whose culling this renderer's visibility drives, if any.
    Animation* GetAnimationCullingOwner() const { return m_AnimationCullingOwner; }
    void SetAnimationCullingOwner(Animation* owner) { m_AnimationCullingOwner = owner; }

    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // Writes a LOD index and mask into the scene record when there is one.
    void SetLODRecord(int index, UInt32 mask);

    // Refreshes every queued renderer's scene record (player loop, after level integration).
    static void UpdateChangedRenderers();
    static void InitializeClass();
    static void CleanupClass();
    // The hidden transform of batched renderers without a root, made once at engine start.
    static void InitializeIdentityTransform();
    static void CleanupIdentityTransform();
    static Transform* GetIdentityTransform();

private:
    static void OnTransformChanged(Object* receiver, int messageID, MessagePayload& payload);
    static void OnLayersChanged(Object* receiver, int messageID, MessagePayload& payload);
    void SyncSubsetIndices();
    bool WantsWillRenderObject();

    SceneHandle m_SceneHandle;
    ListNode<Renderer> m_ChangedNode;
    std::vector<PPtr<Object>, STLAllocator<PPtr<Object>, kMemRenderer>> m_Materials;
    std::vector<UInt32, STLAllocator<UInt32, kMemRenderer>> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    bool m_Enabled;
    bool m_SceneVisible;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    UInt8 m_IsBatchable = 0;
    Animation* m_AnimationCullingOwner = nullptr;
};

// The bounds of what a game object shows: its first renderer's while the object is active and the renderer has
// something to draw (world bounds, or its local bounds in the object's space), else its mesh filter's mesh. False
// with zero bounds when there is neither.
bool GetObjectWorldBounds(Vezud::GameObject& gameObject, AABB& result);
bool GetObjectLocalBounds(Vezud::GameObject& gameObject, AABB& result);
