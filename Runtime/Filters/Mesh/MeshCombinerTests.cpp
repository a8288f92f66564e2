/*
 * Tests CombineMeshes on small meshes laid out along the x axis. It covers strip joining, list
 * conversion with channel defaults and matrices, skin concatenation with renumbered bones, and
 * each refusal leaving the output's vertex and index counts unchanged. Output meshes are reused
 * across calls, so a later call replaces what an earlier one built.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class MeshCombinerTest : public SceneTest
{
protected:
    // A mesh of count vertices along x with one sub-mesh of the indices.
    static Mesh* MakeMesh(UInt32 count, const std::vector<UInt32>& indices, bool strip)
    {
        Mesh* mesh = ProduceObject<Mesh>();
        std::vector<Vector3f> positions;
        for (UInt32 i = 0; i < count; ++i)
            positions.push_back(Vector3f(float(i), 0, 0));
        mesh->SetVertices(positions.data(), count);
        mesh->SetSubMeshCount(1);
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), UInt32(indices.size()), 0, strip));
        return mesh;
    }
    static MeshCombineInstance Instance(Mesh* mesh, int subMesh = 0)
    {
        MeshCombineInstance instance;
        instance.mesh = mesh;
        instance.subMeshIndex = subMesh;
        return instance;
    }
};

TEST_F(MeshCombinerTest, StripsJoinListsMixAndChannelsTakeTheirDefaults)
{
    Mesh* five = MakeMesh(5, {0, 1, 2, 3, 4}, true);
    Mesh* four = MakeMesh(4, {0, 1, 2, 3}, true);
    Mesh* output = ProduceObject<Mesh>();
    // The null source is skipped: the output has 5 + 4 vertices, and the second strip's indices
    // start at 5.
    CombineMeshes({Instance(five), Instance(nullptr), Instance(four)}, *output, true, false);
    ASSERT_EQ(output->GetSubMeshCount(), 1);
    EXPECT_TRUE(output->GetSubMeshFast(0).isTriStrip);
    std::vector<UInt32> strip;
    ASSERT_TRUE(output->GetTriangleStrip(strip, 0));
    // The strip 0 to 4, then 4 repeated to make an even count, then 5 twice more before 5 6 7 8.
    EXPECT_EQ(strip, (std::vector<UInt32>{0, 1, 2, 3, 4, 4, 5, 5, 5, 6, 7, 8}));
    EXPECT_EQ(output->GetVertexCount(), 9u);

    // With a list, both become lists; a source with normals gives the one without (0, 1, 0); unmerged, one
    // sub-mesh each, the second placed by its matrix.
    Mesh* list = MakeMesh(3, {0, 1, 2}, false);
    const Vector3f normals[3] = {Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)};
    list->SetNormals(normals, 3);
    MeshCombineInstance moved = Instance(list);
    moved.transform.SetTranslate(Vector3f(0, 10, 0));
    // four is a strip now mixed with a list, so both come out as lists, and the translation
    // applies only to the second source.
    CombineMeshes({Instance(four), moved}, *output, false, true);
    ASSERT_EQ(output->GetSubMeshCount(), 2);
    std::vector<UInt32> first, second;
    ASSERT_TRUE(output->GetTriangles(first, 0));
    ASSERT_TRUE(output->GetTriangles(second, 1));
    // The strip 0 1 2 3 becomes triangles 0 1 2 and 2 1 3, the second reversed; the list's indices
    // move past four's 4 vertices.
    EXPECT_EQ(first, (std::vector<UInt32>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(second, (std::vector<UInt32>{4, 5, 6}));
    EXPECT_FALSE(output->GetSubMeshFast(0).isTriStrip);
    StrideIterator<Vector3f> n = output->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal);
    ASSERT_FALSE(n.IsNull());
    EXPECT_EQ(n[0], Vector3f(0, 1, 0));
    // The translation moves positions but not normals, so this normal stays (1, 0, 0).
    EXPECT_EQ(n[4], Vector3f(1, 0, 0));
    std::vector<Vector3f> positions(output->GetVertexCount());
    output->GetVertices(positions.data());
    // The list's vertex 1, at (1, 0, 0), moved by (0, 10, 0).
    EXPECT_EQ(positions[5], Vector3f(1, 10, 0));
}

TEST_F(MeshCombinerTest, SkinsAreConcatenatedWithBonesRenumbered)
{
    Mesh* a = MakeMesh(3, {0, 1, 2}, false);
    Mesh* plain = MakeMesh(3, {0, 1, 2}, false);
    Mesh* b = MakeMesh(3, {0, 1, 2}, false);
    std::vector<BoneInfluence> influences(3);
    for (BoneInfluence& influence : influences)
        influence.weight[0] = 1.0F;
    // Only vertex 2 uses bone 2; the others use bone 0 with weight 1.
    influences[2].boneIndex[0] = 2;
    a->SetBoneWeights(influences.data(), 3);
    b->SetBoneWeights(influences.data(), 3);
    const Matrix4x4f poses[3] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    a->SetBindposes(poses, 3);
    // b has one pose, so the output gets 3 + 0 + 1 poses.
    b->SetBindposes(poses, 1);
    Mesh* output = ProduceObject<Mesh>();
    CombineMeshes({Instance(a), Instance(plain), Instance(b)}, *output, true, false);
    ASSERT_EQ(output->GetBoneWeights().size(), 9u);
    EXPECT_EQ(output->GetBindposes().size(), 4u);
    EXPECT_EQ(output->GetBoneWeights()[2].boneIndex[0], 2);
    EXPECT_EQ(output->GetBoneWeights()[4].weight[0], 0.0F) << "the unskinned source has no influences";
    EXPECT_EQ(output->GetBoneWeights()[6].boneIndex[0], 3) << "bone 0 of the second skin follows the first's three";
    EXPECT_EQ(output->GetBoneWeights()[8].boneIndex[0], 5);
}

TEST_F(MeshCombinerTest, RefusalsLeaveTheOutputAlone)
{
    Mesh* strip = MakeMesh(4, {0, 1, 2, 3}, true);
    Mesh* list = MakeMesh(3, {0, 1, 2}, false);
    Mesh* big = MakeMesh(65000, {0, 1, 2}, false);
    Mesh* more = MakeMesh(536, {0, 1, 2}, false);
    struct Case
    {
        MeshCombineInstances instances;
        const char* error;
    };
    // The output starts with 3 vertices and 3 indices, and every refusal must leave both counts.
    Mesh* output = MakeMesh(3, {0, 1, 2}, false);
    const Case cases[] = {
        {{Instance(strip), Instance(output)}, "Output mesh can't be the same as one of the input meshes!"},
        {{Instance(strip, 1)}, "Submesh index out of range: 1!"},
        {{Instance(list), Instance(strip, 1)}, "Submesh index out of range!"},
        {{Instance(big), Instance(more)}, "Combining meshes of 65536 vertices in all; a mesh holds at most 65535."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case, so one case's message can't satisfy another's check.
        LogCapture log;
        CombineMeshes(c.instances, *output, true, false);
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        EXPECT_EQ(output->GetVertexCount(), 3u) << c.error;
        EXPECT_EQ(output->GetIndexCount(), 3u) << c.error;
    }
    // One vertex less fits.
    Mesh* fewer = MakeMesh(535, {0, 1, 2}, false);
    CombineMeshes({Instance(big), Instance(fewer)}, *output, true, false);
    EXPECT_EQ(output->GetVertexCount(), 65535u);
}
} // namespace
