/*
 * Exercises Mesh and its renderer: serialization layout and round trips, refusal of invalid
 * serialized data, compressed vertex blocks, setter validation, index and sub-mesh layout, normals
 * and strip optimisation, the shared vertex buffer, skin data, instancing, the scaled copy and
 * batching. The MeshTest fixture installs a fresh GfxDevice over a recording GL table with vertex
 * array objects turned off, and restores the saved caps afterwards. Many cases write a mesh, patch
 * 32-bit fields at offsets derived from the layout, read it back and check the captured log.
 * Offsets assume the written layout that the type-tree test pins down, so changing that layout
 * shifts every patch.
 */
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/GLESRecorder.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Channel bits, compared with GetAvailableChannels and passed to GetSharedVBO.
constexpr UInt32 kPos = 1, kNormal = 2, kColor = 4, kUV = 8, kTangent = 32;

// The engine with its classes and a device on the recording GL table.
class MeshTest : public SceneTest
{
protected:
    GLESRecorder gl;
    LogCapture log;
    // Copied when the fixture is constructed, before SetUp changes the caps, so TearDown can
    // restore them.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        SceneTest::SetUp();
        // Turned off before the device is built.
        GetGraphicsCaps().hasVertexArrayObject = false;
        device = VEZUD_NEW(GfxDevice, kMemRenderer)();
        SetGfxDeviceInstance(device);
        // Drops GL calls recorded while the device was created, so Uploads counts only what the
        // test does.
        gl.Clear();
    }
    void TearDown() override
    {
        // The scene goes down before the device is detached and deleted.
        SceneTest::TearDown();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }

    // Triangles are set only when given, so a mesh built from positions alone has no indices. A
    // failing SetTriangles is not checked here.
    static Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<UInt32>& triangles = {})
    {
        Mesh* mesh = ProduceObject<Mesh>();
        mesh->SetVertices(positions.data(), UInt32(positions.size()));
        if (!triangles.empty())
            mesh->SetTriangles(triangles.data(), UInt32(triangles.size()), 0, false);
        return mesh;
    }
    static Mesh* Quad()
    {
        return MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)},
                        {0, 1, 2, 2, 1, 3});
    }
    static SerializeBuffer Write(Mesh& mesh)
    {
        SerializeBuffer buffer;
        WriteObjectToBuffer(mesh, buffer);
        return buffer;
    }
    static Mesh* Read(const SerializeBuffer& buffer)
    {
        Mesh* mesh = ProduceObject<Mesh>();
        ReadObjectFromBuffer(*mesh, buffer.data(), buffer.size());
        return mesh;
    }
    // Number of recorded BufferData calls, used to count vertex uploads.
    size_t Uploads() const { return gl.Named("BufferData").size(); }
};

// Names of the tree's direct children, in order and joined by spaces, so a whole layout compares
// as one string.
std::string ChildNames(const TypeTree& tree)
{
    std::string names;
    for (const TypeTree& child : tree.m_Children)
        names += (names.empty() ? "" : " ") + child.m_Name;
    return names;
}

// Writes 4 bytes in host byte order. The offset plus 4 must lie within the buffer.
void PutU32(SerializeBuffer& buffer, size_t offset, UInt32 value)
{
    std::memcpy(buffer.data() + offset, &value, 4);
}
} // namespace

TEST_F(MeshTest, NewMeshAndTheFourVisitors)
{
    Mesh* fresh = ProduceObject<Mesh>();
    EXPECT_EQ(1, fresh->GetSubMeshCount());
    EXPECT_EQ(0U, fresh->GetVertexCount());
    EXPECT_EQ(0U, fresh->GetAvailableChannels());
    EXPECT_EQ(AABB::zero, fresh->GetLocalAABB());

    TypeTree tree;
    GenerateTypeTree(*fresh, tree, 0);
    EXPECT_EQ("Mesh", tree.m_Type);
    EXPECT_EQ(6, tree.m_Version);
    EXPECT_EQ("m_Name m_SubMeshes m_MeshCompression m_IndexBuffer m_Skin m_BindPose m_VertexData m_CompressedMesh "
              "m_LocalAABB m_MeshUsageFlags",
              ChildNames(tree));
    EXPECT_EQ("m_CurrentChannels m_VertexCount m_Streams[0] m_Streams[1] m_Streams[2] m_Streams[3] m_DataSize",
              ChildNames(*std::next(tree.m_Children.begin(), 6)));
    EXPECT_EQ("m_Vertices m_UV m_BindPoses m_Normals m_Tangents m_Weights m_NormalSigns m_TangentSigns "
              "m_BoneIndices m_Triangles m_Colors",
              ChildNames(*std::next(tree.m_Children.begin(), 7)));

    Mesh* mesh = Quad();
    mesh->SetName("Quad");
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    mesh->SetColors(colors, 4);
    BoneInfluence skin[4];
    skin[2].weight[0] = 1;
    skin[2].boneIndex[0] = 1;
    mesh->SetBoneWeights(skin, 4);
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    mesh->SetBindposes(poses, 2);

    Mesh* back = Read(Write(*mesh));
    EXPECT_EQ("Quad", back->GetName());
    EXPECT_EQ(4U, back->GetVertexCount());
    // The channel mask shows only position and colour, although skin and bind poses were also set.
    EXPECT_EQ(kPos | kColor, back->GetAvailableChannels());
    EXPECT_EQ(6U, back->GetIndexCount());
    EXPECT_EQ(mesh->GetIndexBuffer(), back->GetIndexBuffer());
    EXPECT_EQ(1, back->GetBoneWeights()[2].boneIndex[0]);
    // Element 14 holds the z of the translation (1, 2, 3).
    EXPECT_EQ(3.0F, back->GetBindposes()[1][14]);
    EXPECT_EQ(mesh->GetLocalAABB(), back->GetLocalAABB());
    ColorRGBAf out[4];
    back->GetColors(out);
    EXPECT_EQ(0.0F, out[3].a);
    // Writing the read mesh again must reproduce the original bytes exactly.
    EXPECT_EQ(Write(*mesh), Write(*back)) << "written again byte for byte";

    // The remap visitor finds no references.
    struct Counter : GenerateIDFunctor
    {
        int visited = 0;
        SInt32 RemapID(SInt32 id, TransferMetaFlags) override
        {
            ++visited;
            return id;
        }
    } counter;
    // The visitor counts every ID it is handed and returns each one unchanged.
    ReferenceRemapTransfer remap(counter, true, kNoTransferInstructionFlags);
    mesh->RemapReferences(remap);
    EXPECT_EQ(0, counter.visited);
}

TEST_F(MeshTest, InvalidDataReadsAsAnEmptyMeshWithAnError)
{
    // Written bytes of a quad: patch one field per case and read back.
    Mesh* quad = Quad();
    quad->SetName("Broken");
    const SerializeBuffer good = Write(*quad);
    // Layout: name (4 + 6 + 2 padding), sub-mesh count, then the sub-mesh's six numbers.
    const size_t subMesh = 12 + 4;
    struct Case
    {
        const char* name;
        size_t offset;
        UInt32 value;
        const char* message;
    };
    // Offset 16 is sub-mesh 0's first byte and offset 20 its index count. The quad holds six
    // 16-bit indices (12 bytes), so a count of 7, an odd start or a start near 2^32 must each be
    // refused.
    const Case cases[] = {
        {"index count past the buffer", subMesh + 4, 7, "a sub-mesh reaches outside the index buffer"},
        {"odd first byte", subMesh + 0, 1, "a sub-mesh reaches outside the index buffer"},
        {"first byte near 2^32", subMesh + 0, 0xFFFFFFFEU, "a sub-mesh reaches outside the index buffer"},
        // Index buffer: after the sub-mesh (48 bytes), compression (4), count (4).
        {"index past the vertices", subMesh + 48 + 8, 0x00040000U, "an index is not below the vertex count"},
    };
    // Every refused read must give the default mesh: one sub-mesh, no vertices, no indices and no
    // shared buffer.
    for (const Case& c : cases)
    {
        SerializeBuffer bad = good;
        PutU32(bad, c.offset, c.value);
        Mesh* mesh = Read(bad);
        EXPECT_TRUE(log.Contains(std::string("Mesh 'Broken' is invalid: ") + c.message)) << c.name;
        EXPECT_EQ(1, mesh->GetSubMeshCount()) << c.name;
        EXPECT_EQ(0U, mesh->GetVertexCount()) << c.name;
        EXPECT_EQ(0U, mesh->GetIndexCount()) << c.name;
        UInt32 missing = 0;
        EXPECT_EQ(nullptr, mesh->GetSharedVBO(kPos, missing)) << c.name;
    }

    // Two sub-meshes over the same indices: editing one would move the other past the buffer.
    Mesh* two = Quad();
    two->SetName("Broken");
    two->SetSubMeshCount(2);
    const UInt32 triangle[3] = {0, 1, 2};
    two->SetTriangles(triangle, 3, 1, false);
    SerializeBuffer overlapping = Write(*two);
    // Offset 64 lies 48 bytes past sub-mesh 0, at sub-mesh 1's first byte. Setting it to 0 makes
    // both sub-meshes start together.
    PutU32(overlapping, subMesh + 48, 0); // sub-mesh 1's first byte
    Mesh* read = Read(overlapping);
    EXPECT_TRUE(log.Contains("Mesh 'Broken' is invalid: the sub-meshes do not follow one another in the index buffer"));
    EXPECT_EQ(1, read->GetSubMeshCount());

    // A skin that is not one influence per vertex.
    BoneInfluence skin[4];
    quad->SetBoneWeights(skin, 4);
    SerializeBuffer skinned = Write(*quad);
    // Skips the sub-mesh (48 bytes), the compression and index-count fields (4 each) and the six
    // 16-bit indices (12 bytes) to reach the skin's item count.
    const size_t skinCount = subMesh + 48 + 4 + 4 + 12;
    PutU32(skinned, skinCount, 3);
    // The count becomes 3 and the fourth 32-byte influence is erased, so the block stays well
    // formed but is one influence short of 4 vertices.
    skinned.erase(skinned.begin() + std::ptrdiff_t(skinCount + 4 + 3 * 32),
                  skinned.begin() + std::ptrdiff_t(skinCount + 4 + 4 * 32));
    Mesh* mesh = Read(skinned);
    EXPECT_TRUE(log.Contains("its skin does not hold one influence per vertex"));
    EXPECT_EQ(0U, mesh->GetVertexCount());
}

TEST_F(MeshTest, VertexBlocksShortOfTheirLayoutAndSeveralStreams)
{
    // A mesh of 4 positions, read with a byte count that cannot hold them.
    Mesh* quad = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)});
    SerializeBuffer bytes = Write(*quad);
    // The vertex block ends the record before the compressed block: find its byte count (48) before the data.
    const UInt32 fortyEight = 48;
    size_t at = 0;
    // Keeps the last match past byte 40 of the value 48, the byte count of 4 positions at 12 bytes
    // each.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &fortyEight, 4) == 0 && i > 40)
            at = i;
    ASSERT_NE(0U, at);
    // Patch the vertex count (at the start of the vertex record) to 5: 60 bytes needed, 48 held.
    const size_t vertexCount = at - 4 * 16 - 4;
    PutU32(bytes, vertexCount, 5);
    Mesh* mesh = Read(bytes);
    // 5 vertices at 12 bytes each need 60 bytes.
    EXPECT_TRUE(log.Contains("Vertex data of 5 vertices holds 48 bytes but its channels need 60"));
    EXPECT_EQ(0U, mesh->GetVertexCount());
    EXPECT_EQ(0U, mesh->GetAvailableChannels());

    // A channel in the stored mask that no stream carries is not held.
    bytes = Write(*quad);
    PutU32(bytes, vertexCount - 4, kPos | kNormal);
    mesh = Read(bytes);
    EXPECT_EQ(kPos, mesh->GetAvailableChannels());
    EXPECT_EQ(4U, mesh->GetVertexCount());

    // Two streams read: position in stream 0, colour in stream 1, are converted to one.
    bytes = Write(*quad);
    PutU32(bytes, vertexCount - 4, kPos | kColor);
    // Stream 1's record begins 20 bytes after the vertex count. Its mask is the first field, and
    // 16 is written 12 bytes into the record.
    PutU32(bytes, vertexCount + 4 + 16, kColor); // stream 1's channel mask
    PutU32(bytes, vertexCount + 4 + 16 + 12, 16);
    // 4 positions (48 bytes) at 0, 4 colours (16 bytes) at 48: the block grows to 64 bytes.
    std::vector<UInt8> block(64, 0);
    const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    std::memcpy(block.data(), positions, 48);
    // Each colour's first byte is 1, 11, 21 or 31, so vertex 3 reads a red of 31/255.
    for (int i = 0; i < 4; ++i)
        block[size_t(48 + 4 * i)] = UInt8(10 * i + 1);
    PutU32(bytes, at, 64);
    // The 48 old data bytes are replaced by the 64-byte block, and the byte count at `at` already
    // says 64.
    bytes.erase(bytes.begin() + std::ptrdiff_t(at + 4), bytes.begin() + std::ptrdiff_t(at + 4 + 48));
    bytes.insert(bytes.begin() + std::ptrdiff_t(at + 4), block.begin(), block.end());
    mesh = Read(bytes);
    ASSERT_EQ(kPos | kColor, mesh->GetAvailableChannels()) << log.Text();
    // After the read, all channels sit in stream 0 with a 16-byte stride (12 for position, 4 for
    // colour), and stream 1 is empty.
    EXPECT_EQ(0U, mesh->GetVertexData().GetStream(1).channelMask);
    EXPECT_EQ(16U, mesh->GetVertexData().GetStream(0).stride);
    ColorRGBAf colors[4];
    mesh->GetColors(colors);
    EXPECT_FLOAT_EQ(31.0F / 255.0F, colors[3].r);
    Vector3f read[4];
    mesh->GetVertices(read);
    EXPECT_EQ(Vector3f(1, 1, 0), read[3]);
}

// A skinned, coloured, textured quad written compressed and read back: positions within their 20-bit step,
// weights in 31sts (0.5, 0.5 stores 15 and 16; four quarters store 7, 7, 7 and decode the last as 10/31), colours
// and indices exact; levels 1 to 3 write the same bytes.
TEST_F(MeshTest, CompressedMeshesRoundTripInTheirQuantisedForm)
{
    Mesh* quad = Quad();
    quad->SetName("Packed");
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(0.6F, 0, 0.8F), Vector3f(0, 1, 0)};
    quad->SetNormals(normals, 4);
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    quad->SetUv(0, uvs, 4);
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                  ColorRGBAf(1, 1, 1, 0)};
    quad->SetColors(colors, 4);
    BoneInfluence skin[4];
    skin[0].weight[0] = skin[0].weight[1] = 0.5F;
    skin[0].boneIndex[1] = 1;
    for (int i = 0; i < 4; ++i)
    {
        skin[1].weight[i] = 0.25F;
        skin[1].boneIndex[i] = i;
    }
    skin[2].weight[0] = 1.0F;
    quad->SetBoneWeights(skin, 4);
    CompressedMesh block;
    // Compresses straight into a CompressedMesh so the packed fields can be inspected directly.
    block.Compress(*quad, 1);
    EXPECT_EQ(block.m_UV.m_BitSize, 16);
    std::vector<UInt32> weights(block.m_Weights.m_NumItems);
    ASSERT_TRUE(block.m_Weights.UnpackInts(weights.data()));
    // Vertex 1's fourth quarter is not stored. It decodes as the remainder 31 - 7 - 7 - 7 = 10.
    EXPECT_EQ(weights, (std::vector<UInt32>{15, 16, 7, 7, 7, 31, 31}));

    SerializeBuffer levels[3];
    for (int level = 1; level <= 3; ++level)
    {
        quad->SetMeshCompression(UInt8(level));
        levels[level - 1] = Write(*quad);
    }
    // Offset 64 is the level byte, the only expected difference between levels, so it is set to 1
    // in every buffer before comparing.
    for (SerializeBuffer& bytes : levels)
        bytes[12 + 4 + 48] = 1; // the level byte itself
    EXPECT_EQ(levels[0], levels[1]);
    EXPECT_EQ(levels[0], levels[2]);

    Mesh* mesh = Read(levels[0]);
    ASSERT_EQ(mesh->GetVertexCount(), 4u) << log.Text();
    Vector3f positions[4];
    mesh->GetVertices(positions);
    EXPECT_NEAR(positions[3].x, 1.0F, 2e-6F);
    EXPECT_NEAR(positions[1].x, 1.0F, 2e-6F);
    ColorRGBAf readColors[4];
    mesh->GetColors(readColors);
    EXPECT_EQ(readColors[3].a, 0.0F);
    EXPECT_EQ(readColors[2].b, 1.0F);
    StrideIterator<Vector3f> n = mesh->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal);
    EXPECT_NEAR(n[0].z, 1.0F, 1e-2F);
    EXPECT_LT(n[1].z, -0.99F);
    EXPECT_LE(n[3].z, 0.0F) << "z 0 keeps no sign";
    const Mesh::BoneInfluenceContainer& read = mesh->GetBoneWeights();
    ASSERT_EQ(read.size(), 4u);
    EXPECT_FLOAT_EQ(read[0].weight[0], 15.0F / 31.0F);
    EXPECT_FLOAT_EQ(read[0].weight[1], 16.0F / 31.0F);
    EXPECT_EQ(read[0].weight[2], 0.0F);
    EXPECT_EQ(read[1].boneIndex[3], 3);
    EXPECT_FLOAT_EQ(read[1].weight[3], 10.0F / 31.0F);
    EXPECT_EQ(read[2].weight[0], 1.0F);
    std::vector<UInt32> triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<UInt32>{0, 1, 2, 2, 1, 3}));
}

// Texture coordinates take 16 bits plus log2 of their range; UV1 without UV0 drops them with an error; a block
// whose channels disagree with its vertex count reads as an empty mesh with an error.
TEST_F(MeshTest, CompressedTextureBitsAndBrokenBlocks)
{
    const struct
    {
        float span;
        int bits;
    } cases[] = {{1.0F, 16}, {4.0F, 18}, {0.25F, 14}};
    for (const auto& c : cases)
    {
        Mesh* mesh = Quad();
        // Only u varies, from 0 to span, so the range is the span itself.
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(c.span, 0), Vector2f(0, 0), Vector2f(0, 0)};
        mesh->SetUv(0, uvs, 4);
        CompressedMesh block;
        block.Compress(*mesh, 2);
        EXPECT_EQ(block.m_UV.m_BitSize, c.bits) << c.span;
    }
    Mesh* second = Quad();
    // A UV1 channel with no UV0 channel.
    const Vector2f uvs[4] = {};
    second->SetUv(1, uvs, 4);
    CompressedMesh block;
    block.Compress(*second, 1);
    EXPECT_TRUE(log.Contains("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
                             "channel. UVs will be dropped."));
    EXPECT_EQ(block.m_UV.m_NumItems, 0u);

    Mesh* quad = Quad();
    quad->SetName("Packed");
    const Vector3f normals[4] = {};
    quad->SetNormals(normals, 4);
    quad->SetMeshCompression(1);
    SerializeBuffer bytes = Write(*quad);
    // The normal signs claim a fifth vertex: find m_NormalSigns' item count (4) after the normals' data.
    CompressedMesh written;
    written.Compress(*quad, 1);
    written.m_NormalSigns.m_NumItems = 5;
    std::string error;
    EXPECT_FALSE(written.Decompress(*quad, error));
    EXPECT_EQ(error, "the normals are not one per vertex");
    EXPECT_EQ(quad->GetVertexCount(), 4u) << "a refused block changes nothing";
    written.m_NormalSigns.m_NumItems = 4;
    // Thirteen position values is not a whole number of three-value vertices, so this Decompress
    // fails too.
    written.m_Vertices.m_NumItems = 13;
    EXPECT_FALSE(written.Decompress(*quad, error));
    // Through the reader: a position count that is not whole vertices.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
    {
        UInt32 value;
        std::memcpy(&value, bytes.data() + at, 4);
        if (value == 12 && at > 12 + 4 + 48)
        {
            PutU32(bytes, at, 13);
            break;
        }
    }
    Mesh* mesh = Read(bytes);
    EXPECT_TRUE(log.Contains("Mesh 'Packed' has a broken compressed block"));
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
}

TEST_F(MeshTest, SetterErrors)
{
    Mesh* mesh = Quad();
    const Vector3f five[5] = {};
    const Vector4f tangents[5] = {};
    const Vector2f uvs[5] = {};
    const ColorRGBAf colors[5] = {};
    const BoneInfluence skin[5] = {};
    const UInt32 indices[4] = {0, 1, 2, 3};
    const UInt32 outside[3] = {0, 1, 4};
    struct Case
    {
        const char* message;
        std::function<bool()> call; // false when the operation reports failure
    };
    const std::string size =
        " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
    // Setters that return nothing are wrapped to yield false, so for them only the log message and
    // the unchanged bytes are checked.
    const Case cases[] = {
        {"Mesh.normals",
         [&]
         {
             mesh->SetNormals(five, 5);
             return false;
         }},
        {"Mesh.tangents",
         [&]
         {
             mesh->SetTangents(tangents, 5);
             return false;
         }},
        {"Mesh.uv",
         [&]
         {
             mesh->SetUv(0, uvs, 5);
             return false;
         }},
        {"Mesh.uv2",
         [&]
         {
             mesh->SetUv(1, uvs, 5);
             return false;
         }},
        {"Mesh.colors",
         [&]
         {
             mesh->SetColors(colors, 5);
             return false;
         }},
        {"Mesh.boneWeights", [&] { return mesh->SetBoneWeights(skin, 5); }},
        {"failed setting triangles. triangles is NULL", [&] { return mesh->SetTriangles(nullptr, 3, 0, false); }},
        {"Failed setting triangles. Submesh index is out of bounds.",
         [&] { return mesh->SetTriangles(indices, 3, 1, false); }},
        {"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
         [&] { return mesh->SetTriangles(indices, 4, 0, false); }},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices.",
         [&] { return mesh->SetTriangles(outside, 3, 0, false); }},
        {"Failed getting triangles. Submesh index is out of bounds.",
         [&]
         {
             std::vector<UInt32> out;
             return mesh->GetTriangles(out, 1);
         }},
        {"Failed getting triangles. Submesh index is out of bounds.",
         [&]
         {
             std::vector<UInt32> out;
             return mesh->GetTriangleStrip(out, 2);
         }},
    };
    // Bytes written before any call. Each failing call must leave the mesh writing these same
    // bytes.
    const SerializeBuffer before = Write(*mesh);
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(c.call()) << c.message;
        std::string expected = c.message;
        // Messages that start with "Mesh." get the shared size suffix appended.
        if (expected.rfind("Mesh.", 0) == 0)
            expected += size;
        EXPECT_TRUE(log.Contains(expected)) << expected << "\n" << log.Text();
        EXPECT_EQ(before, Write(*mesh)) << "unchanged: " << c.message;
    }
    // A strip of four different indices is fine: two triangles.
    EXPECT_TRUE(mesh->SetTriangles(indices, 4, 0, true));
    EXPECT_EQ(2U, mesh->GetSubMeshFast(0).triangleCount);
}

TEST_F(MeshTest, IndexLayoutAndSubMeshCount)
{
    Mesh* mesh = MakeMesh(std::vector<Vector3f>(6, Vector3f(0, 0, 0)));
    mesh->SetSubMeshCount(2);
    const UInt32 three[3] = {0, 1, 2};
    const UInt32 six[6] = {5, 4, 3, 3, 4, 5};
    const UInt32 nine[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(three, 3, 0, false));
    ASSERT_TRUE(mesh->SetTriangles(six, 6, 1, false));
    // Sub-mesh 1 starts after sub-mesh 0's three 16-bit indices: 3 × 2 = 6 bytes.
    EXPECT_EQ(6U, mesh->GetSubMeshFast(1).firstByte);
    ASSERT_TRUE(mesh->SetTriangles(nine, 9, 0, false));
    // Growing sub-mesh 0 to nine indices moves sub-mesh 1 to 9 × 2 = 18 bytes, and its indices
    // move with it.
    EXPECT_EQ(18U, mesh->GetSubMeshFast(1).firstByte);
    std::vector<UInt32> out;
    mesh->GetTriangles(out, 1);
    EXPECT_EQ(std::vector<UInt32>(six, six + 6), out);
    // firstVertex and vertexCount span the vertices sub-mesh 1 indexes, 3 through 5.
    EXPECT_EQ(3U, mesh->GetSubMeshFast(1).firstVertex);
    EXPECT_EQ(3U, mesh->GetSubMeshFast(1).vertexCount);

    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(six, 6, 0, false);
    mesh->SetSubMeshCount(3);
    // New sub-meshes start at the end of the six indices, 6 × 2 = 12 bytes, and hold none.
    EXPECT_EQ(12U, mesh->GetSubMeshFast(1).firstByte);
    EXPECT_EQ(12U, mesh->GetSubMeshFast(2).firstByte);
    EXPECT_EQ(0U, mesh->GetSubMeshFast(2).indexCount);
    // Shrinking back to one sub-mesh keeps sub-mesh 0 and its six indices.
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(6U, mesh->GetIndexCount());
    mesh->GetTriangles(out);
    EXPECT_EQ(std::vector<UInt32>(six, six + 6), out);

    // A strip with degenerate windows comes out as its two triangles.
    const UInt32 strip[6] = {0, 1, 2, 2, 3, 4};
    ASSERT_TRUE(mesh->SetTriangles(strip, 6, 0, true));
    EXPECT_EQ(2U, mesh->GetSubMeshFast(0).triangleCount);
    mesh->GetTriangles(out);
    // In the strip 0,1,2,2,3,4, the windows (1,2,2) and (2,2,3) repeat an index and are skipped.
    // The windows (0,1,2) and (2,3,4) remain, and the second comes out as 3,2,4 because it is an
    // odd window.
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 3, 2, 4}), out);
    UInt32 triangle[3] = {};
    EXPECT_TRUE(mesh->GetTriangle(1, triangle));
    EXPECT_EQ(3U, triangle[0]);
    // Only triangles 0 and 1 exist, so index 2 is refused.
    EXPECT_FALSE(mesh->GetTriangle(2, triangle));
    mesh->GetTriangleStrip(out, 0);
    // The strip reads back exactly as it was given.
    EXPECT_EQ(std::vector<UInt32>(strip, strip + 6), out);

    // No sub-mesh at all: nothing to draw, zero bounds in its renderer.
    mesh->SetSubMeshCount(0);
    // With no sub-meshes, any index gives null, including -1.
    EXPECT_EQ(nullptr, GetSubMeshClamped(*mesh, -1));
}

TEST_F(MeshTest, VerticesNormalsAndOptimize)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5)}, {0, 1, 2});
    // The bounds include the unused fourth vertex: centre (0 + 5) / 2 = 2.5 on each axis.
    EXPECT_EQ(Vector3f(2.5F, 2.5F, 2.5F), mesh->GetLocalAABB().m_Center);
    mesh->RecalculateNormals();
    ASSERT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    StrideIterator<Vector3f> n = mesh->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal);
    EXPECT_EQ(Vector3f(0, 0, 1), n[0]);
    EXPECT_EQ(Vector3f(0, 0, 1), n[2]);
    EXPECT_EQ(Vector3f(0, 0, 0), n[3]) << "no triangle uses it";

    // Growing with SetVertices gives the new vertices white colours.
    const ColorRGBAf red[4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    mesh->SetColors(red, 4);
    const std::vector<Vector3f> six(6, Vector3f(1, 1, 1));
    // Positions grow from 4 to 6. The first four keep red (green 0), and the two new ones read
    // white.
    mesh->SetVertices(six.data(), 6);
    ColorRGBAf colors[6];
    mesh->GetColors(colors);
    EXPECT_EQ(1.0F, colors[5].g);
    EXPECT_EQ(0.0F, colors[3].g);

    // Optimize turns a list sub-mesh into one strip.
    Mesh* single = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    single->Optimize();
    std::vector<UInt32> out;
    single->GetTriangleStrip(out, 0);
    EXPECT_EQ((std::vector<UInt32>{2, 0, 1}), out);
    Mesh* pair = Quad();
    pair->Optimize();
    pair->GetTriangleStrip(out, 0);
    EXPECT_EQ((std::vector<UInt32>{3, 2, 1, 0}), out);
    // Edge 0-1 is shared by all three triangles.
    Mesh* fan = MakeMesh(std::vector<Vector3f>(5, Vector3f(0, 0, 0)), {0, 1, 2, 1, 0, 3, 0, 1, 4});
    fan->Optimize();
    EXPECT_EQ(0U, fan->GetSubMeshFast(0).isTriStrip) << "a non-manifold edge leaves the list";
}

TEST_F(MeshTest, SharedBufferUploadsOnceAndPreparesChannels)
{
    Mesh* mesh = Quad();
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetNormals(normals, 4);
    gl.Clear();
    // Seeded with 99 to show that GetSharedVBO overwrites it.
    UInt32 missing = 99;
    VBO* vbo = mesh->GetSharedVBO(kPos | kNormal | kColor, missing);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(0U, missing);
    // Asking for colour, which the mesh lacks, adds a white colour channel, so nothing is missing.
    EXPECT_EQ(kPos | kNormal | kColor, mesh->GetAvailableChannels()) << "white colour added";
    ColorRGBAf colors[4];
    mesh->GetColors(colors);
    EXPECT_EQ(1.0F, colors[2].b);
    EXPECT_EQ(1U, Uploads());
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kPos | kNormal | kColor, missing));
    // A smaller request reuses the buffer built with more channels and does not upload again.
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kPos, missing));
    EXPECT_EQ(1U, Uploads()) << "no change, and the built set does not shrink";
    EXPECT_EQ(vbo, mesh->GetSharedVBO(kPos | kUV, missing));
    // A UV request reports UV as missing instead of adding it.
    EXPECT_EQ(kUV, missing);
    EXPECT_EQ(kPos | kNormal | kColor, mesh->GetAvailableChannels()) << "a missing UV is not added";

    // Tangents are dropped before drawing, and the users hear of it.
    Vezud::GameObject* object = CreateGameObject("User", "MeshFilter", "MeshRenderer", nullptr);
    MeshRenderer* renderer = object->QueryComponent<MeshRenderer>();
    object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    ASSERT_EQ(mesh, renderer->GetCachedMesh());
    const Vector4f tangents[4] = {};
    mesh->SetTangents(tangents, 4);
    // Clears the flags so the check below sees only the dirtying caused by dropping the tangents.
    renderer->ClearDirtyFlags();
    mesh->GetSharedVBO(kPos | kTangent, missing);
    EXPECT_EQ(kTangent, missing);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTangent));
    EXPECT_TRUE(renderer->IsTransformOrBoundsDirty()) << "OnDidModifyMesh reached the renderer";

    // Changed positions upload again; no indices or no positions draw nothing.
    mesh->SetVertices(std::vector<Vector3f>(4, Vector3f(1, 1, 1)).data(), 4);
    gl.Clear();
    mesh->GetSharedVBO(kPos, missing);
    EXPECT_EQ(1U, Uploads());
    Mesh* empty = MakeMesh({Vector3f(0, 0, 0)});
    // A mesh with a position but no triangles has no indices, so it yields no buffer.
    EXPECT_EQ(nullptr, empty->GetSharedVBO(kPos, missing));

    // Destroying the mesh leaves the renderer without it.
    Object::DestroyLocked(mesh);
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
    EXPECT_EQ(nullptr, renderer->GetMeshUsedForRendering());
}

TEST_F(MeshTest, SkinData)
{
    Mesh* mesh = MakeMesh({Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3)});
    BoneInfluence skin[3];
    skin[0].weight[0] = 0.5F;
    skin[0].weight[1] = 0.25F;
    skin[0].weight[2] = 0.25F;
    skin[0].boneIndex[1] = 1;
    skin[1].weight[0] = 1;
    skin[1].boneIndex[0] = 7; // past the bind poses
    skin[2].boneIndex[0] = -1;
    skin[2].weight[2] = 1; // first two weights 0
    skin[2].boneIndex[2] = 1;
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 3));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneInfluences(2));
    // Two-bone influences renormalise the first two weights: 0.5 and 0.25 over 0.75 give 2/3 and
    // 1/3.
    EXPECT_FLOAT_EQ(2.0F / 3.0F, two[0].weight[0]);
    EXPECT_FLOAT_EQ(1.0F / 3.0F, two[0].weight[1]);
    EXPECT_EQ(1.0F, two[2].weight[0]) << "a zero sum gives (1, 0)";
    EXPECT_EQ(0.0F, two[2].weight[1]);
    // The extremes cover stored indices whatever their weight: 7 from vertex 1 and -1 from vertex
    // 2.
    EXPECT_EQ(7, mesh->GetMaxBoneIndex());
    EXPECT_EQ(-1, mesh->GetMinBoneIndex());
    // The one-bone form holds plain indices, one per vertex, and vertex 1's is 7.
    EXPECT_EQ(7, static_cast<const SInt32*>(mesh->GetBoneInfluences(1))[1]);
    // A bone count of 3 gives no influence array.
    EXPECT_EQ(nullptr, mesh->GetBoneInfluences(3));

    Matrix4x4f poses[3];
    mesh->SetBindposes(poses, 3);
    const Mesh::BoundsContainer& bounds = mesh->GetBoneBounds();
    ASSERT_EQ(3U, bounds.size());
    // Only non-zero weights count. Bone 0's box holds vertex 0 alone, and bone 1's holds vertices
    // 0 and 2, giving a max of (1, 0, 3).
    EXPECT_EQ(Vector3f(1, 0, 0), bounds[0].m_Max);
    EXPECT_EQ(Vector3f(1, 0, 3), bounds[1].m_Max);
    EXPECT_GT(bounds[2].m_Min.x, bounds[2].m_Max.x) << "bone 2 unused: an empty box";
    const Vector3f kept[2] = {Vector3f(1, 0, 0), Vector3f(0, 2, 0)};
    // Trimming to two vertices removes vertex 2 and its -1 index.
    mesh->SetVertices(kept, 2);
    EXPECT_EQ(0, mesh->GetMinBoneIndex()) << "the negative index left with its vertex";
    // Null with a count of 0 clears the skin.
    EXPECT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(nullptr, mesh->GetBoneInfluences(4));
}

TEST_F(MeshTest, InstancesClearAndTransformedCopies)
{
    Mesh* mesh = Quad();
    mesh->SetName("Shared");
    Vezud::GameObject* object = CreateGameObject("Owner", "MeshFilter", nullptr);
    MeshFilter* filter = object->QueryComponent<MeshFilter>();
    filter->SetSharedMesh(mesh);
    // The first call makes a copy named with " Instance", and later calls return that same copy.
    Mesh* instance = filter->GetInstantiatedMesh();
    ASSERT_NE(mesh, instance);
    EXPECT_EQ("Shared Instance", instance->GetName());
    EXPECT_EQ(4U, instance->GetVertexCount());
    EXPECT_EQ(instance, filter->GetInstantiatedMesh());
    MeshFilter* other = CreateGameObject("Other", "MeshFilter", nullptr)->QueryComponent<MeshFilter>();
    // A filter with no mesh gets an empty mesh named after its object.
    Mesh* fresh = other->GetInstantiatedMesh();
    EXPECT_EQ("Other", fresh->GetName());
    EXPECT_EQ(0U, fresh->GetVertexCount());

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    const Vector3f normal[4] = {Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)};
    mesh->SetNormals(normal, 4);
    Mesh* copy = ProduceObject<Mesh>();
    // Scale (2,1,1) doubles x: (1,1,0) becomes (2,1,0). The x normal stays unit length, and the
    // copy's local bounds must still equal the source's.
    copy->CopyTransformed(*mesh, scale);
    Vector3f positions[4];
    copy->GetVertices(positions);
    EXPECT_EQ(Vector3f(2, 1, 0), positions[3]);
    EXPECT_EQ(Vector3f(1, 0, 0), copy->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal)[0]);
    EXPECT_EQ(mesh->GetLocalAABB(), copy->GetLocalAABB());

    Matrix4x4f pose;
    mesh->SetBindposes(&pose, 1);
    const AABB bounds = mesh->GetLocalAABB();
    // Clear keeps one sub-mesh, the bind poses and the old bounds, but drops every channel.
    mesh->Clear();
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(0U, mesh->GetAvailableChannels());
    EXPECT_EQ(1U, mesh->GetBindposes().size());
    EXPECT_EQ(bounds, mesh->GetLocalAABB());
}

TEST_F(MeshTest, ScaledCopyFollowsNonUniformScale)
{
    Mesh* mesh = Quad();
    Vezud::GameObject* object = CreateGameObject("Scaled", "MeshFilter", "MeshRenderer", nullptr);
    object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    MeshRenderer* renderer = object->QueryComponent<MeshRenderer>();
    Transform* transform = object->QueryComponent<Transform>();
    auto topY = [](Mesh* drawn)
    {
        Vector3f positions[4];
        drawn->GetVertices(positions);
        return positions[3].y;
    };
    transform->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(mesh, renderer->GetMeshUsedForRendering()) << "uniform scale draws the mesh itself";
    transform->SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer->GetMeshUsedForRendering();
    ASSERT_NE(mesh, copy);
    EXPECT_EQ(2.0F, topY(copy));
    // The copy carries the hide flags GetMeshUsedForRendering sets when it creates it.
    EXPECT_EQ(13, copy->GetHideFlags());
    transform->SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(copy, renderer->GetMeshUsedForRendering()) << "moving keeps the copy";
    transform->SetLocalScale(Vector3f(1, 3, 1));
    // Refilled in place: the same pointer, with the new top y of 3.
    EXPECT_EQ(copy, renderer->GetMeshUsedForRendering()) << "the same copy, refilled";
    EXPECT_EQ(3.0F, topY(copy));
    transform->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(mesh, renderer->GetMeshUsedForRendering());
    // Back at uniform scale the copy is destroyed, not just bypassed.
    EXPECT_EQ(nullptr, renderer->GetScaledMesh());
}

TEST_F(MeshTest, SmallMeshesBatchDynamicallyAndALargeOneDrawsAlone)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    std::vector<BatchInstanceData> instances;
    // Each mesh has position, normal and uv, and four channels are bound. This gives 400 per small
    // mesh and 1200 for the large one, against the cap of 900.
    for (UInt32 vertices : {100U, 100U, 100U, 300U})
    {
        std::vector<Vector3f> positions(vertices), normals(vertices, Vector3f(0, 0, 1));
        std::vector<Vector2f> uvs(vertices);
        std::vector<UInt32> triangles;
        // One triangle for each full group of three vertices. 100 vertices give 33 triangles and
        // leave vertex 99 unused.
        for (UInt32 i = 0; i + 2 < vertices; i += 3)
        {
            positions[i] = Vector3f(float(i), 0, 0);
            positions[i + 1] = Vector3f(float(i) + 1, 0, 0);
            positions[i + 2] = Vector3f(float(i), 1, 0);
            triangles.insert(triangles.end(), {i, i + 1, i + 2});
        }
        Mesh* mesh = MakeMesh(positions, triangles);
        mesh->SetNormals(normals.data(), vertices);
        mesh->SetUv(0, uvs.data(), vertices);
        Vezud::GameObject* object = CreateGameObject("Batched", "MeshFilter", "MeshRenderer", nullptr);
        object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        BatchInstanceData instance;
        instance.renderer = object->QueryComponent<MeshRenderer>();
        // All instances share one transform type, as both batch kinds require.
        instance.xformType = kNoScaleTransform;
        instances.push_back(instance);
    }
    gl.Clear();
    instances[0].renderer->RenderMultiple(instances.data(), instances.size(), channels);
    // One draw of the three batched meshes from the streamed buffer, one of the large mesh from its own.
    EXPECT_EQ(2U, gl.Named("DrawElements").size());
    EXPECT_EQ(1, device->GetFrameStats().batches) << "one batch";
    // All three small meshes went through the single dynamic batch.
    EXPECT_EQ(3, device->GetFrameStats().batchedCalls);
}
