/*
 * Converts a Mesh's geometry to and from a CompressedMesh of packed bit streams. Compress resets
 * the block, then packs positions, 16-bit indices, one or two UV sets, normals and tangents (x and
 * y quantised plus sign bits), 32-bit colours and a skin coded in 31sts. Decompress checks every
 * stream count against the vertex count before allocating anything, unpacks into fresh index,
 * vertex, bind pose and skin containers, and swaps them into the mesh only when every step
 * succeeded. The skin walk in Decompress depends on the exact rule Compress uses to end each
 * vertex's run of weights.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bit widths used at compression levels 1 to 3; any other level passes width 0 to the packers.
constexpr int kPositionBits = 20;
constexpr int kUVBits = 16;
constexpr int kNormalBits = 8;
constexpr int kTangentBits = 8;
// A mesh's indices are 16-bit; larger counts in a block are refused, not allocated.
constexpr UInt32 kMaxVertices = 65536;
// Caps checked by Decompress before it sizes index and bind pose containers from stored counts.
constexpr UInt32 kMaxIndices = 1u << 24;
constexpr UInt32 kMaxBindPoses = 65536;

// x and y of every vector and its sign values: z > 0 (and w > 0 for tangents).
template <class T>
void PackDirections(StrideIterator<T> it, UInt32 count, int bits, bool withW, PackedFloatVector& xy,
                    PackedIntVector& signs)
{
    // Each vector is read as a run of floats at it[i], so T must begin with x, y, z (and w when
    // withW); pairs holds x and y of every vector back to back, 8 bytes apart.
    std::vector<float> pairs(size_t(count) * 2);
    std::vector<UInt32> flags;
    flags.reserve(size_t(count) * (withW ? 2 : 1));
    for (UInt32 i = 0; i < count; ++i)
    {
        const float* v = reinterpret_cast<const float*>(&it[i]);
        pairs[size_t(i) * 2] = v[0];
        pairs[size_t(i) * 2 + 1] = v[1];
        // One sign value per vector, two for tangents (z, then w); a component of exactly 0 counts
        // as not positive.
        flags.push_back(v[2] > 0.0F ? 1 : 0);
        if (withW)
            flags.push_back(v[3] > 0.0F ? 1 : 0);
    }
    xy.PackFloats(pairs.data(), 2, 8, int(count), bits, false);
    signs.PackInts(flags.data(), int(flags.size()));
}

// Unpacks directions into a strided channel: z from the unit length, its sign from the first sign value of each
// vector; a pair longer than 1 gives z = 0 with (x, y) normalised.
bool UnpackDirections(const PackedFloatVector& xy, const PackedIntVector& signs, UInt32 count, bool withW, float* out,
                      UInt32 stride)
{
    std::vector<float> pairs(size_t(count) * 2);
    // Sized from the stored sign count, which Decompress has already checked is count for normals
    // and count * 2 for tangents, as the indexing below needs.
    std::vector<UInt32> flags(signs.m_NumItems);
    if (!xy.UnpackFloats(pairs.data(), 2, 8) || !signs.UnpackInts(flags.data()))
        return false;
    const UInt32 perVector = withW ? 2 : 1;
    for (UInt32 i = 0; i < count; ++i)
    {
        float x = pairs[size_t(i) * 2], y = pairs[size_t(i) * 2 + 1];
        const float r = 1.0F - x * x - y * y;
        float z = 0.0F;
        // r < 0 means x² + y² > 1, so length is above 1 and the division can't be by zero.
        if (r >= 0.0F)
            z = std::sqrt(r);
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
        }
        // The first sign value of each vector gives z's sign; with withW the second gives w as +1
        // or -1, e.g. stored values 0, 1 give a negative z and w = 1.
        if (flags[size_t(i) * perVector] == 0)
            z = -z;
        // Output is addressed by byte stride so it can write straight into an interleaved vertex
        // channel.
        float* v = reinterpret_cast<float*>(reinterpret_cast<UInt8*>(out) + size_t(i) * stride);
        v[0] = x;
        v[1] = y;
        v[2] = z;
        if (withW)
            v[3] = flags[size_t(i) * 2 + 1] != 0 ? 1.0F : -1.0F;
    }
    return true;
}
} // namespace

// The block is reset first, so streams from an earlier call don't remain when this mesh lacks a
// channel.
void CompressedMesh::Compress(Mesh& mesh, int level)
{
    *this = CompressedMesh();
    const bool quantise = level >= 1 && level <= 3;
    const int positionBits = quantise ? kPositionBits : 0;
    const int uvBits = quantise ? kUVBits : 0;
    const int normalBits = quantise ? kNormalBits : 0;
    const int tangentBits = quantise ? kTangentBits : 0;
    const VertexData& data = mesh.m_VertexData;
    const UInt32 count = mesh.GetVertexCount();

    if (data.HasChannel(kShaderChannelVertex))
    {
        StrideIterator<Vector3f> p = data.GetChannelBegin<Vector3f>(kShaderChannelVertex);
        m_Vertices.PackFloats(reinterpret_cast<const float*>(p.GetPointer()), 3, int(p.GetStride()), int(count),
                              positionBits, false);
    }
    const Mesh::IndexContainer& indices = mesh.m_IndexBuffer;
    if (!indices.empty())
    {
        // The index buffer holds bytes; pairs of bytes are copied out as 16-bit indices, so an odd
        // trailing byte is dropped.
        std::vector<UInt16> values(indices.size() / 2);
        std::memcpy(values.data(), indices.data(), values.size() * 2);
        m_Triangles.PackInts(values.data(), int(values.size()));
    }

    const bool uv0 = data.HasChannel(kShaderChannelTexCoord0);
    const bool uv1 = data.HasChannel(kShaderChannelTexCoord1);
    if (uv0 && !uv1)
    {
        StrideIterator<Vector2f> uv = data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord0);
        m_UV.PackFloats(reinterpret_cast<const float*>(uv.GetPointer()), 2, int(uv.GetStride()), int(count), uvBits,
                        true);
    }
    else if (uv0 && uv1)
    {
        // Both sets share one range: all UV0 pairs, then all UV1 pairs.
        std::vector<Vector2f> both(size_t(count) * 2);
        mesh.GetUv(0, both.data());
        mesh.GetUv(1, both.data() + count);
        // Gives m_UV count * 4 floats, which is how Decompress tells two sets from one (count *
        // 2).
        m_UV.PackFloats(reinterpret_cast<const float*>(both.data()), 2, 8, int(count) * 2, uvBits, true);
    }
    else if (uv1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs "
                    "will be dropped.");

    if (data.HasChannel(kShaderChannelNormal))
        PackDirections(data.GetChannelBegin<Vector3f>(kShaderChannelNormal), count, normalBits, false, m_Normals,
                       m_NormalSigns);
    if (data.HasChannel(kShaderChannelTangent))
        PackDirections(data.GetChannelBegin<Vector4f>(kShaderChannelTangent), count, tangentBits, true, m_Tangents,
                       m_TangentSigns);
    if (data.HasChannel(kShaderChannelColor))
    {
        StrideIterator<UInt32> c = data.GetChannelBegin<UInt32>(kShaderChannelColor);
        // The colour channel is strided, so its 32-bit words are gathered into a contiguous array
        // before packing.
        std::vector<UInt32> words(count);
        for (UInt32 i = 0; i < count; ++i)
            words[i] = c[i];
        m_Colors.PackInts(words.data(), int(count));
    }

    // Weights in 31sts adding up to 31: at most three stored, a fourth implied by the rest.
    const Mesh::BoneInfluenceContainer& skin = mesh.m_Skin;
    if (skin.empty())
        return;
    std::vector<UInt32> weights, bones;
    for (const BoneInfluence& influence : skin)
    {
        const float* w = influence.weight;
        // last is the highest slot with a non-zero weight; slots after it are not stored, e.g.
        // weights 0.5, 0.5, 0, 0 give last = 1.
        const int last = w[3] != 0.0F ? 3 : w[2] != 0.0F ? 2 : w[1] != 0.0F ? 1 : 0;
        UInt32 sum = 0;
        int written = 0;
        // Each stored weight is truncated to 31sts and stored with its bone index; the loop stops
        // once the running sum reaches 31, after three weights, or past last.
        for (int l = 0; l < 3 && l <= last && sum <= 30; ++l)
        {
            const UInt32 q = UInt32(w[l] * 31.0F);
            weights.push_back(q);
            bones.push_back(UInt32(influence.boneIndex[l]));
            sum += q;
            ++written;
        }
        // Worked: 0.5, 0.5, 0, 0 stores 15 and 15 (sum 30) and the remainder goes to the last one,
        // 16, so the run adds up to 31; four weights of 0.25 store 7, 7, 7 (sum 21) plus the
        // fourth bone, whose weight Decompress derives as 31 - 21 = 10; all weights 0 store a
        // single 0 topped up to 31 on slot 0.
        if (written == 3)
        {
            if (sum <= 30)
                bones.push_back(UInt32(influence.boneIndex[3]));
        }
        else if (sum <= 30)
            weights.back() += 31 - sum;
    }
    m_Weights.PackInts(weights.data(), int(weights.size()));
    m_BoneIndices.PackInts(bones.data(), int(bones.size()));
}

bool CompressedMesh::Decompress(Mesh& mesh, std::string& error) const
{
    // Every count is checked before any allocation: positions as x, y, z triples, UVs as one set
    // (count * 2 floats) or two (count * 4), normals as an x, y pair plus one sign per vertex,
    // tangents as a pair plus two signs, colours as one word per vertex, skin streams as at most
    // four entries per vertex.
    const UInt32 count = m_Vertices.m_NumItems / 3;
    if (m_Vertices.m_NumItems % 3 != 0 || count > kMaxVertices)
        return error = "the positions are not whole vertices of a 16-bit mesh", false;
    if (m_Triangles.m_NumItems > kMaxIndices)
        return error = "too many indices", false;
    if (m_UV.m_NumItems != 0 && m_UV.m_NumItems != count * 2 && m_UV.m_NumItems != count * 4)
        return error = "the texture coordinates are not one or two sets for the vertices", false;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != count * 2 || m_NormalSigns.m_NumItems != count))
        return error = "the normals are not one per vertex", false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != count * 2 || m_TangentSigns.m_NumItems != count * 2))
        return error = "the tangents are not one per vertex", false;
    if (m_Colors.m_NumItems != 0 && m_Colors.m_NumItems != count)
        return error = "the colours are not one per vertex", false;
    if (m_BindPoses.m_NumItems % 16 != 0 || m_BindPoses.m_NumItems / 16 > kMaxBindPoses)
        return error = "the bind poses are not whole matrices", false;
    if (m_Weights.m_NumItems > count * 4 || m_BoneIndices.m_NumItems > count * 4)
        return error = "the skin holds more influences than the vertices take", false;

    // Two bytes per stored index; the unpack writes 16-bit values into the byte buffer.
    Mesh::IndexContainer indices(size_t(m_Triangles.m_NumItems) * 2);
    if (!indices.empty() && !m_Triangles.UnpackInts(reinterpret_cast<UInt16*>(indices.data())))
        return error = "the indices are not held by their data", false;

    // The rebuilt vertex data gets a channel for each non-empty stream.
    UInt32 mask = 0;
    if (m_Vertices.m_NumItems != 0)
        mask |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems != 0)
        mask |= 1u << kShaderChannelNormal;
    if (m_Colors.m_NumItems != 0)
        mask |= 1u << kShaderChannelColor;
    if (m_UV.m_NumItems != 0)
        mask |= 1u << kShaderChannelTexCoord0;
    // TexCoord1 only when the UV stream holds two sets.
    if (m_UV.m_NumItems != 0 && m_UV.m_NumItems == count * 4)
        mask |= 1u << kShaderChannelTexCoord1;
    if (m_Tangents.m_NumItems != 0)
        mask |= 1u << kShaderChannelTangent;
    VertexData vertices;
    vertices.Resize(count, mask);
    const auto channel = [&](int c) { return vertices.GetChannelBegin<float>(c); };
    const auto fail = [&](const char* why) { return error = why, false; };
    // A block without positions has count 0 and allocates no channels; the checks above have
    // already refused any per-vertex stream in that case.
    if (count != 0)
    {
        if (!m_Vertices.UnpackFloats(&*channel(kShaderChannelVertex), 3,
                                     int(channel(kShaderChannelVertex).GetStride())))
            return fail("the positions are not held by their data");
        if (m_UV.m_NumItems != 0)
        {
            // Both sets come from the one stream: UV0 from its start, UV1 from count * 2 values
            // in, the order Compress wrote them.
            StrideIterator<float> uv0 = channel(kShaderChannelTexCoord0);
            if (!m_UV.UnpackFloats(&*uv0, 2, int(uv0.GetStride()), 0, int(count)))
                return fail("the texture coordinates are not held by their data");
            if (mask & (1u << kShaderChannelTexCoord1))
            {
                StrideIterator<float> uv1 = channel(kShaderChannelTexCoord1);
                if (!m_UV.UnpackFloats(&*uv1, 2, int(uv1.GetStride()), int(count) * 2, int(count)))
                    return fail("the texture coordinates are not held by their data");
            }
        }
        if (m_Normals.m_NumItems != 0)
        {
            StrideIterator<float> n = channel(kShaderChannelNormal);
            if (!UnpackDirections(m_Normals, m_NormalSigns, count, false, &*n, n.GetStride()))
                return fail("the normals are not held by their data");
        }
        if (m_Tangents.m_NumItems != 0)
        {
            StrideIterator<float> t = channel(kShaderChannelTangent);
            if (!UnpackDirections(m_Tangents, m_TangentSigns, count, true, &*t, t.GetStride()))
                return fail("the tangents are not held by their data");
        }
        if (m_Colors.m_NumItems != 0)
        {
            // Unpacked contiguously, then spread into the strided colour channel.
            std::vector<UInt32> words(count);
            if (!m_Colors.UnpackInts(words.data()))
                return fail("the colours are not held by their data");
            StrideIterator<UInt32> c = vertices.GetChannelBegin<UInt32>(kShaderChannelColor);
            for (UInt32 i = 0; i < count; ++i)
                c[i] = words[i];
        }
    }

    // Bind poses replace the mesh's own only when the block holds some; each matrix is 16 floats,
    // 64 bytes apart.
    Mesh::MatrixContainer bindPoses(m_BindPoses.m_NumItems / 16);
    if (!bindPoses.empty() && !m_BindPoses.UnpackFloats(bindPoses.data()->GetPtr(), 16, 64))
        return fail("the bind poses are not held by their data");

    Mesh::BoneInfluenceContainer skin;
    if (m_Weights.m_NumItems != 0)
    {
        // Sized from the stored counts, already capped at count * 4.
        std::vector<UInt32> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
        if (!m_Weights.UnpackInts(weights.data()) || !m_BoneIndices.UnpackInts(bones.data()))
            return fail("the skin is not held by its data");
        // One default influence per vertex; vertices the stored weights never reach keep it.
        skin.assign(count, BoneInfluence());
        size_t bone = 0;
        UInt32 vertex = 0, sum = 0;
        int slot = 0;
        for (UInt32 q : weights)
        {
            // Checked before each weight, since the stored counts alone don't bound where the walk
            // goes.
            if (vertex >= count || bone >= bones.size())
                return fail("the skin runs past the vertices or its bone indices");
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = float(double(q) / 31.0);
            influence.boneIndex[slot] = SInt32(bones[bone++]);
            sum += q;
            ++slot;
            // The mirror of Compress: a vertex's run ends once its weights add up to more than 30,
            // or after three weights, when one more bone index follows.
            if (sum > 30)
            {
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else if (slot == 3)
            {
                if (bone >= bones.size())
                    return fail("the skin runs past its bone indices");
                // The fourth weight is the remainder: stored 7, 7, 7 with bones 2, 5, 1, 4 give
                // 7/31 on three bones and 10/31 on bone 4.
                influence.weight[3] = float(double(31 - sum) / 31.0);
                influence.boneIndex[3] = SInt32(bones[bone++]);
                ++vertex;
                slot = 0;
                sum = 0;
            }
        }
    }

    // Everything is swapped in only here, so any earlier failure leaves the mesh untouched;
    // ClearSkinCache drops caches built from the old skin.
    mesh.m_IndexBuffer.swap(indices);
    mesh.m_VertexData.Swap(vertices);
    if (!bindPoses.empty())
        mesh.m_BindPose.swap(bindPoses);
    mesh.m_Skin.swap(skin);
    mesh.ClearSkinCache();
    return true;
}
