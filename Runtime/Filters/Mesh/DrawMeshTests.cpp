/*
 * Tests the mesh drawing routines on a mesh of three one-triangle sub-meshes, using a RecordingVBO
 * to see which index ranges are drawn and the recorded device calls in gl to see matrix loads,
 * Enable calls and draws. The first test covers sub-mesh index clamping, drawing every sub-mesh
 * with -1, the missing-channel mask, and drawing nothing for meshes without sub-meshes or indices.
 * The second checks the draw's model-view with and without a current camera, and that view and
 * world are put back.
 */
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
    // The first index byte of each DrawVBO call, in call order; the fixture's sub-meshes start at
    // 0, 6 and 12.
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
    Mesh mesh{kMemBaseObject, kCreateObjectDefault};
    ChannelAssigns channels;

    void SetUp() override
    {
        RecordedDeviceInstance::SetUp();
        // Three sub-meshes of one triangle each, at bytes 0, 6 and 12.
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh.SetVertices(positions, 3);
        mesh.SetSubMeshCount(3);
        const UInt32 triangle[3] = {0, 1, 2};
        for (UInt32 i = 0; i < 3; ++i)
            mesh.SetTriangles(triangle, 3, i, false);
        // The pass reads positions and normals while the mesh only has positions, so normals come
        // back as missing.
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
    // Expected first bytes per subset: in-range indices draw their own sub-mesh, while indices
    // past the end and negative ones, -1 included, draw the last one at byte 12.
    const Case cases[] = {{0, {0}}, {2, {12}}, {7, {12}}, {-5, {12}}, {-1, {12}}};
    for (const Case& c : cases)
    {
        vbo.drawnFirstBytes.clear();
        DrawMeshSubsetFromBuffer(vbo, mesh, channels, c.subset, 0);
        EXPECT_EQ(vbo.drawnFirstBytes, c.drawn) << c.subset;
    }
    // -1 with a matrix draws every sub-mesh from the mesh's own buffer.
    gl.Clear();
    // Goes through the mesh's shared buffer and the recorded device, so each sub-mesh shows up as
    // one DrawElements call.
    DrawMeshWithMatrix(channels, mesh, Matrix4x4f(), -1, 0);
    EXPECT_EQ(gl.Named("DrawElements").size(), 3u);
    // The pass reads normals, which the mesh lacks.
    UInt32 missing = 0;
    // Mirrors the upload the draws above made; only the normal bit of the requested mask is
    // missing.
    ASSERT_NE(mesh.GetSharedVBO(channels.sourceMask, missing), nullptr);
    EXPECT_EQ(missing, 1u << kShaderChannelNormal);

    // No sub-meshes, or no indices: nothing drawn for any subset.
    Mesh empty(kMemBaseObject, kCreateObjectDefault);
    empty.SetVertices(&Vector3f::zero, 1);
    empty.SetSubMeshCount(0);
    // empty has no sub-mesh records at all, while unindexed keeps its default sub-mesh but has an
    // empty index buffer, so GetSharedVBO gives it no buffer.
    Mesh unindexed(kMemBaseObject, kCreateObjectDefault);
    unindexed.SetVertices(&Vector3f::zero, 1);
    vbo.drawnFirstBytes.clear();
    gl.Clear();
    for (int subset : {-1, 0, 3})
    {
        DrawMeshWithMatrix(channels, empty, Matrix4x4f(), subset, 0);
        DrawMeshSubset(channels, empty, subset);
        DrawMeshSubsetFromBuffer(vbo, empty, channels, subset, 0);
        DrawMeshSubset(channels, unindexed, subset);
    }
    EXPECT_TRUE(vbo.drawnFirstBytes.empty());
    EXPECT_TRUE(gl.Named("DrawElements").empty());
}

TEST_F(MeshDrawing, DrawMeshWithMatrixRestoresViewAndWorld)
{
    // The view moves z by -5, the world scales by 2 and the object moves by (1, 2, 3); during the
    // draw the object matrix stands in for the world, so the model-view's z translation is the
    // view's plus 3.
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
        // The draw's model-view is the first matrix load without a camera and the second with one;
        // element 14 is the z translation: -5 + 3 = -2, or -9 + 3 = -6 under the camera.
        EXPECT_EQ(loads[current ? 1 : 0].args[14], viewZ + 3.0F) << (current != nullptr);
        // Both passes end with the original view (z -5) and world (scale 2) back on the device.
        EXPECT_EQ(device->GetViewMatrix().m_Data[14], -5.0F);
        EXPECT_EQ(device->GetWorldMatrix().m_Data[0], 2.0F);
        // Transform type 2: rescaled normals (sent once).
        if (current == nullptr)
        {
            EXPECT_EQ(gl.Named("Enable"), GLCalls{(GLCall{"Enable", {GL_RESCALE_NORMAL}})});
        }
    }
    renderManager.SetCurrentCamera(nullptr);

    Mesh empty(kMemBaseObject, kCreateObjectDefault);
    // A mesh with nothing to draw still has the matrices put back.
    DrawMeshWithMatrix(channels, empty, object, -1, 0);
    EXPECT_EQ(device->GetViewMatrix().m_Data[14], -5.0F);
    EXPECT_EQ(device->GetWorldMatrix().m_Data[0], 2.0F);
}
