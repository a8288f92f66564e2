#include "Runtime/Filters/Mesh/DrawMesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Testing/GfxDeviceFixtures.h"

namespace
{
// A vertex buffer that keeps the first index byte of every draw.
class RecordingVBO : public VBO
{
public:
    std::vector<UInt32> drawnFirstBytes;
    std::vector<UInt32> missing;
    void UpdateVertexData(const VertexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, UInt32 firstIndexByte, UInt32, bool, UInt32, UInt32, UInt32,
                 UInt32 missingChannels) override
    {
        drawnFirstBytes.push_back(firstIndexByte);
        missing.push_back(missingChannels);
    }
    void DrawCustomIndexed(const ChannelAssigns&, const UInt16*, UInt32, bool, UInt32, UInt32, UInt32, UInt32) override
    {
    }
    void Recreate() override {}
    bool MapVertexStream(VertexBufferData&) override { return false; }
    void UnmapVertexStream() override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetVertexSize() const override { return 0; }
};

class MeshDrawing : public RecordedDeviceInstance
{
protected:
    RecordingVBO vbo;
    Mesh mesh;
    ChannelAssigns channels;

    void SetUp() override
    {
        RecordedDeviceInstance::SetUp();
        SubMesh subs[3];
        for (int i = 0; i < 3; ++i)
            subs[i].firstByte = 100 * i;
        mesh.SetSubMeshes(subs, 3);
        mesh.SetSharedVBO(&vbo, 1u << kShaderChannelVertex);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
};
} // namespace

TEST_F(MeshDrawing, SubsetsPastTheLastDrawTheLastAndMinusOneDrawsAll)
{
    struct Case
    {
        int subset;
        std::vector<UInt32> drawn;
    };
    const Case cases[] = {{0, {0}}, {2, {200}}, {7, {200}}, {-5, {200}}, {-1, {0, 100, 200}}};
    for (const Case& c : cases)
    {
        vbo.drawnFirstBytes.clear();
        DrawMeshWithMatrix(channels, mesh, Matrix4x4f(), c.subset, 0);
        EXPECT_EQ(vbo.drawnFirstBytes, c.drawn) << c.subset;
    }
    // DrawMeshSubset itself takes -1 as past the end too.
    vbo.drawnFirstBytes.clear();
    DrawMeshSubset(channels, mesh, -1);
    EXPECT_EQ(vbo.drawnFirstBytes, std::vector<UInt32>{200});
    // The pass reads normals, which the mesh lacks.
    EXPECT_EQ(vbo.missing.back(), 1u << kShaderChannelNormal);

    // No sub-meshes, or no buffer: nothing drawn for any subset.
    Mesh empty;
    empty.SetSharedVBO(&vbo, 1);
    vbo.drawnFirstBytes.clear();
    for (int subset : {-1, 0, 3})
    {
        DrawMeshWithMatrix(channels, empty, Matrix4x4f(), subset, 0);
        DrawMeshSubset(channels, empty, subset);
    }
    Mesh unbuffered;
    unbuffered.SetSubMeshes(&mesh.GetSubMeshFast(0), 1);
    DrawMeshSubset(channels, unbuffered, 0);
    EXPECT_TRUE(vbo.drawnFirstBytes.empty());
}

TEST_F(MeshDrawing, DrawMeshWithMatrixRestoresViewAndWorld)
{
    Matrix4x4f view, world, object;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetScale(Vector3f(2, 2, 2));
    object.SetTranslate(Vector3f(1, 2, 3));
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);

    RenderManager renderManager(kMemBaseObject, kCreateObjectDefault);
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, &renderManager);
    Camera camera(kMemBaseObject, kCreateObjectDefault);
    Matrix4x4f cameraView;
    cameraView.SetTranslate(Vector3f(0, 0, -9));
    camera.SetWorldToCameraMatrix(cameraView);
    for (Camera* current : {static_cast<Camera*>(nullptr), &camera})
    {
        renderManager.SetCurrentCamera(current);
        gl.Clear();
        DrawMeshNowWithMatrix(channels, mesh, object, -1);
        const GLCalls loads = gl.Named("LoadMatrixf");
        ASSERT_GE(loads.size(), 2u);
        // The draw's model-view: the camera's view when one is current, else the view in force.
        const float viewZ = current ? -9.0F : -5.0F;
        EXPECT_EQ(loads[current ? 1 : 0].args[14], viewZ + 3.0F) << (current != nullptr);
        EXPECT_EQ(device->GetViewMatrix().m_Data[14], -5.0F);
        EXPECT_EQ(device->GetWorldMatrix().m_Data[0], 2.0F);
        // Transform type 2: rescaled normals (sent once).
        if (current == nullptr)
        {
            EXPECT_EQ(gl.Named("Enable"), GLCalls{(GLCall{"Enable", {GL_RESCALE_NORMAL}})});
        }
    }
    renderManager.SetCurrentCamera(nullptr);

    Mesh empty;
    DrawMeshWithMatrix(channels, empty, object, -1, 0);
    EXPECT_EQ(device->GetViewMatrix().m_Data[14], -5.0F);
    EXPECT_EQ(device->GetWorldMatrix().m_Data[0], 2.0F);
}
