/*
 * Checks the skinning cycle on a recorded device. One vertex buffer is filled, skinned with a
 * single translating bone and read back. Two failure paths follow: a target that cannot be mapped,
 * and a bone count that no routine handles. Each request gets a newly allocated bone buffer,
 * because SkinOnDevice frees that buffer whatever the outcome.
 */
#include "Runtime/Filters/Deformation/SkinningJobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Testing/GfxDeviceFixtures.h"
#include "Testing/LogCapture.h"

namespace
{
class SkinningJobs : public RecordedDeviceInstance
{
};
} // namespace

TEST_F(SkinningJobs, RequestsSkinIntoTheirMappedBufferWhichIsUploaded)
{
    // Position and two texture sets (a 16-byte block, the 4-word kernel), one bone translating by (1, 2, 3).
    struct Vertex
    {
        float p[3];
        float uv[4];
    };
    std::vector<Vertex> vertices = {{{0, 0, 0}, {1, 2, 3, 4}}, {{5, 5, 5}, {5, 6, 7, 8}}};
    std::vector<float> positions, uvs0, uvs1;
    for (const Vertex& v : vertices)
    {
        positions.insert(positions.end(), v.p, v.p + 3);
        uvs0.insert(uvs0.end(), v.uv, v.uv + 2);
        uvs1.insert(uvs1.end(), v.uv + 2, v.uv + 4);
    }
    VertexBufferData data;
    data.channel[kShaderChannelVertex] = positions.data();
    data.channel[kShaderChannelTexCoord0] = uvs0.data();
    data.channel[kShaderChannelTexCoord1] = uvs1.data();
    data.vertexCount = 2;
    VBO* vbo = device->CreateVBO();
    vbo->UpdateVertexData(data);
    // The stride check ties the buffer's layout to sizeof(Vertex), seven floats or 28 bytes, which
    // the request also uses as inStride and outStride.
    ASSERT_EQ(vbo->GetStride(), 28);

    Matrix4x4f bone;
    bone.SetTranslate(Vector3f(1, 2, 3));
    // Each vertex takes its single influence from bone 0, the only matrix in boneMatrices.
    const SInt32 influences[2] = {0, 0};
    SkinningRequest request;
    request.bonesPerVertex = 1;
    request.influences = influences;
    request.boneCount = 1;
    request.inVertices = vertices.data();
    request.inStride = request.outStride = sizeof(Vertex);
    // After the 12-byte position, the next 16 bytes (the four texture floats) are copied through
    // unchanged rather than transformed.
    request.copyDataOffset = 12;
    request.copyDataSize = 16;
    request.vertexCount = 2;
    request.boneMatrices = &bone;
    // SkinOnDevice frees this, so each later request below allocates its own.
    request.allocatedBuffer = VEZUD_MALLOC(kMemSkinning, 64);

    BeginSkinning(1);
    EXPECT_TRUE(IsSkinningInProgress());
    // Clearing the recorded calls means the BufferData count below sees only this job's upload.
    gl.Clear();
    EXPECT_TRUE(SkinOnDevice(request, vbo));
    EXPECT_EQ(GetSkinningJobCount(), 1);
    EXPECT_EQ(gl.Named("BufferData").size(), 1u) << "unmapping uploads";
    EndSkinning();
    EXPECT_FALSE(IsSkinningInProgress());
    EXPECT_EQ(GetSkinningJobCount(), 0);

    VertexBufferData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped));
    const float* out = static_cast<const float*>(mapped.channel[kShaderChannelVertex]);
    // Vertex (0,0,0) moved by (1,2,3) gives 1,2,3 followed by its copied 1,2,3,4, and vertex
    // (5,5,5) gives 6,7,8 followed by 5,6,7,8.
    const float expected[14] = {1, 2, 3, 1, 2, 3, 4, 6, 7, 8, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(out, expected, sizeof(expected)), 0);
    vbo->UnmapVertexStream();

    // A buffer that cannot be mapped (no vertices yet): false, the bone buffer still released.
    VBO* empty = device->CreateVBO();
    request.allocatedBuffer = VEZUD_MALLOC(kMemSkinning, 64);
    BeginSkinning(1);
    EXPECT_FALSE(SkinOnDevice(request, empty));
    EndSkinning();
    device->DeleteVBO(empty);

    // A request no routine skins (3 bones a vertex) fails, so its stale buffer is not drawn.
    request.bonesPerVertex = 3;
    request.allocatedBuffer = VEZUD_MALLOC(kMemSkinning, 64);
    BeginSkinning(1);
    {
        // The capture is scoped so that it holds only the error this request logs.
        LogCapture log;
        EXPECT_FALSE(SkinOnDevice(request, vbo));
        EXPECT_TRUE(log.Contains("Skinning takes 1, 2 or 4 bones per vertex, not 3"));
    }
    EndSkinning();
    device->DeleteVBO(vbo);
}
