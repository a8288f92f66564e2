/*
 * Combines meshes in two passes over the sources. The first pass checks them and sums what the
 * output needs: the channel union, the vertex total, whether any source is skinned and whether
 * every chosen sub-mesh is a strip. The second pass gathers each source's vertices, channels, skin
 * and indices into flat arrays, moving indices past the vertices already gathered and bone indices
 * past the bind poses already gathered. The output is cleared and refilled only after both passes,
 * so a refused call returns before its geometry is touched. Null sources are skipped in both
 * passes and produce no sub-mesh.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The largest vertex count a 16-bit index can address: 65000 + 535 vertices pass, and 65000 + 536
// are refused.
constexpr UInt32 kMaxCombinedVertices = 65535;

// Tests a shader channel's bit in a channel mask, so channel 3 is the bit of value 8.
bool Has(UInt32 mask, int channel)
{
    return (mask & (1u << channel)) != 0;
}

// The upper 3 x 3 part with each column normalised, for directions.
Matrix4x4f DirectionMatrix(const Matrix4x4f& m)
{
    Matrix4x4f result = Matrix4x4f::identity;
    // Columns 0 to 2 of the column-major data are the basis axes, and each is divided by its
    // length, so a column (0, 3, 4) becomes (0, 0.6, 0.8). A zero-length column stays zero instead
    // of dividing by zero, and the translation column keeps identity's values.
    for (int column = 0; column < 3; ++column)
    {
        const float* c = m.m_Data + 4 * column;
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        const float scale = length > 0.0F ? 1.0F / length : 0.0F;
        for (int row = 0; row < 3; ++row)
            result.m_Data[4 * column + row] = c[row] * scale;
    }
    return result;
}

// A source's sub-mesh indices as stored.
void SubMeshIndices(const Mesh& mesh, int subMesh, std::vector<UInt32>& out)
{
    const SubMesh& sub = mesh.GetSubMeshFast(subMesh);
    const UInt16* indices = mesh.GetSubMeshIndices(subMesh);
    // Copies the raw index run, so a strip keeps its strip order where GetTriangles would turn it
    // into a list.
    out.assign(indices, indices + sub.indexCount);
}
} // namespace

void CombineMeshes(const MeshCombineInstances& instances, Mesh& output, bool mergeSubMeshes, bool useTransforms)
{
    // Runs before any check, so even a refused call drops the output's cached skin data.
    output.ClearSkinCache();
    UInt32 channels = 0, vertexTotal = 0;
    bool skinned = false, allStrips = true;
    for (const MeshCombineInstance& instance : instances)
    {
        const Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
            continue;
        if (mesh == &output)
        {
            ErrorString("Output mesh can't be the same as one of the input meshes!");
            return;
        }
        channels |= mesh->GetAvailableChannels();
        vertexTotal += mesh->GetVertexCount();
        if (!mesh->GetBoneWeights().empty() && !mesh->GetBindposes().empty())
            skinned = true;
        // The range check that prints the index runs only while every source so far is a strip.
        // The first list source is itself checked here, and the sources after it are checked by
        // the pass below, which prints a plain message.
        if (!allStrips)
            continue;
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            ErrorString(Format("Submesh index out of range: %d!", instance.subMeshIndex));
            return;
        }
        if (!mesh->GetSubMeshFast(instance.subMeshIndex).isTriStrip)
            allStrips = false;
    }
    // Sources after the first list were not range-checked above, so this pass checks every
    // non-null source again.
    if (!allStrips)
        for (const MeshCombineInstance& instance : instances)
            if (instance.mesh != nullptr &&
                (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->GetSubMeshCount()))
            {
                ErrorString("Submesh index out of range!");
                return;
            }
    // Every index is 16 bits: a larger total would wrap.
    if (vertexTotal > kMaxCombinedVertices)
    {
        ErrorString(Format("Combining meshes of %u vertices in all; a mesh holds at most %u.", vertexTotal,
                           kMaxCombinedVertices));
        return;
    }

    // A channel array stays empty unless some source has that channel; when one does, every source
    // adds count entries, so the array lines up with positions.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBAf> colors;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    // Per source: its indices (lists, or strips when all are strips) moved past the vertices before it.
    std::vector<std::vector<UInt32>> sourceIndices;
    for (const MeshCombineInstance& instance : instances)
    {
        const Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
            continue;
        const UInt32 count = mesh->GetVertexCount();
        const UInt32 offset = UInt32(positions.size());
        const UInt32 own = mesh->GetAvailableChannels();
        const VertexData& data = mesh->GetVertexData();
        const Matrix4x4f directions = DirectionMatrix(instance.transform);
        positions.resize(offset + count);
        mesh->GetVertices(positions.data() + offset);
        if (useTransforms)
            for (UInt32 i = offset; i < offset + count; ++i)
                positions[i] = instance.transform.MultiplyPoint3(positions[i]);
        if (Has(channels, kShaderChannelNormal))
        {
            StrideIterator<Vector3f> n = data.GetChannelBegin<Vector3f>(kShaderChannelNormal);
            for (UInt32 i = 0; i < count; ++i)
            {
                // A null iterator means this source lacks normals. MultiplyVector3 ignores
                // translation, so only the basis directions act on a normal.
                if (n.IsNull())
                    normals.push_back(Vector3f(0, 1, 0));
                else
                    normals.push_back(useTransforms ? directions.MultiplyVector3(n[i]) : n[i]);
            }
        }
        if (Has(channels, kShaderChannelTangent))
        {
            StrideIterator<Vector4f> t = data.GetChannelBegin<Vector4f>(kShaderChannelTangent);
            for (UInt32 i = 0; i < count; ++i)
            {
                if (t.IsNull())
                    tangents.push_back(Vector4f(1, 0, 0, 1));
                else if (useTransforms)
                {
                    // Only xyz is turned; w is carried over unchanged.
                    const Vector3f d = directions.MultiplyVector3(Vector3f(t[i].x, t[i].y, t[i].z));
                    tangents.push_back(Vector4f(d.x, d.y, d.z, t[i].w));
                }
                else
                    tangents.push_back(t[i]);
            }
        }
        for (int set = 0; set < 2; ++set)
        {
            std::vector<Vector2f>& uv = set == 0 ? uv0 : uv1;
            if (!Has(channels, kShaderChannelTexCoord0 + set))
                continue;
            // resize fills the new entries with (0, 0), and GetUv overwrites them only when the
            // source has that set.
            uv.resize(offset + count, Vector2f(0, 0));
            if (Has(own, kShaderChannelTexCoord0 + set))
                mesh->GetUv(set, uv.data() + offset);
        }
        if (Has(channels, kShaderChannelColor))
        {
            colors.resize(offset + count, ColorRGBAf(1, 1, 1, 1));
            if (Has(own, kShaderChannelColor))
                mesh->GetColors(colors.data() + offset);
        }
        if (skinned)
        {
            // Every source gets entries. One without weights keeps zeroed influences (weight 0,
            // bone 0), as the test checks at vertex 4.
            skin.resize(offset + count);
            if (!mesh->GetBoneWeights().empty())
            {
                // With 3 bind poses gathered before this source, its bone 0 becomes 3 and its bone
                // 2 becomes 5. All four slots are moved, whether weighted or not.
                const SInt32 base = SInt32(bindPoses.size());
                // A skin shorter than the vertex count leaves the remaining vertices zeroed.
                for (UInt32 i = 0; i < count && i < mesh->GetBoneWeights().size(); ++i)
                {
                    BoneInfluence influence = mesh->GetBoneWeights()[i];
                    for (SInt32& index : influence.boneIndex)
                        index += base;
                    skin[offset + i] = influence;
                }
                // Appended after the renumbering, so base counted only the earlier sources' poses.
                bindPoses.insert(bindPoses.end(), mesh->GetBindposes().begin(), mesh->GetBindposes().end());
            }
        }
        std::vector<UInt32> indices;
        // When every source is a strip, the raw strips are kept; otherwise each source, strip or
        // list, comes out as a triangle list.
        if (allStrips)
            SubMeshIndices(*mesh, instance.subMeshIndex, indices);
        else
            mesh->GetTriangles(indices, UInt32(instance.subMeshIndex));
        for (UInt32& index : indices)
            index += offset;
        sourceIndices.push_back(std::move(indices));
    }

    // Every check has passed, so the output is cleared only now, and afterwards a channel comes
    // back only where its array is nonempty.
    output.Clear();
    output.SetVertices(positions.data(), UInt32(positions.size()));
    if (!normals.empty())
        output.SetNormals(normals.data(), UInt32(normals.size()));
    if (!tangents.empty())
        output.SetTangents(tangents.data(), UInt32(tangents.size()));
    if (!uv0.empty())
        output.SetUv(0, uv0.data(), UInt32(uv0.size()));
    if (!uv1.empty())
        output.SetUv(1, uv1.data(), UInt32(uv1.size()));
    if (!colors.empty())
        output.SetColors(colors.data(), UInt32(colors.size()));
    const int options = (allStrips ? kMeshIndicesStrip : 0) | kMeshIndicesDirtyCollision;
    if (mergeSubMeshes)
    {
        std::vector<UInt32> merged;
        for (const std::vector<UInt32>& indices : sourceIndices)
        {
            // An empty source adds no indices and no joining indices.
            if (indices.empty())
                continue;
            // Strips are joined by degenerate triangles that keep the winding: three indices after an odd count.
            if (allStrips && !merged.empty())
            {
                // Example: a strip 0 to 4 is followed by one at 5 to 8. 4 is repeated, the size
                // becomes 6 and is even, so 5 goes in twice, giving 0 1 2 3 4 4 5 5 5 6 7 8. After
                // a four-index strip the size would be 5, which is odd, and the next first index
                // would go in once.
                const UInt32 previous = merged.back();
                merged.push_back(previous);
                if (merged.size() % 2 == 0)
                    merged.push_back(indices.front());
                merged.push_back(indices.front());
            }
            merged.insert(merged.end(), indices.begin(), indices.end());
        }
        output.SetSubMeshCount(1);
        output.SetIndices(merged.data(), UInt32(merged.size()), 0, options);
    }
    else
    {
        // One sub-mesh per non-null source in instance order, including sources whose index list
        // is empty.
        output.SetSubMeshCount(UInt32(sourceIndices.size()));
        for (size_t i = 0; i < sourceIndices.size(); ++i)
            output.SetIndices(sourceIndices[i].data(), UInt32(sourceIndices[i].size()), UInt32(i), options);
    }
    if (skinned)
    {
        output.SetBoneWeights(skin.data(), UInt32(skin.size()));
        output.SetBindposes(bindPoses.data(), UInt32(bindPoses.size()));
    }
    output.ClearSkinCache();
    // Bounds follow the new, possibly transformed, positions.
    output.RecalculateBounds();
}
