/*
 * Checks the skinning paths on small interleaved buffers. SkinMeshFast is compared with
 * SkinPlain's reference output, CheckBoneIndices with expected log text, the portable routine with
 * the kernels byte for byte, and DeformSkinnedMesh with hand-worked positions. Output buffers
 * start filled with a marker byte, so a refused call can be shown to write nothing and a write
 * past the vertices is caught. Request builds one fixed two-bone set-up; RandomSkin builds seeded
 * random ones per layout.
 */
#include "Runtime/Filters/Deformation/SkinMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/VFPSkinning.h"
#include "Testing/LogCapture.h"

namespace
{
// Each Request holds three vertices.
constexpr int kCount = 3;

struct Request
{
    std::vector<Matrix4x4f> matrices = std::vector<Matrix4x4f>(2);
    std::vector<UInt8> source;
    std::vector<UInt8> destination;
    std::vector<UInt32> influences; // 2 bones: weights 0.75 and 0.25 of bones 0 and 1
    SkinningRequest info;

    Request(bool normals, bool tangents, int blockSize)
    {
        // Bone 0 scales by (2, 3, 4) and bone 1 gets 8 in m_Data[12], so the two bones transform
        // differently and the weights matter.
        matrices[0].SetScale(Vector3f(2.0F, 3.0F, 4.0F));
        matrices[1].m_Data[12] = 8.0F;
        // Builds the packed stride; normals, tangents and an 8-byte block give 12 + 12 + 8 + 16 =
        // 48.
        const int stride = 12 + (normals ? 12 : 0) + blockSize + (tangents ? 16 : 0);
        source.resize(stride * kCount);
        // Each float is 0.5 times its index plus one (0.5, 1.0, 1.5 ...), distinct and exact, so a
        // misplaced attribute shows.
        for (size_t i = 0; i + 4 <= source.size(); i += 4)
        {
            const float f = 0.5F * float(i / 4 + 1);
            std::memcpy(&source[i], &f, 4);
        }
        // 16 spare bytes past the vertices catch overruns, and 0xCD marks bytes never written.
        destination.assign(source.size() + 16, 0xCD);
        const float w0 = 0.75F, w1 = 0.25F;
        for (int v = 0; v < kCount; ++v)
        {
            // The record is {w0, w1, i0, i1}; the weight words are overwritten below, and the
            // indices stay 0 and 1.
            UInt32 record[4] = {0, 0, 0, 1};
            std::memcpy(&record[0], &w0, 4);
            std::memcpy(&record[1], &w1, 4);
            influences.insert(influences.end(), record, record + 4);
        }
        info.bonesPerVertex = 2;
        info.influences = influences.data();
        info.boneCount = 2;
        info.inVertices = source.data();
        info.outVertices = destination.data();
        info.inStride = info.outStride = stride;
        info.copyDataOffset = normals ? 24 : 12;
        info.copyDataSize = blockSize;
        info.normalOffset = 12;
        info.tangentOffset = info.copyDataOffset + blockSize;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.vertexCount = kCount;
        info.boneMatrices = matrices.data();
    }

    bool Untouched() const
    {
        for (UInt8 b : destination)
            if (b != 0xCD)
                return false;
        return true;
    }
};
} // namespace

TEST(SkinMeshFast, SkinsTheKernelLayoutsAndLeavesTheRestToTheGeneralRoutine)
{
    struct Case
    {
        const char* what;
        bool normals, tangents;
        int blockSize;
        void (*change)(SkinningRequest&);
        bool skinned;
    };
    // Only the first three cases match a kernel layout. Each other case breaks one rule
    // SkinMeshFast checks: block size, tangents without normals, bone count, stride (the chained
    // assignment widens both by 4) or block offset (28 instead of 24).
    const Case cases[] = {
        {"P, two words", false, false, 8, nullptr, true},
        {"PN, four words", true, false, 16, nullptr, true},
        {"PNT, two words", true, true, 8, nullptr, true},
        {"colour and one texture set: 12 bytes", true, false, 12, nullptr, false},
        {"20 bytes", true, true, 20, nullptr, false},
        {"9 bytes", true, false, 9, nullptr, false},
        {"no block", true, false, 0, nullptr, false},
        {"tangents without normals", false, true, 8, nullptr, false},
        {"3 bones per vertex", true, false, 8, [](SkinningRequest& r) { r.bonesPerVertex = 3; }, false},
        {"stride wider than the vertex", true, false, 8, [](SkinningRequest& r) { r.inStride = r.outStride += 4; },
         false},
        {"block not after the normal", true, false, 8, [](SkinningRequest& r) { r.copyDataOffset = 28; }, false},
    };
    for (const Case& c : cases)
    {
        Request request(c.normals, c.tangents, c.blockSize);
        if (c.change)
            c.change(request.info);
        // ASSERT stops the test on a wrong answer, since the byte checks below assume it.
        ASSERT_EQ(SkinMeshFast(request.info), c.skinned) << c.what;
        if (!c.skinned)
        {
            EXPECT_TRUE(request.Untouched()) << c.what;
            continue;
        }
        const SkinLayout layout = !c.normals ? kSkinP : (c.tangents ? kSkinPNT : kSkinPN);
        std::vector<UInt8> expected(request.source.size());
        // SkinPlain gets the same two bones, layout and word count, and writes into a buffer the
        // size of the vertices alone.
        SkinPlain(2, layout, c.blockSize / 4, request.matrices.data(), request.source.data(),
                  request.source.data() + request.source.size(), request.influences.data(), expected.data());
        EXPECT_EQ(std::memcmp(request.destination.data(), expected.data(), expected.size()), 0) << c.what;
        // Bytes past the vertices must keep 0xCD.
        for (size_t i = expected.size(); i < request.destination.size(); ++i)
            EXPECT_EQ(request.destination[i], 0xCD) << c.what << ": written past the output at " << i;
    }

    // No vertices: true, nothing written.
    Request empty(true, false, 8);
    // Zero vertices still meet the layout, so true is expected with nothing written.
    empty.info.vertexCount = 0;
    EXPECT_TRUE(SkinMeshFast(empty.info));
    EXPECT_TRUE(empty.Untouched());
}

TEST(SkinMeshInfo, CheckBoneIndicesRefusesIndicesOutsideTheBones)
{
    struct Case
    {
        int bones;
        std::vector<SInt32> indices; // per vertex, bones at a time
        const char* error;           // null when accepted
    };
    // boneCount is 3 below, so indices 0 to 2 pass. The error names the first bad index and its
    // vertex; with two bones, {0, 1, 1, 3} fails at vertex 1.
    const Case cases[] = {
        {1, {0, 2, 1}, nullptr},
        {2, {0, 1, 2, 2}, nullptr},
        {4, {0, 1, 2, 0}, nullptr},
        {1, {0, -1}, "Bone index -1 of vertex 1 is out of range (the mesh has 3 bones)"},
        {2, {0, 1, 1, 3}, "Bone index 3 of vertex 1 is out of range (the mesh has 3 bones)"},
        {4, {0, 1, 2, -7}, "Bone index -7 of vertex 0 is out of range (the mesh has 3 bones)"},
        {3, {0, 1, 2}, "Skinning takes 1, 2 or 4 bones per vertex, not 3"},
    };
    for (const Case& c : cases)
    {
        // Weights (any value) then indices, as the records lie.
        std::vector<UInt32> records;
        // Four indices at two bones make two vertices, and the three-bone case makes one.
        const int vertices = static_cast<int>(c.indices.size()) / c.bones;
        for (int v = 0; v < vertices; ++v)
        {
            // The weight words are filler, since only indices are checked.
            if (c.bones > 1)
                records.insert(records.end(), c.bones, 0x3F800000u);
            for (int k = 0; k < c.bones; ++k)
                records.push_back(static_cast<UInt32>(c.indices[v * c.bones + k]));
        }
        SkinMeshInfo info;
        info.bonesPerVertex = c.bones;
        info.influences = records.data();
        info.boneCount = 3;
        info.vertexCount = vertices;
        LogCapture log;
        EXPECT_EQ(info.CheckBoneIndices(), c.error == nullptr) << c.bones << " bones";
        // Failures must log their message, and accepted cases must log nothing.
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
    }

    // A null influence pointer with 4 vertices is refused before any record is read.
    SkinMeshInfo missing;
    missing.bonesPerVertex = 1;
    missing.vertexCount = 4;
    LogCapture log;
    EXPECT_FALSE(missing.CheckBoneIndices());
    EXPECT_TRUE(log.Contains("Skinning 4 vertices without bone influences"));
}

namespace
{
// Seeded vertices, matrices and influences of a bone count for one layout.
struct RandomSkin
{
    // There are five matrices, and bone draws of 0 to 4 stay within them, so every random index is
    // valid.
    std::vector<Matrix4x4f> matrices = std::vector<Matrix4x4f>(5);
    std::vector<UInt8> source, kernel, portable;
    std::vector<UInt32> influences;
    SkinningRequest info;

    RandomSkin(int bones, bool normals, bool tangents, int words, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-3.0F, 3.0F);
        std::uniform_int_distribution<UInt32> bone(0, 4);
        for (Matrix4x4f& m : matrices)
            for (float& e : m.m_Data)
                e = value(random);
        // A words value of 3 gives the 12-byte block that the kernels refuse.
        const int stride = 12 + (normals ? 12 : 0) + 4 * words + (tangents ? 16 : 0);
        constexpr int kVertices = 37;
        source.resize(size_t(stride) * kVertices);
        for (size_t i = 0; i + 4 <= source.size(); i += 4)
        {
            const float f = value(random);
            std::memcpy(&source[i], &f, 4);
        }
        // The markers differ, so a byte left unwritten by either routine would differ between the
        // two outputs.
        kernel.assign(source.size(), 0xCD);
        portable.assign(source.size(), 0xAB);
        for (int v = 0; v < kVertices; ++v)
        {
            // One-bone records hold no weights; the other weights are absolute random values and
            // are not normalised.
            for (int k = 0; bones > 1 && k < bones; ++k)
            {
                const float w = std::abs(value(random));
                UInt32 bits;
                std::memcpy(&bits, &w, 4);
                influences.push_back(bits);
            }
            for (int k = 0; k < bones; ++k)
                influences.push_back(bone(random));
        }
        info.bonesPerVertex = bones;
        info.influences = influences.data();
        info.boneCount = int(matrices.size());
        info.inVertices = source.data();
        info.inStride = info.outStride = stride;
        info.normalOffset = 12;
        info.copyDataOffset = normals ? 24 : 12;
        info.copyDataSize = 4 * words;
        info.tangentOffset = info.copyDataOffset + info.copyDataSize;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.vertexCount = kVertices;
        info.boneMatrices = matrices.data();
    }
};
} // namespace

// The portable routine gives the kernels' bytes on every layout the kernels take.
TEST(SkinMeshPortable, MatchesTheKernelsBitForBit)
{
    // Each of the 18 combinations gets its own seed, counting up from 11.
    unsigned seed = 11;
    for (int bones : {1, 2, 4})
        for (int layout = 0; layout < 3; ++layout)
            for (int words : {2, 4})
            {
                // Layout 0 is positions only, 1 adds normals and 2 adds tangents.
                RandomSkin skin(bones, layout != 0, layout == 2, words, seed++);
                skin.info.outVertices = skin.kernel.data();
                ASSERT_TRUE(SkinMeshFast(skin.info));
                skin.info.outVertices = skin.portable.data();
                ASSERT_TRUE(SkinMeshPortable(skin.info));
                EXPECT_EQ(skin.kernel, skin.portable) << bones << " bones, layout " << layout << ", " << words;
            }
}

// A bar of two bones, the second moved up by 8: one vertex at (1, 0, 0) under 1, 2 and 4 bones a vertex; the
// two-bone weights are the mesh's renormalised pair of 0.5 and 0.3. Three bones a vertex fail without writing.
// A colour channel (a 12-byte block) takes the portable routine with the kernels' results.
TEST(DeformSkinnedMesh, SkinsTheBarAndRefusesThreeBonesAVertex)
{
    std::vector<Matrix4x4f> bones(2);
    // Bone 0 is left as constructed, and bone 1 adds 8 to y.
    bones[1].m_Data[13] = 8.0F;
    struct Case
    {
        int bonesPerVertex;
        std::vector<float> weights;
        std::vector<SInt32> indices;
        float y;
    };
    // Expected y: one bone at index 1 gives 8. Weights 0.625 and 0.375 (0.5 and 0.3 over 0.8) give
    // 0.375 × 8 = 3. Indices 0, 1, 1, 0 at 0.25 each give bone 1 a weight of 0.5 and y = 4. Three
    // bones give 0, since nothing is written.
    const Case cases[] = {
        {1, {}, {1}, 8.0F},
        {2, {0.625F, 0.375F}, {0, 1}, 3.0F},
        {4, {0.25F, 0.25F, 0.25F, 0.25F}, {0, 1, 1, 0}, 4.0F},
        {3, {0.25F, 0.25F, 0.5F}, {0, 1, 1}, 0.0F},
    };
    for (const Case& c : cases)
    {
        // Position, normal, colour and UV0.
        const float vertex[9] = {1, 0, 0, 0, 0, 1, 0, 0.5F, 0.25F};
        // The output is zero-filled, so a refused call leaves every float 0.
        float out[9] = {};
        std::vector<UInt32> record;
        for (float w : c.weights)
        {
            UInt32 bits;
            std::memcpy(&bits, &w, 4);
            record.push_back(bits);
        }
        for (SInt32 index : c.indices)
            record.push_back(UInt32(index));
        SkinningRequest info;
        info.bonesPerVertex = c.bonesPerVertex;
        info.influences = record.data();
        info.boneCount = 2;
        info.inVertices = vertex;
        info.outVertices = out;
        // One 36-byte vertex with a 12-byte block makes SkinMeshFast refuse, so 1, 2 and 4 bones
        // all go through the portable routine.
        info.inStride = info.outStride = sizeof(vertex);
        info.normalOffset = 12;
        info.copyDataOffset = 24;
        info.copyDataSize = 12;
        info.skinNormals = true;
        info.vertexCount = 1;
        info.boneMatrices = bones.data();
        const bool skinned = DeformSkinnedMesh(info);
        EXPECT_EQ(skinned, c.bonesPerVertex != 3) << c.bonesPerVertex;
        // x and the normal stay unchanged since both bones only translate, and the block is
        // copied; a refused call expects all zeros.
        const float expected[9] = {skinned ? 1.0F : 0.0F, c.y, 0, 0, 0, skinned ? 1.0F : 0.0F, 0, skinned ? 0.5F : 0.0F,
                                   skinned ? 0.25F : 0.0F};
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(out[i], expected[i]) << c.bonesPerVertex << " bones, float " << i;
    }

    // The same vertices without the colour: the kernels, with the same positions and normals.
    RandomSkin withColour(2, true, false, 3, 5), withoutColour(2, true, false, 2, 5);
    // Share the source positions and normals: copy the first 24 bytes of each vertex.
    for (int v = 0; v < withColour.info.vertexCount; ++v)
        std::memcpy(&withoutColour.source[size_t(v * withoutColour.info.inStride)],
                    &withColour.source[size_t(v * withColour.info.inStride)], 24);
    // Both use seed 5, but the differing source sizes shift the later random draws. So positions
    // and normals are copied above, and influences and matrices here.
    withoutColour.influences = withColour.influences;
    withoutColour.matrices = withColour.matrices;
    // The info pointers are taken again because the vector assignments may move the storage they
    // pointed to.
    withoutColour.info.influences = withoutColour.influences.data();
    withoutColour.info.boneMatrices = withoutColour.matrices.data();
    withColour.info.outVertices = withColour.portable.data();
    withoutColour.info.outVertices = withoutColour.kernel.data();
    // The 12-byte block must refuse the fast path so that DeformSkinnedMesh uses the portable
    // routine.
    ASSERT_FALSE(SkinMeshFast(withColour.info));
    ASSERT_TRUE(DeformSkinnedMesh(withColour.info));
    ASSERT_TRUE(SkinMeshFast(withoutColour.info));
    // Only the first 24 bytes of each vertex, position and normal, are compared, because the
    // blocks differ in size.
    for (int v = 0; v < withColour.info.vertexCount; ++v)
        EXPECT_EQ(std::memcmp(&withColour.portable[size_t(v * withColour.info.inStride)],
                              &withoutColour.kernel[size_t(v * withoutColour.info.inStride)], 24),
                  0)
            << "vertex " << v;
}
