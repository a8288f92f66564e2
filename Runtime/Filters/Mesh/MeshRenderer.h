#pragma once

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

// Draws the mesh its filter names, material i drawing sub-mesh i (or, statically batched, the sub-mesh its
// subset indices name). A non-uniformly scaled transform draws a scaled copy of the mesh; runs of queued
// instances draw as one static or dynamic batch.
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23, false)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void OnAfterLoad(int mode) override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) override;
    void UpdateLocalAABB() override;
    int GetStaticBatchMeshID() const override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The mesh drawn: the scaled copy under non-uniform scale, else the cached mesh.
    Mesh* GetMeshUsedForRendering();
    Mesh* GetScaledMesh() const { return m_ScaledMesh; }

    static void InitializeClass();
    // The build setting "enableDynamicBatching", handed over when the build settings load.
    static void SetDynamicBatchingEnabled(bool enabled);

private:
    static void OnTransformChanged(Object* receiver, int messageID, MessagePayload& payload);
    static void OnDidModifyMeshBounds(Object* receiver, int messageID, MessagePayload& payload);
    static void OnDidDeleteMesh(Object* receiver, int messageID, MessagePayload& payload);
    static void OnDidModifyMesh(Object* receiver, int messageID, MessagePayload& payload);
    void DestroyScaledMesh();

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    Mesh* m_ScaledMesh = nullptr;
    Matrix4x4f m_ScaledMeshMatrix;
    bool m_ScaledMeshDirty = true;
    bool m_MeshWasModified = false;
};

// The sub-mesh at index, an index past the last giving the last; null for a mesh without sub-meshes.
const struct SubMesh* GetSubMeshClamped(const Mesh& mesh, int index);
