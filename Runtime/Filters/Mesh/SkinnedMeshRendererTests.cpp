#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/ReferenceImage.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// A bar from x = 0 to 2, half a unit high, in two quads: bone 0 at the origin holds x = 0, bone 1 at x = 1 holds
// x = 2, the middle column is shared half and half. Seen from z = -2 by a camera looking along +z.
class SkinnedMeshRendererTest : public CullingSceneTest
{
protected:
    static constexpr int kSize = 32;
    HeadlessGL context{kSize, kSize};
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;
    LogCapture log;
    Transform* bones[2] = {};

    void SetUp() override
    {
        VEZUD_REQUIRE_GL(context);
        ResetGLExtensionCache();
        // The enabled client arrays are remembered per process; a new context starts with none.
        SetClientArrayMask(0);
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        CullingSceneTest::SetUp();
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
    }
    void TearDown() override
    {
        if (device == nullptr)
            return;
        CullingSceneTest::TearDown();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }

    static Mesh* MakeBar()
    {
        Mesh* mesh = ProduceObject<Mesh>();
        const Vector3f positions[] = {Vector3f(0, -0.25f, 0), Vector3f(1, -0.25f, 0), Vector3f(2, -0.25f, 0),
                                      Vector3f(0, 0.25f, 0),  Vector3f(1, 0.25f, 0),  Vector3f(2, 0.25f, 0)};
        mesh->SetVertices(positions, 6);
        const UInt32 triangles[] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
        mesh->SetTriangles(triangles, 12, 0, false);
        BoneInfluence skin[6];
        for (int i = 0; i < 6; ++i)
        {
            const int column = i % 3;
            skin[i].boneIndex[0] = column == 2 ? 1 : 0;
            skin[i].boneIndex[1] = column == 2 ? 0 : 1;
            skin[i].weight[0] = column == 1 ? 0.5f : 1.0f;
            skin[i].weight[1] = column == 1 ? 0.5f : 0.0f;
        }
        mesh->SetBoneWeights(skin, 6);
        Matrix4x4f bindPoses[2];
        bindPoses[1].SetTranslate(Vector3f(-1, 0, 0));
        mesh->SetBindposes(bindPoses, 2);
        return mesh;
    }
    SkinnedMeshRenderer* MakeSkinned(Mesh* mesh, const Vector3f& position = Vector3f(-1, 0, 0))
    {
        Vezud::GameObject* root = CreateGameObject("Bar", "Transform", "SkinnedMeshRenderer", nullptr);
        TransformOf(root).SetPosition(position);
        SkinnedMeshRenderer* renderer = root->QueryComponent<SkinnedMeshRenderer>();
        bones[0] = &TransformOf(CreateGameObject("Bone0", "Transform", nullptr));
        bones[0]->SetParent(&TransformOf(root), Transform::kWorldPositionStays);
        bones[0]->SetLocalPosition(Vector3f(0, 0, 0));
        bones[1] = &TransformOf(CreateGameObject("Bone1", "Transform", nullptr));
        bones[1]->SetParent(bones[0]);
        bones[1]->SetLocalPosition(Vector3f(1, 0, 0));
        renderer->SetBones({PPtr<Transform>(bones[0]), PPtr<Transform>(bones[1])});
        renderer->SetSharedMesh(mesh);
        renderer->SetQuality(2);
        Vezud::Material* material = Vezud::Material::CreateWithShaderText(
            "Shader \"White\" { SubShader { Pass { Cull Off Color (1,1,1,1) } } }", 0);
        renderer->SetMaterial(PPtr<Object>(material), 0);
        Renderer::UpdateChangedRenderers();
        return renderer;
    }
    Camera* MakeSceneCamera()
    {
        Camera* camera = MakeCamera("Main", Vector3f(0, 0, -2));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
    void RenderFrame()
    {
        RenderTexture::SetActive(nullptr, -1);
        Renderer::UpdateChangedRenderers();
        SkinnedMeshRenderer::UpdateAllSkinned();
        renderManager->RenderOffscreenCameras();
        renderManager->RenderOnscreenCameras();
        device->Finish();
    }
    // The skinned positions in the renderer's buffer.
    static std::vector<Vector3f> Skinned(SkinnedMeshRenderer& renderer)
    {
        std::vector<Vector3f> out;
        VBO* buffer = renderer.GetSkinnedBuffer();
        VertexBufferData data;
        if (buffer == nullptr || !buffer->MapVertexStream(data))
            return out;
        const UInt8* p = static_cast<const UInt8*>(data.channel[kShaderChannelVertex]);
        for (int i = 0; i < data.vertexCount; ++i)
            out.push_back(*reinterpret_cast<const Vector3f*>(p + i * data.stride));
        buffer->UnmapVertexStream();
        return out;
    }
    int Lit(int x, int y)
    {
        unsigned char rgba[4];
        context.ReadPixel(x, y, rgba);
        return rgba[0];
    }
};

bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
} // namespace

// Bone 1 turned 90 degrees about z: x = 2 goes to (1, 1), the shared column is halfway between its two poses;
// one bone a vertex moves the shared column rigidly with bone 0. Positions are in the root's space.
TEST_F(SkinnedMeshRendererTest, SkinsIntoItsBufferInTheRootSpaceWithOneOrTwoBones)
{
    SkinnedMeshRenderer* renderer = MakeSkinned(MakeBar());
    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
    ASSERT_TRUE(renderer->SkinImmediately(0));
    std::vector<Vector3f> out = Skinned(*renderer);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_TRUE(Near(out[0], Vector3f(0, -0.25f, 0)));
    EXPECT_TRUE(Near(out[2], Vector3f(1.25f, 1, 0))) << out[2].x << " " << out[2].y;
    EXPECT_TRUE(Near(out[5], Vector3f(0.75f, 1, 0))) << out[5].x << " " << out[5].y;
    EXPECT_TRUE(Near(out[1], Vector3f(1.125f, -0.125f, 0))) << out[1].x << " " << out[1].y;

    renderer->SetQuality(1);
    ASSERT_TRUE(renderer->SkinImmediately(0));
    out = Skinned(*renderer);
    EXPECT_TRUE(Near(out[1], Vector3f(1, -0.25f, 0)));
    EXPECT_TRUE(Near(out[2], Vector3f(1.25f, 1, 0)));
}

// The bind-pose check: as many bones as bind poses and every index among them, negative ones refused too.
TEST_F(SkinnedMeshRendererTest, BonesMustMatchTheBindPosesAndIndices)
{
    const struct
    {
        int bones;
        int largestIndex;
        bool skins;
    } cases[] = {{20, 19, true}, {20, 20, false}, {20, -1, false}, {19, 18, false}};
    for (const auto& c : cases)
    {
        Mesh* mesh = ProduceObject<Mesh>();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh->SetVertices(positions, 3);
        const UInt32 triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0, false);
        BoneInfluence skin[3];
        skin[0].weight[0] = skin[1].weight[0] = skin[2].weight[0] = 1.0f;
        skin[2].boneIndex[0] = c.largestIndex;
        mesh->SetBoneWeights(skin, 3);
        std::vector<Matrix4x4f> bindPoses(20);
        mesh->SetBindposes(bindPoses.data(), 20);
        SkinnedMeshRenderer* renderer = MakeSkinned(mesh);
        SkinnedMeshRenderer::BoneContainer list(size_t(c.bones), PPtr<Transform>(bones[0]));
        renderer->SetBones(list);
        EXPECT_EQ(renderer->SkinImmediately(0), c.skins) << c.bones << " " << c.largestIndex;
        EXPECT_EQ(log.Contains("Number of bind poses doesn't match number of bones in skinned mesh."), !c.skins);
        log.Clear();
    }
}

// Only renderers a camera saw are skinned by the frame's pass; one first seen mid-frame skins at its draw. A mesh
// without a skin is not drawn, with an error.
TEST_F(SkinnedMeshRendererTest, OnlySeenRenderersSkinAndTheFirstDrawSkins)
{
    SkinnedMeshRenderer* seen = MakeSkinned(MakeBar());
    SkinnedMeshRenderer* unseen = MakeSkinned(MakeBar(), Vector3f(0, 0, -20));
    SkinnedMeshRenderer::UpdateAllSkinned();
    EXPECT_FALSE(seen->IsInSkinnedList());
    EXPECT_EQ(seen->GetSkinnedBuffer(), nullptr) << "never seen, never skinned";

    MakeSceneCamera();
    RenderFrame();
    EXPECT_TRUE(seen->IsInSkinnedList());
    EXPECT_NE(seen->GetSkinnedBuffer(), nullptr) << "skinned at its first draw";
    EXPECT_FALSE(unseen->IsInSkinnedList());
    EXPECT_EQ(unseen->GetSkinnedBuffer(), nullptr);

    // From now on the pass skins it: a new pose reaches the buffer before any draw.
    Transform* seenBone1 = dynamic_cast<Transform*>(seen->GetBones()[1].Get());
    seenBone1->SetLocalPosition(Vector3f(1, 1, 0));
    SkinnedMeshRenderer::UpdateAllSkinned();
    EXPECT_TRUE(Near(Skinned(*seen)[5], Vector3f(2, 1.25f, 0)));

    Mesh* plain = ProduceObject<Mesh>();
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    plain->SetVertices(positions, 3);
    seen->SetSharedMesh(plain);
    RenderFrame();
    EXPECT_TRUE(log.Contains("SkinnedMeshRenderer requires a mesh with skinning information."));
}

// Bounds from the bones: computed once while dirty and then carried by the root; with "update when offscreen"
// they follow the current pose. A root scaled by 2 scales the world bounds, not the render matrix.
TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBonesOnceOrEveryFrame)
{
    SkinnedMeshRenderer* renderer = MakeSkinned(MakeBar(), Vector3f(0, 0, 0));
    AABB world;
    renderer->GetWorldAABB(world);
    EXPECT_FALSE(renderer->IsAABBDirty());
    EXPECT_TRUE(Near(world.m_Center, Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(world.m_Extent, Vector3f(1, 0.25f, 0)));

    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
    renderer->MarkTransformDirty();
    renderer->GetWorldAABB(world);
    EXPECT_TRUE(Near(world.m_Extent, Vector3f(1, 0.25f, 0))) << "stored bounds kept";

    renderer->SetUpdateWhenOffscreen(true);
    renderer->GetWorldAABB(world);
    // Bone 1's box (x 0 .. 1 in its space) now stands upright at x = 1.
    EXPECT_TRUE(Near(world.GetMin(), Vector3f(0, -0.25f, 0))) << world.GetMin().x << " " << world.GetMin().y;
    EXPECT_TRUE(Near(world.GetMax(), Vector3f(1.25f, 1, 0))) << world.GetMax().x << " " << world.GetMax().y;

    renderer->SetUpdateWhenOffscreen(false);
    bones[0]->GetParent()->SetLocalScale(Vector3f(2, 2, 2));
    renderer->GetWorldAABB(world);
    EXPECT_TRUE(Near(world.m_Extent, Vector3f(2, 0.5f, 0))) << world.m_Extent.x;
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().worldMatrix.Get(0, 0), 1.0f) << "no scale in the render matrix";
}

// Headless: turning bone 1 moves the bar's right half up. The frame matches the committed reference within 2;
// VEZUD_WRITE_REFERENCE_IMAGES=1 writes the reference instead.
TEST_F(SkinnedMeshRendererTest, ABoneRotationMovesItsPixels)
{
    MakeSkinned(MakeBar());
    MakeSceneCamera();
    RenderFrame();
    const int right = kSize * 3 / 4 - 2, middle = kSize / 2, above = kSize * 3 / 4;
    EXPECT_GT(Lit(right, middle), 200);
    EXPECT_LT(Lit(right, above), 50);

    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 4));
    RenderFrame();
    EXPECT_LT(Lit(right, middle), 50) << "the right end left its place";

    Image frame(kSize, kSize, kTexFormatRGBA32);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.GetImageData());
    EXPECT_EQ(CompareWithReferenceImage(frame, std::string(VEZUD_MESH_TEST_DATA) + "/SkinnedBar.png", 2), "");
}
