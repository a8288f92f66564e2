#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderKeywords.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderKeywords.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include <GLES/gl.h>

#include "Runtime/Shaders/Material.h"
#include "Testing/CullingSceneOnHeadlessGL.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
using Strings = std::vector<std::string>;

const char* const kAlwaysPass = "Pass { Tags { \"LightMode\" = \"Always\" } }";

std::string ShaderText(const char* name, const char* queue, int passes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\" = \"" + queue + "\" } ";
    for (int i = 0; i < passes; ++i)
        text += kAlwaysPass;
    return text + " } }";
}

// Logs its draws with the recording renderers'.
class LoggingRenderable : public Renderable
{
public:
    void Render(int queue) override { RecordingRenderer::s_DrawLog.push_back("renderable " + std::to_string(queue)); }
};

// Cameras rendering scenes built in code on a 32 x 32 headless target; the window is the target.
class CameraRenderingTest : public CullingSceneOnHeadlessGL
{
protected:
    static RecordingRenderer* MakeDrawn(const char* name, const Vector3f& position, Vezud::Material* material)
    {
        RecordingRenderer* renderer = MakeRenderer(name, position);
        renderer->SetMaterial(PPtr<Object>(material), 0);
        return renderer;
    }
    void FillTarget(const ColorRGBAf& color)
    {
        RenderTexture::SetActive(nullptr, -1);
        device->SetViewport(0, 0, kSize, kSize);
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        device->Clear(kGfxClearAll, rgba, 1.0f, 0);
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
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};
} // namespace

// What each clear flag leaves of a red target under a blue background: 1 without a sky and 2 clear the colour,
// 3 (depth only) and 4 (nothing) keep it.
TEST_F(CameraRenderingTest, ClearFlagsClearTheColourOnlyForSkyAndSolidColour)
{
    Camera* camera = MakeCamera("Main");
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    const struct
    {
        int flags;
        std::vector<int> expected;
    } cases[] = {{1, {0, 0, 255, 255}}, {2, {0, 0, 255, 255}}, {3, {255, 0, 0, 255}}, {4, {255, 0, 0, 255}}};
    for (const auto& c : cases)
    {
        FillTarget(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        camera->SetClearFlags(c.flags);
        RenderFrame();
        EXPECT_EQ(Pixel(kSize / 2, kSize / 2), c.expected) << "clear flags " << c.flags;
    }
}

// Two cameras on the halves of the window clear only their own half.
TEST_F(CameraRenderingTest, HalfScreenViewportsClearTheirHalves)
{
    FillTarget(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    Camera* left = MakeCamera("Left");
    left->SetClearFlags(Camera::kSolidColor);
    left->SetBackgroundColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    left->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    Camera* right = MakeCamera("Right", Vector3f(0, 0, 0), 1.0f);
    right->SetClearFlags(Camera::kSolidColor);
    right->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    right->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    RenderFrame();
    EXPECT_EQ(Pixel(4, 16), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(28, 16), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_FLOAT_EQ(right->GetAspect(), 0.5f);
}

// Opaque before transparent; opaque by queue, first passes before second ones, material, then nearer first;
// equal distances keep the object order; transparent farther first; queue 2500 is opaque, 2501 transparent;
// the renderable of queue 3000 is drawn once, before the first object of its queue.
TEST_F(CameraRenderingTest, QueuesSortAndRenderablesDrawAtTheirQueue)
{
    MakeCamera("Main");
    // Made first, the two-pass material has the higher instance ID (objects made in code count down).
    Vezud::Material* twoPass = MakeMaterial(ShaderText("TwoPass", "Geometry", 2));
    Vezud::Material* opaque = MakeMaterial(ShaderText("Opaque", "Geometry", 1));
    ASSERT_LT(opaque->GetInstanceID(), twoPass->GetInstanceID());
    Vezud::Material* edge = MakeMaterial(ShaderText("Edge", "Geometry+500", 1));
    Vezud::Material* first = MakeMaterial(ShaderText("FirstTransparent", "Geometry+501", 1));
    Vezud::Material* transparent = MakeMaterial(ShaderText("Transparent", "Transparent", 1));
    MakeDrawn("TransparentNear", Vector3f(0, 0, 3), transparent);
    MakeDrawn("OpaqueFar", Vector3f(0, 0, 8), opaque);
    MakeDrawn("Edge2500", Vector3f(0, 0, 2), edge);
    MakeDrawn("TwoPass", Vector3f(0, 0, 5), twoPass);
    MakeDrawn("TieA", Vector3f(1, 0, 5), opaque);
    MakeDrawn("TieB", Vector3f(-1, 0, 5), opaque);
    MakeDrawn("OpaqueNear", Vector3f(0, 0, 3), opaque);
    MakeDrawn("Queue2501", Vector3f(0, 0, 9), first);
    MakeDrawn("TransparentFar", Vector3f(0, 0, 8), transparent);
    LoggingRenderable renderable;
    renderManager->AddRenderable(&renderable, 3000);
    RenderFrame();
    renderManager->RemoveRenderable(&renderable);
    EXPECT_EQ(RecordingRenderer::s_DrawLog,
              (Strings{"OpaqueNear", "TieA", "TieB", "OpaqueFar", "TwoPass", "TwoPass", "Edge2500", "Queue2501",
                       "renderable 3000", "TransparentFar", "TransparentNear"}));
}

// Without a transparent object of its queue or above, a renderable is drawn after the transparent queue; one
// in the opaque range draws there, one below 0 never.
TEST_F(CameraRenderingTest, RenderablesWithoutObjectsOfTheirQueueDrawAtTheEndOfTheirRange)
{
    MakeCamera("Main");
    MakeDrawn("Opaque", Vector3f(0, 0, 3), MakeMaterial(ShaderText("Opaque", "Geometry", 1)));
    MakeDrawn("Transparent", Vector3f(0, 0, 3), MakeMaterial(ShaderText("Transparent", "Transparent", 1)));
    LoggingRenderable high, low, negative;
    renderManager->AddRenderable(&high, 3500);
    renderManager->AddRenderable(&low, 2400);
    renderManager->AddRenderable(&negative, -1);
    RenderFrame();
    renderManager->RemoveRenderable(&high);
    renderManager->RemoveRenderable(&low);
    renderManager->RemoveRenderable(&negative);
    EXPECT_EQ(RecordingRenderer::s_DrawLog, (Strings{"Opaque", "renderable 2400", "Transparent", "renderable 3500"}));
}

// The render settings' ambient reaches the device halved.
TEST_F(CameraRenderingTest, AmbientReachesTheDeviceHalved)
{
    RenderSettings* settings = ProduceObject<RenderSettings>();
    settings->ResetToDefaults();
    settings->SetAmbientLight(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
    MakeCamera("Main");
    MakeDrawn("Lit", Vector3f(0, 0, 3), MakeMaterial(ShaderText("Opaque", "Geometry", 1)));
    RenderFrame();
    float ambient[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ((std::vector<float>(ambient, ambient + 4)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, nullptr);
}

// Forward and deferred paths are not on this platform: they log and draw neither queue; the vertex-lit path
// draws. Every pass filter case by light mode.
TEST_F(CameraRenderingTest, OnlyTheVertexLitPathDraws)
{
    Camera* camera = MakeCamera("Main");
    MakeDrawn("Opaque", Vector3f(0, 0, 3), MakeMaterial(ShaderText("Opaque", "Geometry", 1)));
    camera->CullView(false, false);
    camera->PrepareRenderState(Camera::kRenderSetTarget);
    DoRenderLoop(camera->GetRenderLoop(), 2, camera->GetVisibleRenderers());
    EXPECT_TRUE(log.Contains("Pre-pass rendering loop should never happen on this platform!"));
    EXPECT_TRUE(log.Contains("Forward rendering loop should never happen on this platform!"));
    log.Take();
    DoRenderLoop(camera->GetRenderLoop(), 1, camera->GetVisibleRenderers());
    EXPECT_TRUE(log.Contains("Forward rendering loop should never happen on this platform!"));
    const std::string text = log.Take();
    EXPECT_EQ(text.find("Pre-pass"), std::string::npos);
    EXPECT_NE(text.find("Forward rendering loop"), text.rfind("Forward rendering loop")) << text;
    EXPECT_TRUE(RecordingRenderer::s_DrawLog.empty());
    DoRenderLoop(camera->GetRenderLoop(), 0, camera->GetVisibleRenderers());
    EXPECT_EQ(RecordingRenderer::s_DrawLog, Strings{"Opaque"});
}

TEST(RenderLoop, ShouldRenderPassByLightMode)
{
    const struct
    {
        int options, required, lightMode;
        bool lightmapped, rgbm, expected;
    } cases[] = {
        {0, 0, 0, false, false, true}, {0, 0, 0, true, true, true},   {0, 1, 0, false, false, false},
        {1, 1, 0, false, false, true}, {0, 0, 1, false, false, true}, {0, 0, 1, true, false, false},
        {0, 0, 2, true, false, true},  {0, 0, 2, true, true, false},  {0, 0, 2, false, false, false},
        {0, 0, 3, true, true, true},   {0, 0, 3, true, false, false}, {0, 0, 4, false, false, false},
        {0, 0, 9, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldRenderPass(c.options, c.required, c.lightMode, c.lightmapped, c.rgbm), c.expected)
            << c.options << " " << c.required << " " << c.lightMode << " " << c.lightmapped << " " << c.rgbm;
}

namespace
{
// A camera facing a 10 x 10 quad at a distance, drawn by a mesh renderer with a material from shader text.
class CameraDrawingTest : public CameraRenderingTest
{
protected:
    Camera* MakeSceneCamera()
    {
        Camera* camera = MakeCamera("Main");
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
    MeshRenderer* MakeQuad(const char* name, float distance, Vezud::Material* material)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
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
    RenderSettings* InstallRenderSettings()
    {
        RenderSettings* settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
        return settings;
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
        CameraRenderingTest::TearDown();
    }
    static bool Near(const std::vector<int>& a, const std::vector<int>& b)
    {
        const int tolerance = 2;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return a.size() == b.size();
    }
    Vector4f BuiltinVector(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return index >= 0 ? device->GetBuiltinParamValues().vectors[index] : Vector4f();
    }

    const char* const kWhite = "Shader \"White\" { SubShader { Pass { Cull Off Color (1,1,1,1) } } }";
};
} // namespace

// Linear fog from 0 to 10 over a white quad at 5 gives half the fog colour.
TEST_F(CameraDrawingTest, LinearFogBlendsHalfwayAtHalfTheRange)
{
    RenderSettings* settings = InstallRenderSettings();
    settings->SetFog(true);
    settings->SetFogMode(1);
    settings->SetLinearFog(0.0f, 10.0f);
    settings->SetFogColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    settings->ApplyFog();
    MakeSceneCamera();
    MakeQuad("Quad", 5.0f, MakeMaterial(kWhite));
    RenderFrame();
    EXPECT_PRED2(Near, Pixel(kSize / 2, kSize / 2), (std::vector<int>{128, 128, 255, 255}));
    settings->SetFog(false);
    settings->ApplyFog();
    RenderFrame();
    EXPECT_PRED2(Near, Pixel(kSize / 2, kSize / 2), (std::vector<int>{255, 255, 255, 255}));
}

// A lightmapped renderer draws its lightmap pass and not its vertex-lit one; unlightmapped, the other way round.
TEST_F(CameraDrawingTest, LightmappedObjectsDrawTheirLightmapPass)
{
    auto fill = [](int, int, int, int, UInt8* p) { std::memset(p, 255, 4); };
    LightmapSettings* lightmaps = ProduceObject<LightmapSettings>();
    LightmapSettings::LightmapDataVector data(1);
    data[0].m_Lightmap = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, fill, false);
    lightmaps->SetLightmaps(data);
    ManagerContext::Instance().SetManager(ManagerContext::kLightmapSettings, lightmaps);
    MakeSceneCamera();
    MeshRenderer* quad =
        MakeQuad("Quad", 5.0f,
                 MakeMaterial("Shader \"Lightmapped\" { SubShader { "
                              "Pass { Tags { \"LightMode\" = \"Vertex\" } Cull Off Color (0,1,0,1) } "
                              "Pass { Tags { \"LightMode\" = \"VertexLM\" } Cull Off Color (1,0,0,1) } "
                              "} }"));
    quad->SetLightmapIndex(0);
    RenderFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<int>{255, 0, 0, 255}));
    quad->SetLightmapIndex(255);
    RenderFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<int>{0, 255, 0, 255}));
    ManagerContext::Instance().SetManager(ManagerContext::kLightmapSettings, nullptr);
}

// Sky shaders keep the default depth state. A six-pass sky draws six faces, one per pass (each its own
// colour: the camera looks down +z at the first); a one-pass sky one quad over the view.
TEST_F(CameraDrawingTest, SkiesDrawBehindEverythingWithTheDefaultDepthTest)
{
    RenderSettings* settings = InstallRenderSettings();
    Camera* camera = MakeSceneCamera();
    camera->SetClearFlags(Camera::kSkybox);
    // The passes of a textured sky, with the first face in its own colour.
    std::string sixPasses = "Shader \"Sky6\" { Properties { _FrontTex (\"Front\", 2D) = \"white\" {} } "
                            "SubShader { Tags { \"Queue\" = \"Background\" } ";
    for (int face = 0; face < 6; ++face)
        sixPasses += std::string("Pass { Cull Off ZWrite Off Lighting Off Fog { Mode Off } ") +
                     (face == 0 ? "Color (1,0,1,1)" : "Color (0,1,1,1)") +
                     " SetTexture [_FrontTex] { combine texture * primary } } ";
    const struct
    {
        std::string shader;
        int quads;
        std::vector<int> color;
    } cases[] = {
        {sixPasses + "} }", 6, {255, 0, 255, 255}},
        {"Shader \"Sky1\" { SubShader { Pass { Cull Off Color (1,1,0,1) } } }", 1, {255, 255, 0, 255}},
    };
    for (const auto& c : cases)
    {
        settings->SetSkyboxMaterial(MakeMaterial(c.shader));
        device->GetFrameStats().ResetFrame();
        RenderFrame();
        EXPECT_EQ(device->GetFrameStats().drawCalls, c.quads) << c.shader;
        EXPECT_EQ(Pixel(kSize / 2, kSize / 2), c.color) << c.shader;
    }
    // Drawn after the opaque queue, the sky stays behind a far quad.
    MakeQuad("Far", 40.0f, MakeMaterial(kWhite));
    RenderFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(1, 1), (std::vector<int>{255, 255, 0, 255}));
}

// A directional light facing a lit quad lights it only while its culling mask holds the quad's layer.
TEST_F(CameraDrawingTest, ALightsCullingMaskKeepsItOffOtherLayers)
{
    InstallRenderSettings();
    MakeSceneCamera();
    MeshRenderer* quad = MakeQuad("Quad", 5.0f,
                                  MakeMaterial("Shader \"Lit\" { SubShader { Pass { Cull Off "
                                               "Material { Diffuse (1,1,1,1) } Lighting On } } }"));
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    quad->GetGameObjectPtr()->QueryComponent<MeshFilter>()->GetSharedMesh()->SetNormals(normals, 4);
    Vezud::GameObject* sun = CreateGameObject("Sun", "Transform", "Light", nullptr);
    Light* light = sun->QueryComponent<Light>();
    light->SetType(kLightDirectional);
    light->SetCullingMask(1u << 4);
    RenderFrame();
    EXPECT_LT(Pixel(kSize / 2, kSize / 2)[0], 64);
    light->SetCullingMask(1u << 0);
    RenderFrame();
    EXPECT_GT(Pixel(kSize / 2, kSize / 2)[0], 200);
}

// Fewer vertex lights than before turn the rest of the device's lights off.
TEST_F(CameraDrawingTest, VertexLightsTurnOffTheLightsAfterThem)
{
    InstallRenderSettings();
    std::vector<Light*> lights;
    for (int i = 0; i < 8; ++i)
    {
        Vezud::GameObject* gameObject = CreateGameObject("Lamp", "Transform", "Light", nullptr);
        lights.push_back(gameObject->QueryComponent<Light>());
    }
    auto enabled = []
    {
        std::vector<int> on;
        for (int i = 0; i < 8; ++i)
            on.push_back(glIsEnabled(GL_LIGHT0 + i) ? 1 : 0);
        return on;
    };
    SetupVertexLights(8, lights.data());
    EXPECT_EQ(enabled(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    SetupVertexLights(3, lights.data());
    EXPECT_EQ(enabled(), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0}));
}

// "_Time" 20 s after a clock reset, "_ZBufferParams" for near 0.3 and far 1000.
TEST_F(CameraDrawingTest, TimeAndDepthConstants)
{
    TimeManager* time = ProduceObject<TimeManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
    time->ResetClock();
    time->ApplyDynamicTime(20.0);
    Camera* camera = MakeSceneCamera();
    camera->PrepareRenderState(0);
    EXPECT_EQ(BuiltinVector("_Time"), Vector4f(1.0f, 20.0f, 40.0f, 60.0f));
    const Vector4f z = BuiltinVector("_ZBufferParams");
    EXPECT_NEAR(z.x, -3332.33f, 0.01f);
    EXPECT_NEAR(z.y, 3333.33f, 0.01f);
    EXPECT_NEAR(z.z, -3.33233f, 1e-5f);
    EXPECT_NEAR(z.w, 3.33333f, 1e-5f);
}

// No depth texture on this device: a camera asking for one draws nothing more, sets no depth texture and
// leaves soft particles off.
TEST_F(CameraDrawingTest, DepthTexturesNeverDrawHere)
{
    Camera* camera = MakeSceneCamera();
    camera->SetDepthTextureMode(1);
    MakeDrawn("Box", Vector3f(0, 0, 3), MakeMaterial(ShaderText("Opaque", "Geometry", 1)));
    const int softParticles = GetRenderKeywords().softParticlesOn;
    ShaderKeywords::Enable(softParticles);
    RenderFrame();
    EXPECT_FALSE(ShaderKeywords::IsEnabled(softParticles));
    EXPECT_EQ(RecordingRenderer::s_DrawLog, Strings{"Box"});
    const ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties();
    EXPECT_EQ(global->FindTexture(ShaderLab::PropertyNameToID("_CameraDepthTexture")), nullptr);
}

// A disabled camera rendered from a script still draws; the device's viewport and matrices come back.
TEST_F(CameraDrawingTest, AScriptedRenderPutsTheDeviceBack)
{
    Camera* camera = MakeCamera("Scripted", Vector3f(0, 0, 0), 0, true);
    MakeDrawn("Box", Vector3f(0, 0, 3), MakeMaterial(ShaderText("Opaque", "Geometry", 1)));
    camera->SetEnabled(false);
    device->SetViewport(1, 2, 10, 12);
    Matrix4x4f projection;
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 50);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    TakeEvents();
    camera->Render(Camera::kRenderSetTarget);
    EXPECT_EQ(TakeEvents(), (Strings{"pre render Scripted", "post render Scripted"}));
    EXPECT_EQ(RecordingRenderer::s_DrawLog, Strings{"Box"});
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{1, 2, 10, 12}));
    EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), projection, 1e-6f));
    EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), view, 1e-6f));
}
