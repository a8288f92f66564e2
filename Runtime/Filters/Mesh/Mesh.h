#pragma once

#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/Types.h"

// One sub-mesh: where its indices lie in the index buffer and which vertices they use.
struct SubMesh
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(SubMesh)
    UInt32 firstByte = 0;
    UInt32 indexCount = 0;
    UInt32 isTriStrip = 0;
    UInt32 triangleCount = 0;
    UInt32 firstVertex = 0;
    UInt32 vertexCount = 0;
    AABB localAABB = AABB::zero;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(firstByte);
        TRANSFER(indexCount);
        TRANSFER(isTriStrip);
        TRANSFER(triangleCount);
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
        TRANSFER(localAABB);
    }
};

// The skin of one vertex: up to four bones and their weights.
struct BoneInfluence
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(BoneInfluence)
    float weight[4] = {};
    SInt32 boneIndex[4] = {};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};

// The skin reduced to two bones a vertex.
struct BoneInfluence2
{
    float weight[2];
    SInt32 boneIndex[2];
};

// Index-setting options of SetIndices.
enum
{
    kMeshIndices16Bit = 1,
    kMeshIndicesStrip = 2,
    kMeshIndicesDirtyCollision = 4
};

// The geometry asset: vertex channels, one index buffer of 16-bit indices cut into sub-meshes (lists or
// strips), an optional skin, local bounds and the device vertex buffer it uploads to on demand. Components that
// hold a mesh link into its user list and receive "OnDidModifyMesh", "OnDidModifyMeshBounds" and
// "OnDidModifyMeshDelete". Main thread only, except the loading thread's after-load step.
class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject, 43, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<UInt8, STLAllocator<UInt8, kMemVertexData>> IndexContainer;
    typedef std::vector<SubMesh, STLAllocator<SubMesh, kMemGeometry>> SubMeshContainer;
    typedef std::vector<BoneInfluence, STLAllocator<BoneInfluence, kMemGeometry>> BoneInfluenceContainer;
    typedef std::vector<Matrix4x4f, STLAllocator<Matrix4x4f, kMemGeometry>> MatrixContainer;
    typedef std::vector<MinMaxBounds, STLAllocator<MinMaxBounds, kMemGeometry>> BoundsContainer;

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    void OnAfterLoad(int mode) override;
    void OnAfterLoadThreaded() override;
    bool SkipsReferenceScan() const override { return true; }

    // ---- queries
    UInt32 GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    UInt32 GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    int GetSubMeshCount() const { return int(m_SubMeshes.size()); }
    const SubMesh& GetSubMeshFast(int index) const { return m_SubMeshes[size_t(index)]; }
    const UInt16* GetSubMeshIndices(int index) const;
    UInt32 GetIndexCount() const { return UInt32(m_IndexBuffer.size() / 2); }
    const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }
    UInt32 GetTotalTriangleCount() const;
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    const MatrixContainer& GetBindposes() const { return m_BindPose; }
    const BoneInfluenceContainer& GetBoneWeights() const { return m_Skin; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    UInt8 GetMeshCompression() const { return m_MeshCompression; }
    // 0 stores the raw geometry; 1 to 3 the quantised block.
    void SetMeshCompression(UInt8 level) { m_MeshCompression = level; }
    SInt32 GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(SInt32 flags) { m_MeshUsageFlags = flags; }
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }
    SInt32 GetOwnerInstanceID() const { return m_OwnerInstanceID; }
    bool IsUsedByDevice() const { return m_InUse; }

    // ---- users and messages
    ListHead<Object>& GetObjectUsers() { return m_Users; }
    void NotifyObjectUsers(const MessageIdentifier& message);

    // ---- change marks
    void SetChannelsDirty(UInt32 changedChannels, bool indicesChanged);
    void ReleaseDeviceUse() { m_InUse = false; }
    void MarkUsedByDevice() { m_InUse = true; }
    void ClearSkinCache();

    // ---- bounds
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateSubmeshBounds(int index);
    void RecalculateSubmeshVertexRange(int index);

    // The mesh the owner may change without changing a shared asset: current when the owner made it, else a
    // copy of current named "<name> Instance", else a new mesh named after the owner.
    static Mesh* GetInstanceForOwner(Mesh* current, Object& owner);

    // ---- editing; errors are logged and leave the mesh unchanged
    void SetVertices(const Vector3f* positions, UInt32 count);
    void SetNormals(const Vector3f* normals, UInt32 count);
    void SetTangents(const Vector4f* tangents, UInt32 count);
    void SetUv(int set, const Vector2f* uvs, UInt32 count);
    void SetColors(const ColorRGBAf* colors, UInt32 count);
    void GetColors(ColorRGBAf* out) const;
    void GetVertices(Vector3f* out) const;
    void GetUv(int set, Vector2f* out) const;
    bool SetIndices(const void* indices, UInt32 count, UInt32 subMesh, int options);
    bool SetTriangles(const UInt32* indices, UInt32 count, UInt32 subMesh, bool strip);
    bool SetTriangles16(const UInt16* indices, UInt32 count, UInt32 subMesh, bool strip);
    // For generated geometry that knows what its triangles use: every index lies in [firstVertex, firstVertex +
    // vertexCount), which must fit the vertices, and bounds holds the positions they use. Nothing is scanned.
    bool SetTriangles16WithRange(const UInt16* indices, UInt32 count, UInt32 subMesh, UInt32 firstVertex,
                                 UInt32 vertexCount, const AABB& bounds);
    void SetSubMeshCount(UInt32 count);
    // All sub-meshes' triangles, strips turned into lists.
    void GetTriangles(std::vector<UInt32>& out) const;
    // One sub-mesh's; false with an error and out empty past the last.
    bool GetTriangles(std::vector<UInt32>& out, UInt32 subMesh) const;
    bool GetTriangleStrip(std::vector<UInt32>& out, UInt32 subMesh) const;
    bool GetTriangle(UInt32 triangle, UInt32* outIndices) const;
    bool SetBoneWeights(const BoneInfluence* influences, UInt32 count);
    void SetBindposes(const Matrix4x4f* matrices, UInt32 count);
    void Clear();
    void RecalculateNormals();
    void Optimize();
    // Vertex count and channel set; answers the channels added. No mark, no message.
    UInt32 ResizeVertices(UInt32 count, UInt32 channelMask, const StreamInfo* streamTemplate = nullptr);
    UInt32 AddMissingChannels(UInt32 channelMask);
    void InitVertexChannels(UInt32 first, UInt32 count, UInt32 channelMask);
    // This mesh becomes the source's geometry moved by matrix (tangents and bind poses left out).
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // ---- drawing
    // Adds the white colour and the UV2 a request needs and drops tangents, which the device is never sent.
    void PrepareChannelsForDrawing(UInt32 requestedChannels);
    // False, with nothing to draw, when the mesh has no positions.
    bool GetVertexBufferData(VertexBufferData& out, UInt32 requestedChannels, UInt32& outMissing);
    void GetIndexBufferData(IndexBufferData& out) const;
    // The mesh's own buffer brought up to date for the request; null without indices or positions.
    VBO* GetSharedVBO(UInt32 requestedChannels, UInt32& outMissing);
    bool UploadToVBO(UInt32 requestedChannels, UInt32& outMissing, VBO& target);

    // ---- skin
    // The skin with 1 (SInt32 bone indices), 2 (BoneInfluence2) or 4 (BoneInfluence) bones a vertex.
    const void* GetBoneInfluences(int bonesPerVertex);
    SInt32 GetMaxBoneIndex();
    // The smallest bone index of the skin, 0 when none is negative.
    SInt32 GetMinBoneIndex();
    const BoundsContainer& GetBoneBounds();

private:
    friend struct CompressedMesh;

    // After reading: sub-mesh ranges inside the index buffer, indices below the vertex count, a skin that is
    // empty or one per vertex; otherwise the mesh is emptied with an error.
    void ValidateAfterRead();
    void MakeEmpty();
    void ResizeSubMeshIndices(UInt32 subMesh, UInt32 count);
    bool CheckChannelCount(UInt32 count, const char* name) const;
    void SetChannelData(int channel, const void* data, UInt32 count);
    void ReleaseVBO();

    VertexData m_VertexData;
    UInt8 m_MeshCompression = 0;
    SInt32 m_MeshUsageFlags = 0;
    IndexContainer m_IndexBuffer;
    SubMeshContainer m_SubMeshes;
    MatrixContainer m_BindPose;
    BoundsContainer m_CachedBonesBounds;
    BoneInfluenceContainer m_Skin;
    std::vector<BoneInfluence2, STLAllocator<BoneInfluence2, kMemGeometry>> m_CachedSkin2;
    std::vector<SInt32, STLAllocator<SInt32, kMemGeometry>> m_CachedSkin1;
    SInt32 m_MaxBoneIndex = -1;
    // 1 until computed; forgotten whenever the skin changes.
    SInt32 m_MinBoneIndex = 1;
    AABB m_LocalAABB = AABB::zero;
    CollisionMeshData m_CollisionMesh;
    ListHead<Object> m_Users;
    bool m_InUse = false;
    SInt32 m_OwnerInstanceID = 0;
    VBO* m_VBO = nullptr;
    UInt32 m_ChannelsInVBO = 0;
    UInt32 m_MissingChannelsInVBO = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
};
