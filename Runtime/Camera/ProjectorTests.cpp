// Projectors: clip planes, queues, and what they throw onto the renderers of a scene on the headless target.

#include "Runtime/Camera/Projector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/CullingSceneOnHeadlessGL.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
// Multiplies the texture thrown through "_Projector" onto what is drawn.
const char* const kProjected =
    "Shader \"Test/Projected\" { Properties { _ShadowTex (\"Cookie\", 2D) = \"\" { TexGen ObjectLinear } }"
    " SubShader { Pass { ZWrite Off Cull Off Fog { Mode Off } Blend DstColor Zero Offset -1, -1"
    " SetTexture [_ShadowTex] { combine texture Matrix [_Projector] } } } }";
const char* const kWhite = "Shader \"White\" { SubShader { Pass { Cull Off Color (1,1,1,1) } } }";

std::string QueuedShader(const char* queue, int passes, bool ignoreProjector = false)
{
    std::string text = std::string("Shader \"Queued\" { SubShader { Tags { \"Queue\" = \"") + queue + "\"" +
                       (ignoreProjector ? " \"IgnoreProjector\" = \"true\"" : "") + " } ";
    for (int i = 0; i < passes; ++i)
        text += "Pass { }";
    return text + " } }";
}

// A 4 x 4 texture: a white ring around red (bottom left), green (bottom right), blue (top left) and black.
void CookieTexel(int x, int y, int, int, UInt8* p)
{
    const bool inner = x >= 1 && x <= 2 && y >= 1 && y <= 2;
    const bool right = x == 2, top = y == 2;
    p[0] = !inner || (!right && !top) ? 255 : 0;
    p[1] = !inner || (right && !top) ? 255 : 0;
    p[2] = !inner || (!right && top) ? 255 : 0;
    p[3] = 255;
}

class ProjectorTest : public CullingSceneOnHeadlessGL
{
protected:
    // At the origin looking along +z, orthographic over a 2 x 2 square, with the material.
    static Projector* MakeProjector(Vezud::Material* material, int layer = 0)
    {
        Vezud::GameObject* gameObject = CreateGameObject("Projector", "Transform", nullptr);
        gameObject->SetLayer(layer);
        Projector* projector = static_cast<Projector*>(AddComponentByName(*gameObject, "Projector"));
        projector->SetOrthographic(true);
        projector->SetOrthographicSize(1.0f);
        projector->SetNearClipPlane(0.1f);
        projector->SetFarClipPlane(10.0f);
        projector->SetMaterial(PPtr<Vezud::Material>(material));
        // The queue is taken when the projector joins the render manager.
        projector->SetEnabled(false);
        projector->SetEnabled(true);
        return projector;
    }
    MeshRenderer* MakeQuad(float distance, Vezud::Material* material)
    {
        Vezud::GameObject* gameObject = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        TransformOf(gameObject).SetPosition(Vector3f(0, 0, distance));
        Mesh* mesh = ProduceObject<Mesh>();
        const Vector3f positions[] = {Vector3f(-5, -5, 0), Vector3f(5, -5, 0), Vector3f(-5, 5, 0), Vector3f(5, 5, 0)};
        const UInt32 triangles[] = {0, 1, 2, 2, 1, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(triangles, 6, 0, false);
        gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
        renderer->SetMaterial(PPtr<Object>(material), 0);
        Renderer::UpdateChangedRenderers();
        return renderer;
    }
    Camera* MakeSceneCamera()
    {
        Camera* camera = MakeCamera("Main");
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
    void RenderFrame()
    {
        renderManager->RenderOffscreenCameras();
        renderManager->RenderOnscreenCameras();
        device->Finish();
    }
    std::vector<int> Pixel(int x, int y)
    {
        unsigned char rgba[4];
        context.ReadPixel(x, y, rgba);
        return {rgba[0] > 128, rgba[1] > 128, rgba[2] > 128};
    }
    // Draws the projector alone for the camera; the recording renderers' draws since.
    std::vector<std::string> ProjectFor(Projector& projector, Camera& camera)
    {
        renderManager->SetCurrentCamera(&camera);
        RecordingRenderer::s_DrawLog.clear();
        projector.Render(projector.GetRenderQueue());
        renderManager->SetCurrentCamera(nullptr);
        return RecordingRenderer::s_DrawLog;
    }
};
} // namespace

TEST(ProjectorClipPlanes, PerspectiveKeepsThemApartOrthographicKeepsThemAsSet)
{
    Projector projector(kMemBaseObject, kCreateObjectDefault);
    const struct
    {
        bool orthographic;
        float nearPlane, farPlane;
        float expectedNear, expectedFar;
    } cases[] = {
        {false, 0.0f, 100.0f, 0.01f, 100.0f},
        {false, 0.01f, 0.005f, 0.01f, 0.02f},
        {false, 1.0f, 1.0f, 1.0f, 1.01f},
        {true, 5.0f, 1.0f, 5.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        projector.SetOrthographic(c.orthographic);
        projector.SetNearClipPlane(c.nearPlane);
        projector.SetFarClipPlane(c.farPlane);
        float nearPlane = 0.0f, farPlane = 0.0f;
        projector.GetNearFar(nearPlane, farPlane);
        EXPECT_FLOAT_EQ(nearPlane, c.expectedNear) << c.orthographic << " " << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(farPlane, c.expectedFar) << c.orthographic << " " << c.nearPlane << " " << c.farPlane;
    }
}

// Opaque-queue materials draw after the opaque scene; others keep their queue; a new material's queue takes
// effect when the projector joins the render manager again.
TEST_F(ProjectorTest, QueueFollowsTheMaterialAfterTheOpaqueScene)
{
    Projector* projector = MakeProjector(nullptr);
    auto registeredAt = [&]
    {
        for (const auto& entry : renderManager->GetRenderables())
            if (entry.second == projector)
                return entry.first;
        return -1;
    };
    EXPECT_EQ(registeredAt(), 2501);
    const struct
    {
        const char* queue;
        int expected;
    } cases[] = {{"Geometry", 2501}, {"Transparent", 3000}, {"Overlay", 4000}};
    int previous = 2501;
    for (const auto& c : cases)
    {
        projector->SetMaterial(PPtr<Vezud::Material>(MakeMaterial(QueuedShader(c.queue, 1))));
        EXPECT_EQ(registeredAt(), previous) << c.queue;
        previous = c.expected;
        projector->SetEnabled(false);
        EXPECT_EQ(registeredAt(), -1);
        projector->SetEnabled(true);
        EXPECT_EQ(registeredAt(), c.expected) << c.queue;
    }
}

// Each pass draws every slot of each renderer in the frustum, except slots whose shader ignores projectors,
// renderers on ignored layers and those outside; nothing is drawn for a camera that does not see the projector.
TEST_F(ProjectorTest, DrawsSlotsPassesAndLayersItReaches)
{
    Camera* camera = MakeCamera("Eye", Vector3f(0, 0, -10));
    Projector* projector = MakeProjector(MakeMaterial(QueuedShader("Transparent", 2)), 4);
    RecordingRenderer* hit = MakeRenderer("Hit", Vector3f(0, 0, 5));
    hit->SetMaterial(PPtr<Object>(MakeMaterial(QueuedShader("Geometry", 1, true))), 0);
    hit->SetMaterial(PPtr<Object>(MakeMaterial(QueuedShader("Geometry", 1))), 1);
    hit->SetMaterialCount(3); // slot 2 has no material and is drawn
    MakeRenderer("Ignored", Vector3f(0.2f, 0, 5), 3);
    MakeRenderer("Aside", Vector3f(4, 0, 5));
    MakeRenderer("Behind", Vector3f(0, 0, -5));
    MakeRenderer("Beyond", Vector3f(0, 0, 12));
    projector->SetIgnoreLayers(1u << 3);

    EXPECT_EQ(ProjectFor(*projector, *camera), (std::vector<std::string>{"Hit", "Hit", "Hit", "Hit"}));
    EXPECT_EQ(hit->draws, (std::vector<int>{1, 2, 1, 2}));
    projector->SetIgnoreLayers(0);
    EXPECT_EQ(ProjectFor(*projector, *camera).size(), 6u);

    camera->SetCullingMask(~(1u << 4));
    EXPECT_TRUE(ProjectFor(*projector, *camera).empty());
    // The device's view is left as it was.
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    camera->SetCullingMask(~0u);
    ProjectFor(*projector, *camera);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device->GetViewMatrix()[i], camera->GetWorldToCameraMatrix()[i]) << i;
}

// The 4 x 4 texture over the 2 x 2 square: its inner texels land on the quad around the centre, its white ring
// leaves the rest as it was.
TEST_F(ProjectorTest, TextureAppearsOnTheQuadAtTheExpectedPixels)
{
    Camera* camera = MakeSceneCamera();
    camera->SetFov(60.0f);
    MakeQuad(5.0f, MakeMaterial(kWhite));
    Vezud::Material* material = MakeMaterial(kProjected);
    Texture2D* cookie = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &CookieTexel, false);
    ASSERT_NE(cookie, nullptr);
    cookie->SetFilterMode(kTexFilterNearest);
    cookie->SetWrapMode(kTexWrapClamp);
    material->SetTexture(ShaderLab::PropertyNameToID("_ShadowTex"), cookie);
    MakeProjector(material);
    RenderFrame();
    // At depth 5 the view is 5.77 units high: the inner texels cover pixels 13 to 18, each colour three.
    EXPECT_EQ(Pixel(14, 14), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Pixel(17, 14), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Pixel(14, 17), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Pixel(17, 17), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Pixel(4, 4), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Pixel(27, 16), (std::vector<int>{1, 1, 1}));
}
