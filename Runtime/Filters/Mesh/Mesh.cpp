/*
 * Implements Mesh: a list of sub-meshes, each a byte range of one shared 16-bit index buffer laid
 * out in sub-mesh order; vertex channels in one VertexData; an optional skin of one influence per
 * vertex with bind poses; caches derived from them (bone bounds, two- and one-bone skins, min and
 * max bone index); and a device VBO. Edits run in a fixed order: check the input,
 * ReleaseDeviceUse, change the data, recompute derived sub-mesh values, then SetChannelsDirty,
 * which marks what the VBO must re-upload, dirties collision and bone bounds when positions or
 * indices change, and notifies users. GetSharedVBO uploads lazily from those marks. Transfer reads
 * raw or compressed geometry, and ValidateAfterRead empties any mesh whose indices, sub-meshes or
 * skin disagree.
 */
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinMesh.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(Mesh)
IMPLEMENT_OBJECT_SERIALIZE(Mesh)

// An error entry naming the mesh's object.
#define MeshError(message) VEZUD_LOG_AT(message, LogMode::kError, GetInstanceID())

namespace
{
constexpr UInt32 kPositionMask = 1u << kShaderChannelVertex;
constexpr UInt32 kNormalMask = 1u << kShaderChannelNormal;
constexpr UInt32 kColorMask = 1u << kShaderChannelColor;
constexpr UInt32 kUVMask = 1u << kShaderChannelTexCoord0;
constexpr UInt32 kUV2Mask = 1u << kShaderChannelTexCoord1;
constexpr UInt32 kTangentMask = 1u << kShaderChannelTangent;

// Clamps to [0, 1] and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and -3 gives 0.
UInt8 ColorByte(float value)
{
    return UInt8(std::clamp(value, 0.0F, 1.0F) * 255.0F + 0.5F);
}
} // namespace

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    // A new mesh starts with one empty sub-mesh, the same state MakeEmpty and Clear return to.
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    // Users hear of the deletion while the user list is still intact; the list is cleared only
    // after the VBO is gone.
    ReleaseDeviceUse();
    NotifyObjectUsers(kDidDeleteMesh);
    ReleaseVBO();
    m_Users.Clear();
}

void Mesh::ReleaseVBO()
{
    if (m_VBO == nullptr)
        return;
    if (GfxDevice* device = GfxDeviceInstance())
        device->DeleteVBO(m_VBO);
    else
    {
        // The device went first (tests, shut-down): only the buffer object itself is left to free.
        m_VBO->RemoveFromList();
        VezudDelete(m_VBO, kMemVertexData);
    }
    m_VBO = nullptr;
}

// ---- serialization ------------------------------------------------------------------------------

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    // Field order and names make up the stored layout, so every branch below visits the same four
    // raw fields in the same order, even when their contents are thrown away.
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    transfer.Align();
    const bool compressed = m_MeshCompression != 0;
    if constexpr (TransferFunction::IsReading())
    {
        if (!compressed)
        {
            transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
            transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
            transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
            transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
        }
        else
        {
            // A compressed mesh's raw fields are read into locals and discarded, and its geometry
            // comes from the compressed block below; bind poses are read into the mesh in every
            // case.
            IndexContainer indices;
            BoneInfluenceContainer skin;
            VertexData vertices;
            transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
            transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
            transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
            transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
        }
    }
    else if (compressed)
    {
        // A compressed mesh keeps its geometry only in the compressed block.
        IndexContainer indices;
        BoneInfluenceContainer skin;
        VertexData vertices;
        transfer.Transfer(indices, "m_IndexBuffer", kHideInEditorMask);
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(vertices, "m_VertexData", kHideInEditorMask);
    }
    else
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
        transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
    }
    transfer.Align();
    // Default-constructed, so an uncompressed mesh writes an empty block, and when reading, an
    // uncompressed mesh ignores the block it reads.
    CompressedMesh compressedMesh;
    // Compress receives the stored level; levels outside 1 to 3 pack with zero bit widths.
    if constexpr (TransferFunction::IsWriting())
        if (compressed)
            compressedMesh.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressedMesh, "m_CompressedMesh", kHideInEditorMask);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        std::string error;
        // A refused block leaves the mesh as it was before Decompress, and it is then emptied.
        if (compressed && !compressedMesh.Decompress(*this, error))
        {
            MeshError(Format("Mesh '%s' has a broken compressed block (%s); it reads as empty.", GetName().c_str(),
                             error.c_str()));
            MakeEmpty();
        }
        // 1 is GetMinBoneIndex's not-yet-counted mark; ValidateAfterRead runs on every read,
        // decompressed, raw, or emptied after a refused block.
        m_MinBoneIndex = 1;
        ValidateAfterRead();
    }
}

void Mesh::MakeEmpty()
{
    // Bind poses, bounds and usage flags are kept; the dirty marks make the next GetSharedVBO
    // re-upload both buffers. Users are not notified.
    m_SubMeshes.assign(1, SubMesh());
    m_IndexBuffer.clear();
    m_Skin.clear();
    VertexData empty;
    m_VertexData.Swap(empty);
    ClearSkinCache();
    m_VerticesDirty = m_IndicesDirty = true;
}

void Mesh::ValidateAfterRead()
{
    const UInt32 vertexCount = GetVertexCount();
    const char* problem = nullptr;
    // The skin must be absent or hold exactly one influence per vertex.
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
        problem = "its skin does not hold one influence per vertex";
    for (size_t s = 0; s < m_SubMeshes.size() && problem == nullptr; ++s)
    {
        const SubMesh& sub = m_SubMeshes[s];
        // Each range must start on an even byte and end inside the buffer; the 64-bit sums keep a
        // huge indexCount from wrapping. E.g. firstByte 6 with 3 indices needs at least 12 bytes.
        if ((sub.firstByte & 1) != 0 || UInt64(sub.firstByte) + 2 * UInt64(sub.indexCount) > m_IndexBuffer.size())
        {
            problem = "a sub-mesh reaches outside the index buffer";
            break;
        }
        // Editing moves the later sub-meshes by the change in size, so they must follow one another.
        if (s != 0 &&
            UInt64(sub.firstByte) != UInt64(m_SubMeshes[s - 1].firstByte) + 2 * UInt64(m_SubMeshes[s - 1].indexCount))
        {
            problem = "the sub-meshes do not follow one another in the index buffer";
            break;
        }
        // Indices are read with memcpy, with no alignment assumption; any index not below the
        // vertex count fails, so a mesh without vertices fails on any index, and the outer loop's
        // condition ends the scan once a problem is set.
        const UInt16* indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + sub.firstByte);
        for (UInt32 i = 0; i < sub.indexCount; ++i)
        {
            UInt16 index;
            std::memcpy(&index, indices + i, sizeof(index));
            if (index >= vertexCount)
            {
                problem = "an index is not below the vertex count";
                break;
            }
        }
    }
    if (problem != nullptr)
    {
        MeshError(Format("Mesh '%s' is invalid: %s; it is left empty.", GetName().c_str(), problem));
        MakeEmpty();
        return;
    }
    // The counts that follow from the indices are taken from them, not from the data.
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        SubMesh& sub = m_SubMeshes[s];
        // Strip flags are normalised to 2 or 0, the value SetIndices writes; triangle counts and
        // vertex ranges are recomputed from the indices, while local bounds stay as read.
        sub.isTriStrip = sub.isTriStrip != 0 ? 2 : 0;
        sub.triangleCount =
            sub.isTriStrip ? CountTrianglesInStrip(GetSubMeshIndices(int(s)), sub.indexCount) : sub.indexCount / 3;
        RecalculateSubmeshVertexRange(int(s));
    }
}

void Mesh::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The VBO is made here when a device exists; GetSharedVBO otherwise makes one on first use.
    if (m_VBO == nullptr)
        if (GfxDevice* device = GfxDeviceInstance())
            m_VBO = device->CreateVBO();
    ClearSkinCache();
    UInt32 missing = 0;
    // Fills the shared buffer up front with every present channel except tangents; the missing
    // mask isn't needed here.
    GetSharedVBO(GetAvailableChannels() & ~kTangentMask, missing);
    m_CollisionMesh.AwakeFromLoad(mode);
}

void Mesh::OnAfterLoadThreaded()
{
    m_CollisionMesh.PreCook(*this);
}

// ---- queries and marks --------------------------------------------------------------------------

const UInt16* Mesh::GetSubMeshIndices(int index) const
{
    // No bounds check on index; the pointer is into m_IndexBuffer and goes stale whenever that
    // buffer is resized.
    return reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + m_SubMeshes[size_t(index)].firstByte);
}

UInt32 Mesh::GetTotalTriangleCount() const
{
    UInt32 total = 0;
    for (const SubMesh& sub : m_SubMeshes)
        total += sub.triangleCount;
    return total;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    ListElement& root = m_Users.Root();
    // The user list is circular with Root as its sentinel; the walk ends on returning to it or on
    // a null link.
    ListElement* node = root.GetNext();
    while (node != nullptr && node != &root)
    {
        // A user may unlink itself while it handles the message.
        ListElement* next = node->GetNext();
        if (Object* user = static_cast<ListNode<Object>*>(node)->GetData())
        {
            MessagePayload payload;
            SendMessageToObject(*user, message, payload);
        }
        node = next;
    }
}

void Mesh::SetChannelsDirty(UInt32 changedChannels, bool indicesChanged)
{
    // Any channel change makes the vertex upload stale; an index change marks the index upload.
    if (changedChannels != 0)
        m_VerticesDirty = true;
    if (indicesChanged)
        m_IndicesDirty = true;
    // Only positions and indices feed collision and bone bounds, so other channels leave those
    // alone.
    if ((changedChannels & kPositionMask) != 0 || indicesChanged)
    {
        m_CollisionMesh.SetDirty();
        m_CachedBonesBounds.clear();
    }
    // Users are notified on every call, even with nothing marked; SetBoneWeights calls it with no
    // channels and no indices for just that notification.
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::ClearSkinCache()
{
    m_CachedBonesBounds.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    // -1 and 1 are the not-yet-counted marks of GetMaxBoneIndex and GetMinBoneIndex; neither can
    // be a computed result, because the max is counted up from 0 and the min down from 0.
    m_MaxBoneIndex = -1;
    m_MinBoneIndex = 1;
}

// ---- bounds -------------------------------------------------------------------------------------

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyObjectUsers(kDidModifyMeshBounds);
}

void Mesh::RecalculateBounds()
{
    MinMaxBounds bounds = EmptyMinMaxBounds();
    StrideIterator<Vector3f> p = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    // Without a position channel every box is zero; sub-mesh boxes read positions through their
    // indices, which must be below the vertex count.
    const UInt32 count = p.IsNull() ? 0 : GetVertexCount();
    for (UInt32 i = 0; i < count; ++i)
        EncapsulatePoint(bounds, p[i]);
    m_LocalAABB = count != 0 ? bounds.ToAABB() : AABB::zero;
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        SubMesh& sub = m_SubMeshes[size_t(s)];
        MinMaxBounds subBounds = EmptyMinMaxBounds();
        const UInt16* indices = GetSubMeshIndices(s);
        for (UInt32 i = 0; i < sub.indexCount && count != 0; ++i)
            EncapsulatePoint(subBounds, p[indices[i]]);
        sub.localAABB = sub.indexCount != 0 && count != 0 ? subBounds.ToAABB() : AABB::zero;
    }
    NotifyObjectUsers(kDidModifyMeshBounds);
}

void Mesh::RecalculateSubmeshBounds(int index)
{
    SubMesh& sub = m_SubMeshes[size_t(index)];
    StrideIterator<Vector3f> p = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    MinMaxBounds bounds = EmptyMinMaxBounds();
    const UInt16* indices = GetSubMeshIndices(index);
    for (UInt32 i = 0; i < sub.indexCount && !p.IsNull(); ++i)
        EncapsulatePoint(bounds, p[indices[i]]);
    sub.localAABB = sub.indexCount != 0 && !p.IsNull() ? bounds.ToAABB() : AABB::zero;
    NotifyObjectUsers(kDidModifyMeshBounds);
}

void Mesh::RecalculateSubmeshVertexRange(int index)
{
    SubMesh& sub = m_SubMeshes[size_t(index)];
    // Empty sub-meshes get a vertex range of 0, 0.
    if (sub.indexCount == 0)
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
        return;
    }
    const UInt16* indices = GetSubMeshIndices(index);
    UInt16 low = 0xFFFF, high = 0;
    for (UInt32 i = 0; i < sub.indexCount; ++i)
    {
        low = std::min(low, indices[i]);
        high = std::max(high, indices[i]);
    }
    // E.g. indices 4, 2, 7 give firstVertex 2 and vertexCount 7 - 2 + 1 = 6.
    sub.firstVertex = low;
    sub.vertexCount = UInt32(high) - low + 1;
}

// ---- instancing ---------------------------------------------------------------------------------

Mesh* Mesh::GetInstanceForOwner(Mesh* current, Object& owner)
{
    // An owner reuses a mesh it already owns; otherwise it gets a new one, either a copy of
    // current named with " Instance" appended or a default mesh named after the owner. When no
    // mesh can be produced, current is returned as it is.
    if (current != nullptr && current->m_OwnerInstanceID == owner.GetInstanceID())
        return current;
    Mesh* mesh = ProduceObject<Mesh>();
    if (mesh == nullptr)
        return current;
    if (current != nullptr)
    {
        CopySerializedData(*current, *mesh);
        mesh->SetName((current->GetName() + " Instance").c_str());
    }
    else
    {
        mesh->ResetToDefaults();
        mesh->SetName(owner.GetName().c_str());
        mesh->OnAfterLoad(kInstantiateOrCreateFromCode);
    }
    mesh->m_OwnerInstanceID = owner.GetInstanceID();
    return mesh;
}

// ---- vertex channels ----------------------------------------------------------------------------

UInt32 Mesh::ResizeVertices(UInt32 count, UInt32 channelMask, const StreamInfo* streamTemplate)
{
    const UInt32 old = GetAvailableChannels();
    // Nothing happens and 0 is returned when count and channels already match; otherwise the
    // return is only the newly added channels, so removed ones don't show in it. No dirty mark or
    // notification happens here.
    if (channelMask == old && count == GetVertexCount())
        return 0;
    ReleaseDeviceUse();
    m_VertexData.Resize(count, channelMask, streamTemplate);
    // An existing skin follows the new vertex count, new vertices getting a default influence, and
    // the min bone index is marked for a recount.
    if (!m_Skin.empty())
    {
        m_Skin.resize(GetVertexCount(), BoneInfluence());
        m_MinBoneIndex = 1;
    }
    return channelMask & ~old;
}

UInt32 Mesh::AddMissingChannels(UInt32 channelMask)
{
    const UInt32 old = GetAvailableChannels();
    // Only adds: added holds the requested bits not yet present, and with none the vertex data is
    // left alone.
    const UInt32 added = channelMask & ~old;
    if (added == 0)
        return 0;
    ReleaseDeviceUse();
    m_VertexData.Resize(GetVertexCount(), old | added, nullptr);
    NotifyObjectUsers(kDidModifyMesh);
    return added;
}

void Mesh::InitVertexChannels(UInt32 first, UInt32 count, UInt32 channelMask)
{
    const VertexData& data = m_VertexData;
    // The range is clipped to the vertex count. Defaults: zero positions, normals, UVs and
    // tangents, white colours, and UV2 copied from UV0 when UV0 exists.
    const UInt32 end = std::min(first + count, GetVertexCount());
    if ((channelMask & kPositionMask) && data.HasChannel(kShaderChannelVertex))
        for (UInt32 i = first; i < end; ++i)
            data.GetChannelBegin<Vector3f>(kShaderChannelVertex)[i] = Vector3f(0, 0, 0);
    if ((channelMask & kNormalMask) && data.HasChannel(kShaderChannelNormal))
        for (UInt32 i = first; i < end; ++i)
            data.GetChannelBegin<Vector3f>(kShaderChannelNormal)[i] = Vector3f(0, 0, 0);
    if ((channelMask & kColorMask) && data.HasChannel(kShaderChannelColor))
        for (UInt32 i = first; i < end; ++i)
            data.GetChannelBegin<ColorRGBA>(kShaderChannelColor)[i] = ColorRGBA(255, 255, 255, 255);
    if ((channelMask & kUVMask) && data.HasChannel(kShaderChannelTexCoord0))
        for (UInt32 i = first; i < end; ++i)
            data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord0)[i] = Vector2f(0, 0);
    if ((channelMask & kTangentMask) && data.HasChannel(kShaderChannelTangent))
        for (UInt32 i = first; i < end; ++i)
            data.GetChannelBegin<Vector4f>(kShaderChannelTangent)[i] = Vector4f(0, 0, 0, 0);
    if ((channelMask & kUV2Mask) && data.HasChannel(kShaderChannelTexCoord1))
    {
        const bool hasUV = data.HasChannel(kShaderChannelTexCoord0);
        for (UInt32 i = first; i < end; ++i)
            data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord1)[i] =
                hasUV ? data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord0)[i] : Vector2f(0, 0);
    }
}

void Mesh::SetVertices(const Vector3f* positions, UInt32 count)
{
    ReleaseDeviceUse();
    const UInt32 oldCount = GetVertexCount();
    const UInt32 oldMask = GetAvailableChannels();
    // A count change resizes with the position channel added; when a mesh that had vertices grows,
    // the other channels of the new vertices get InitVertexChannels' defaults, while growth from
    // zero vertices skips that step.
    if (count != oldCount)
    {
        ResizeVertices(count, oldMask | kPositionMask, nullptr);
        if (oldCount > 0 && oldCount < count && (oldMask & ~kPositionMask) != 0)
            InitVertexChannels(oldCount, count - oldCount, oldMask & ~kPositionMask);
    }
    StrideIterator<Vector3f> p = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    // Copies at most the vertex count actually laid out; a null array only changes the size.
    if (positions != nullptr && !p.IsNull())
        for (UInt32 i = 0; i < std::min(count, GetVertexCount()); ++i)
            p[i] = positions[i];
    SetChannelsDirty(kPositionMask, false);
    // Bounds are recomputed here only when the vertex count changed.
    if (count != oldCount)
        RecalculateBounds();
}

bool Mesh::CheckChannelCount(UInt32 count, const char* name) const
{
    // Every per-vertex array must match the current vertex count exactly; a mismatch logs an error
    // with the array's name.
    if (count == GetVertexCount())
        return true;
    MeshError(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                     "Mesh.vertices array.",
                     name));
    return false;
}

void Mesh::SetChannelData(int channel, const void* data, UInt32 count)
{
    const UInt32 bit = 1u << channel;
    ReleaseDeviceUse();
    if (data == nullptr || count == 0)
    {
        AddMissingChannels(GetAvailableChannels() & ~bit);
        SetChannelsDirty(bit, false);
        return;
    }
    // Names used in the count error, looked up by channel number.
    static const char* const kNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv", "uv2", "tangents"};
    if (!CheckChannelCount(count, kNames[channel]))
        return;
    if (!m_VertexData.HasChannel(channel))
        AddMissingChannels(GetAvailableChannels() | bit);
    if (!m_VertexData.HasChannel(channel))
        return; // the vertices could not be laid out
    const ChannelInfo& info = m_VertexData.GetChannel(channel);
    const size_t size = size_t(GetChannelByteSize(channel));
    UInt8* out = m_VertexData.GetDataPointer() + info.offset;
    const UInt8* in = static_cast<const UInt8*>(data);
    // Colours arrive as floats and are stored as bytes through ColorByte; every other channel is
    // copied raw, from a packed source of size-byte items into the strided vertex data.
    if (channel == kShaderChannelColor)
    {
        const ColorRGBAf* colors = static_cast<const ColorRGBAf*>(data);
        for (UInt32 i = 0; i < count; ++i)
        {
            const ColorRGBA c(ColorByte(colors[i].r), ColorByte(colors[i].g), ColorByte(colors[i].b),
                              ColorByte(colors[i].a));
            std::memcpy(out + size_t(i) * info.stride, &c, size);
        }
    }
    else
        for (UInt32 i = 0; i < count; ++i)
            std::memcpy(out + size_t(i) * info.stride, in + i * size, size);
    SetChannelsDirty(bit, false);
}

void Mesh::SetNormals(const Vector3f* normals, UInt32 count)
{
    SetChannelData(kShaderChannelNormal, normals, count);
}

void Mesh::SetTangents(const Vector4f* tangents, UInt32 count)
{
    SetChannelData(kShaderChannelTangent, tangents, count);
}

void Mesh::SetUv(int set, const Vector2f* uvs, UInt32 count)
{
    // Set 0 writes UV0; any other set writes UV1, as in GetUv.
    SetChannelData(set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, uvs, count);
}

void Mesh::SetColors(const ColorRGBAf* colors, UInt32 count)
{
    SetChannelData(kShaderChannelColor, colors, count);
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    StrideIterator<ColorRGBA> c = m_VertexData.GetChannelBegin<ColorRGBA>(kShaderChannelColor);
    if (c.IsNull())
        return;
    // Bytes back to floats in [0, 1]; without a colour channel out is left untouched.
    for (UInt32 i = 0; i < GetVertexCount(); ++i)
        out[i] = ColorRGBAf(c[i].r / 255.0F, c[i].g / 255.0F, c[i].b / 255.0F, c[i].a / 255.0F);
}

void Mesh::GetVertices(Vector3f* out) const
{
    StrideIterator<Vector3f> p = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    for (UInt32 i = 0; i < GetVertexCount() && !p.IsNull(); ++i)
        out[i] = p[i];
}

void Mesh::GetUv(int set, Vector2f* out) const
{
    StrideIterator<Vector2f> uv =
        m_VertexData.GetChannelBegin<Vector2f>(set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1);
    for (UInt32 i = 0; i < GetVertexCount() && !uv.IsNull(); ++i)
        out[i] = uv[i];
}

// ---- indices and sub-meshes ---------------------------------------------------------------------

void Mesh::ResizeSubMeshIndices(UInt32 subMesh, UInt32 count)
{
    // begin and oldBytes are clipped to the buffer, so a range that overruns it is treated as
    // shorter. Growth inserts zeros after the old bytes, and shrinking erases from the range's
    // start; SetIndices overwrites the whole range afterwards.
    SubMesh& sub = m_SubMeshes[subMesh];
    const size_t begin = std::min<size_t>(sub.firstByte, m_IndexBuffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(sub.indexCount) * 2, m_IndexBuffer.size() - begin);
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldBytes)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + std::ptrdiff_t(begin + oldBytes), newBytes - oldBytes, 0);
    else
        m_IndexBuffer.erase(m_IndexBuffer.begin() + std::ptrdiff_t(begin),
                            m_IndexBuffer.begin() + std::ptrdiff_t(begin + oldBytes - newBytes));
    sub.firstByte = UInt32(begin);
    sub.indexCount = count;
    // Later sub-meshes are repacked back to back: with sub-meshes at bytes 0 and 6 of 3 indices
    // each, resizing the first to 6 indices puts the second at 0 + 2·6 = 12.
    for (size_t j = subMesh + 1; j < m_SubMeshes.size(); ++j)
        m_SubMeshes[j].firstByte = m_SubMeshes[j - 1].firstByte + 2 * m_SubMeshes[j - 1].indexCount;
}

bool Mesh::SetIndices(const void* indices, UInt32 count, UInt32 subMesh, int options)
{
    const bool strip = (options & kMeshIndicesStrip) != 0;
    const bool shorts = (options & kMeshIndices16Bit) != 0;
    // Every check, each index against the vertex count included, runs before anything changes, so
    // a refused call leaves the mesh as it was; a null array with count 0 empties the sub-mesh.
    if (indices == nullptr && count != 0)
    {
        MeshError("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= m_SubMeshes.size())
    {
        MeshError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (!strip && count % 3 != 0)
    {
        MeshError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const UInt32 vertexCount = GetVertexCount();
    for (UInt32 i = 0; i < count; ++i)
    {
        const UInt32 index = shorts ? static_cast<const UInt16*>(indices)[i] : static_cast<const UInt32*>(indices)[i];
        if (index >= vertexCount)
        {
            MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
            return false;
        }
    }
    ReleaseDeviceUse();
    ResizeSubMeshIndices(subMesh, count);
    SubMesh& sub = m_SubMeshes[subMesh];
    // Strips are marked 2, the value ValidateAfterRead normalises to.
    sub.isTriStrip = strip ? 2 : 0;
    UInt16* out = reinterpret_cast<UInt16*>(m_IndexBuffer.data() + sub.firstByte);
    // The options pick 16- or 32-bit input; 32-bit values are narrowed to 16 bits on the way in.
    for (UInt32 i = 0; i < count; ++i)
        out[i] = shorts ? static_cast<const UInt16*>(indices)[i] : UInt16(static_cast<const UInt32*>(indices)[i]);
    // A list of n indices is n/3 triangles; strips are counted through CountTrianglesInStrip.
    sub.triangleCount = strip ? CountTrianglesInStrip(out, count) : count / 3;
    RecalculateSubmeshVertexRange(int(subMesh));
    RecalculateSubmeshBounds(int(subMesh));
    if (options & kMeshIndicesDirtyCollision)
        m_CollisionMesh.SetDirty();
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::SetTriangles(const UInt32* indices, UInt32 count, UInt32 subMesh, bool strip)
{
    return SetIndices(indices, count, subMesh, kMeshIndicesDirtyCollision | (strip ? kMeshIndicesStrip : 0));
}

bool Mesh::SetTriangles16(const UInt16* indices, UInt32 count, UInt32 subMesh, bool strip)
{
    return SetIndices(indices, count, subMesh,
                      kMeshIndices16Bit | kMeshIndicesDirtyCollision | (strip ? kMeshIndicesStrip : 0));
}

bool Mesh::SetTriangles16WithRange(const UInt16* indices, UInt32 count, UInt32 subMesh, UInt32 firstVertex,
                                   UInt32 vertexCount, const AABB& bounds)
{
    // All checks run before any change: count must be a multiple of 3, the vertex range must lie
    // within the vertices, and a non-empty list needs a non-empty range.
    if ((indices == nullptr && count != 0) || subMesh >= m_SubMeshes.size() || count % 3 != 0 ||
        UInt64(firstVertex) + vertexCount > GetVertexCount() || (count != 0 && vertexCount == 0))
    {
        MeshError("Failed setting triangles. The indices, their sub-mesh or their vertex range do not fit.");
        return false;
    }
    ReleaseDeviceUse();
    // The sub-mesh's bytes replaced by the new ones.
    SubMesh& sub = m_SubMeshes[subMesh];
    const size_t begin = std::min<size_t>(sub.firstByte, m_IndexBuffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(sub.indexCount) * 2, m_IndexBuffer.size() - begin);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(indices);
    const size_t newBytes = size_t(count) * 2;
    // Four ways to replace the bytes: erase for an empty list, overwrite in place for the same
    // size, resize at the end for the last sub-mesh, and otherwise erase then insert mid-buffer.
    if (newBytes == 0)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + std::ptrdiff_t(begin),
                            m_IndexBuffer.begin() + std::ptrdiff_t(begin + oldBytes));
    else if (oldBytes == newBytes)
        std::memcpy(m_IndexBuffer.data() + begin, bytes, newBytes);
    else if (begin + oldBytes == m_IndexBuffer.size())
    {
        // The last sub-mesh: the buffer grows or shrinks at its end, then takes the bytes in one copy.
        m_IndexBuffer.resize(begin + newBytes);
        std::memcpy(m_IndexBuffer.data() + begin, bytes, newBytes);
    }
    else
    {
        m_IndexBuffer.erase(m_IndexBuffer.begin() + std::ptrdiff_t(begin),
                            m_IndexBuffer.begin() + std::ptrdiff_t(begin + oldBytes));
        m_IndexBuffer.insert(m_IndexBuffer.begin() + std::ptrdiff_t(begin), bytes, bytes + newBytes);
    }
    sub.firstByte = UInt32(begin);
    sub.indexCount = count;
    for (size_t j = subMesh + 1; j < m_SubMeshes.size(); ++j)
        m_SubMeshes[j].firstByte = m_SubMeshes[j - 1].firstByte + 2 * m_SubMeshes[j - 1].indexCount;
    // Always a triangle list. The vertex range and bounds are stored as given, not scanned from
    // the indices, so users are sent the bounds notification here directly.
    sub.isTriStrip = 0;
    sub.triangleCount = count / 3;
    sub.firstVertex = count != 0 ? firstVertex : 0;
    sub.vertexCount = count != 0 ? vertexCount : 0;
    sub.localAABB = count != 0 ? bounds : AABB::zero;
    NotifyObjectUsers(kDidModifyMeshBounds);
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetSubMeshCount(UInt32 count)
{
    ReleaseDeviceUse();
    const size_t current = m_SubMeshes.size();
    // 0 removes every sub-mesh and all indices; fewer cuts the buffer where the first removed
    // sub-mesh starts; more appends empty sub-meshes starting at the buffer's end and recomputes
    // bounds.
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
    }
    else if (count > current)
    {
        SubMesh appended;
        appended.firstByte = UInt32(m_IndexBuffer.size());
        m_SubMeshes.resize(count, appended);
        RecalculateBounds();
    }
}

void Mesh::GetTriangles(std::vector<UInt32>& out) const
{
    out.clear();
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = m_SubMeshes[size_t(s)];
        const UInt16* indices = GetSubMeshIndices(s);
        // Strips are expanded into triangle lists, and every sub-mesh's triangles are appended in
        // sub-mesh order.
        if (sub.isTriStrip)
            AppendStripAsTriangles(indices, sub.indexCount, out);
        else
            out.insert(out.end(), indices, indices + sub.indexCount);
    }
}

bool Mesh::GetTriangles(std::vector<UInt32>& out, UInt32 subMesh) const
{
    out.clear();
    if (subMesh >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.");
        return false;
    }
    const SubMesh& sub = m_SubMeshes[subMesh];
    const UInt16* indices = GetSubMeshIndices(int(subMesh));
    if (sub.isTriStrip)
        AppendStripAsTriangles(indices, sub.indexCount, out);
    else
        out.assign(indices, indices + sub.indexCount);
    return true;
}

bool Mesh::GetTriangleStrip(std::vector<UInt32>& out, UInt32 subMesh) const
{
    out.clear();
    if (subMesh >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.");
        return false;
    }
    const SubMesh& sub = m_SubMeshes[subMesh];
    // A triangle-list sub-mesh gives an empty strip but still reports success.
    if (sub.isTriStrip)
    {
        const UInt16* indices = GetSubMeshIndices(int(subMesh));
        out.assign(indices, indices + sub.indexCount);
    }
    return true;
}

bool Mesh::GetTriangle(UInt32 triangle, UInt32* outIndices) const
{
    std::vector<UInt32> triangles;
    // Builds the whole triangle list on every call; triangle numbers run across all sub-meshes in
    // order.
    GetTriangles(triangles);
    if (triangle >= triangles.size() / 3)
        return false;
    std::copy(triangles.begin() + std::ptrdiff_t(3 * triangle), triangles.begin() + std::ptrdiff_t(3 * triangle + 3),
              outIndices);
    return true;
}

// ---- skin, clearing, normals, optimisation, copies ----------------------------------------------

bool Mesh::SetBoneWeights(const BoneInfluence* influences, UInt32 count)
{
    ReleaseDeviceUse();
    ClearSkinCache();
    // The skin caches are dropped first whatever the outcome; a count of 0 removes the skin.
    if (count == 0)
    {
        m_Skin.clear();
        return true;
    }
    if (count != GetVertexCount())
    {
        MeshError("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                  "Mesh.vertices array.");
        return false;
    }
    m_Skin.assign(influences, influences + count);
    // No channel changes, but the call still notifies users of the new skin.
    SetChannelsDirty(0, false);
    m_CachedBonesBounds.clear();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, UInt32 count)
{
    // Only the matrices change; nothing is marked dirty, and GetBoneBounds rebuilds its cache only
    // when the bind pose count differs from the cache's size.
    m_BindPose.assign(matrices, matrices + count);
}

void Mesh::Clear()
{
    ReleaseDeviceUse();
    const UInt32 oldMask = GetAvailableChannels();
    // Back to one empty sub-mesh, with bind poses kept; the old channel mask is passed so every
    // channel that existed is marked dirty.
    m_SubMeshes.assign(1, SubMesh());
    m_IndexBuffer.clear();
    if (GetVertexCount() != 0)
    {
        VertexData empty;
        m_VertexData.Swap(empty);
    }
    m_Skin.clear();
    ClearSkinCache();
    SetChannelsDirty(oldMask, true);
}

void Mesh::RecalculateNormals()
{
    if (GetVertexCount() != 0)
    {
        // Adds the normal channel if needed and computes normals from the triangle list with
        // strips expanded; with no vertices only the dirty mark and notification happen.
        AddMissingChannels(GetAvailableChannels() | kNormalMask | kPositionMask);
        std::vector<UInt32> triangles;
        GetTriangles(triangles);
        CalculateVertexNormals(m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex), triangles.data(),
                               GetVertexCount(), UInt32(triangles.size() / 3),
                               m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelNormal));
    }
    SetChannelsDirty(kNormalMask, false);
}

void Mesh::Optimize()
{
    ReleaseDeviceUse();
    RecalculateBounds();
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = m_SubMeshes[size_t(s)];
        // Strips and empty sub-meshes are left as they are; a list is replaced only when Stripify
        // returns 1, through SetIndices, which checks the strip and resizes the sub-mesh's range.
        if (sub.isTriStrip || sub.indexCount == 0)
            continue;
        std::vector<UInt32> triangles;
        GetTriangles(triangles, UInt32(s));
        std::vector<UInt32> strip;
        if (Stripify(triangles.data(), UInt32(triangles.size()), strip) == 1)
            SetIndices(strip.data(), UInt32(strip.size()), UInt32(s), kMeshIndicesStrip | kMeshIndicesDirtyCollision);
    }
    SetChannelsDirty(0, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Tangents are not copied. If the vertex layout can't match the source's count and channels,
    // nothing further is copied.
    const UInt32 mask = source.GetAvailableChannels() & ~kTangentMask;
    const UInt32 count = source.GetVertexCount();
    ResizeVertices(count, mask, source.m_VertexData.GetStreams());
    if (GetVertexCount() != count || GetAvailableChannels() != mask)
        return; // the vertices could not be laid out
    const VertexData& from = source.m_VertexData;
    if (mask & kPositionMask)
    {
        StrideIterator<Vector3f> in = from.GetChannelBegin<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> out = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex);
        for (UInt32 i = 0; i < count; ++i)
            out[i] = matrix.MultiplyPoint3(in[i]);
    }
    if (mask & kNormalMask)
    {
        // Normals go through the inverse transpose of the matrix's 3x3 part, which keeps them
        // perpendicular to surfaces under non-uniform scale, then are renormalised; lengths at or
        // under 0.00001 give a zero vector.
        Matrix3x3f normalMatrix(matrix);
        normalMatrix.InvertTranspose();
        StrideIterator<Vector3f> in = from.GetChannelBegin<Vector3f>(kShaderChannelNormal);
        StrideIterator<Vector3f> out = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelNormal);
        for (UInt32 i = 0; i < count; ++i)
        {
            const Vector3f n = normalMatrix.MultiplyVector3(in[i]);
            const float length = Magnitude(n);
            out[i] = length > 0.00001F ? n / length : Vector3f(0, 0, 0);
        }
    }
    // Colours and UVs are copied byte for byte, each side with its own stride.
    for (int channel : {int(kShaderChannelColor), int(kShaderChannelTexCoord0), int(kShaderChannelTexCoord1)})
    {
        if (!(mask & (1u << channel)))
            continue;
        const ChannelInfo& in = from.GetChannel(channel);
        const ChannelInfo& out = m_VertexData.GetChannel(channel);
        const size_t size = size_t(GetChannelByteSize(channel));
        for (UInt32 i = 0; i < count; ++i)
            std::memcpy(m_VertexData.GetDataPointer() + out.offset + size_t(i) * out.stride,
                        from.GetDataPointer() + in.offset + size_t(i) * in.stride, size);
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(mask, true);
    ClearSkinCache();
}

// ---- drawing ------------------------------------------------------------------------------------

void Mesh::PrepareChannelsForDrawing(UInt32 requestedChannels)
{
    // Requested colour and UV2 channels that are missing are added with InitVertexChannels'
    // defaults (white, UV2 from UV0); tangents are removed from the mesh whenever present, after
    // users are notified.
    UInt32 add = 0;
    if ((requestedChannels & kColorMask) && !m_VertexData.HasChannel(kShaderChannelColor))
        add |= kColorMask;
    if ((requestedChannels & kUV2Mask) && !m_VertexData.HasChannel(kShaderChannelTexCoord1))
        add |= kUV2Mask;
    if (m_VertexData.HasChannel(kShaderChannelTangent))
    {
        NotifyObjectUsers(kDidModifyMesh);
        m_VertexData.Resize(GetVertexCount(), GetAvailableChannels() & ~kTangentMask, nullptr);
    }
    if (add != 0)
    {
        AddMissingChannels(GetAvailableChannels() | add);
        InitVertexChannels(0, GetVertexCount(), add);
    }
}

bool Mesh::GetVertexBufferData(VertexBufferData& out, UInt32 requestedChannels, UInt32& outMissing)
{
    PrepareChannelsForDrawing(requestedChannels);
    out = VertexBufferData();
    outMissing = 0;
    if (!m_VertexData.HasChannel(kShaderChannelVertex))
        return false;
    out.stride = int(m_VertexData.GetVertexSize());
    out.vertexCount = int(GetVertexCount());
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const UInt32 bit = 1u << c;
        if (!(requestedChannels & bit))
            continue;
        // Channel pointers point into the interleaved vertex data at each channel's offset, all
        // sharing one stride; tangents and absent channels are reported missing instead.
        if (c != kShaderChannelTangent && m_VertexData.HasChannel(c))
            out.channel[c] = m_VertexData.GetDataPointer() + m_VertexData.GetChannel(c).offset;
        else
            outMissing |= bit;
    }
    return true;
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out = IndexBufferData();
    out.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    // count is in 16-bit indices, half the byte size.
    out.count = int(m_IndexBuffer.size() / 2);
}

VBO* Mesh::GetSharedVBO(UInt32 requestedChannels, UInt32& outMissing)
{
    // Until a buffer is returned, every requested channel counts as missing.
    outMissing = requestedChannels;
    if (m_IndexBuffer.empty() || !m_VertexData.HasChannel(kShaderChannelVertex))
        return nullptr; // nothing to draw
    if (m_VBO == nullptr)
    {
        GfxDevice* device = GfxDeviceInstance();
        if (device == nullptr)
            return nullptr;
        m_VBO = device->CreateVBO();
    }
    // Channels once uploaded stay in the buffer: wanted is the union of this request and
    // everything uploaded before, so the buffer's channel set only grows.
    const UInt32 wanted = requestedChannels | m_ChannelsInVBO;
    const bool lost = m_VBO->IsVertexBufferLost();
    // Fast path: nothing marked dirty, no new channel and the buffer not lost.
    if (!m_VerticesDirty && !m_IndicesDirty && wanted == m_ChannelsInVBO && !lost)
    {
        outMissing = m_MissingChannelsInVBO & requestedChannels;
        return m_VBO;
    }
    VertexBufferData vertices;
    UInt32 missing = 0;
    // The return value isn't needed, since positions were checked on entry.
    GetVertexBufferData(vertices, wanted, missing);
    // A lost buffer is filled again from the mesh.
    if (m_VerticesDirty || wanted != m_ChannelsInVBO || lost)
        m_VBO->UpdateVertexData(vertices);
    if (m_IndicesDirty || lost)
    {
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_ChannelsInVBO = wanted;
    // The missing mask is kept for every channel in the buffer and reported only for those
    // requested; e.g. a request for positions and normals on a mesh without normals reports the
    // normal bit.
    m_MissingChannelsInVBO = missing;
    outMissing = missing & requestedChannels;
    return m_VBO;
}

// Fills the given buffer unconditionally; the shared buffer's dirty marks and channel record are
// left as they are.
bool Mesh::UploadToVBO(UInt32 requestedChannels, UInt32& outMissing, VBO& target)
{
    outMissing = requestedChannels;
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    if (!GetVertexBufferData(vertices, requestedChannels, outMissing))
        return false;
    target.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    target.UpdateIndexData(indices);
    return true;
}

// ---- skin data ----------------------------------------------------------------------------------

const void* Mesh::GetBoneInfluences(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    // 4 gives the skin itself; 2 and 1 give caches built on first request and kept until
    // ClearSkinCache; any other count gives null.
    case 4:
        return m_Skin.data();
    case 2:
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                const float sum = in.weight[0] + in.weight[1];
                // Two weights adding up to 0 give the first bone everything, not infinities.
                const float scale = sum != 0.0F ? 1.0F / sum : 0.0F;
                BoneInfluence2& out = m_CachedSkin2[i];
                // E.g. weights 0.6 and 0.2 sum to 0.8 and become 0.75 and 0.25; the third and
                // fourth weights are dropped.
                out.weight[0] = sum != 0.0F ? in.weight[0] * scale : 1.0F;
                out.weight[1] = sum != 0.0F ? in.weight[1] * scale : 0.0F;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    case 1:
        if (m_CachedSkin1.empty())
        {
            // One bone per vertex: the first slot's index, whatever its weight.
            m_CachedSkin1.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.data();
    default:
        return nullptr;
    }
}

SInt32 Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex == -1)
    {
        // Counted up from 0, so an empty skin or all-negative indices give 0.
        m_MaxBoneIndex = 0;
        for (const BoneInfluence& influence : m_Skin)
            for (SInt32 index : influence.boneIndex)
                m_MaxBoneIndex = std::max(m_MaxBoneIndex, index);
    }
    return m_MaxBoneIndex;
}

SInt32 Mesh::GetMinBoneIndex()
{
    if (m_MinBoneIndex == 1)
    {
        // Counted down from 0, so the result is 0 unless some index is negative.
        m_MinBoneIndex = 0;
        for (const BoneInfluence& influence : m_Skin)
            for (SInt32 index : influence.boneIndex)
                m_MinBoneIndex = std::min(m_MinBoneIndex, index);
    }
    return m_MinBoneIndex;
}

const Mesh::BoundsContainer& Mesh::GetBoneBounds()
{
    // Cached while its size matches the bind pose count; SetChannelsDirty, ClearSkinCache and
    // SetBoneWeights clear it, forcing a rebuild.
    if (m_CachedBonesBounds.size() == m_BindPose.size())
        return m_CachedBonesBounds;
    m_CachedBonesBounds.assign(m_BindPose.size(), EmptyMinMaxBounds());
    StrideIterator<Vector3f> p = m_VertexData.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    // Only vertices that have both a position and an influence are visited; each adds its position
    // in bind-pose space to the box of every bone it weights above 0, and a bone no vertex weights
    // keeps an empty box.
    const size_t count = p.IsNull() ? 0 : std::min<size_t>(GetVertexCount(), m_Skin.size());
    const SInt32 bones = SInt32(m_BindPose.size());
    for (size_t i = 0; i < count; ++i)
        for (int slot = 0; slot < 4; ++slot)
        {
            const SInt32 bone = m_Skin[i].boneIndex[slot];
            // An influence naming no bind pose has no box to go to.
            if (m_Skin[i].weight[slot] > 0.0F && bone >= 0 && bone < bones)
                EncapsulatePoint(m_CachedBonesBounds[size_t(bone)], m_BindPose[size_t(bone)].MultiplyPoint3(p[i]));
        }
    return m_CachedBonesBounds;
}
