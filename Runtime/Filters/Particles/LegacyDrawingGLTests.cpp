// Legacy particles and trails drawn on the headless context, read back pixel by pixel.

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/SceneOnHeadlessGL.h"

using Vezud::Material;

namespace
{
const char kSheetShader[] = "Shader \"Test/Sheet\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }"
                            " SubShader { Pass { Cull Off Lighting Off ZWrite Off ZTest Always"
                            " BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color"
                            " Bind \"TexCoord\", texcoord }"
                            " SetTexture [_MainTex] { combine texture * primary } } } }";

// One texel per frame of a 4 x 2 sheet: frame 0 (top left) red, frame 7 (bottom right) blue, the rest green.
void SheetTexel(int x, int y, int, int, UInt8* pixel)
{
    const int frame = (1 - y) * 4 + x; // row 0 of the image is its bottom
    pixel[0] = frame == 0 ? 255 : 0;
    pixel[1] = frame != 0 && frame != 7 ? 255 : 0;
    pixel[2] = frame == 7 ? 255 : 0;
    pixel[3] = 255;
}

void WhiteTexel(int, int, int, int, UInt8* pixel)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
}

Texture2D* MakeWhite()
{
    return CreateGeneratedTexture2D(4, 2, kTexFormatRGBA32, &WhiteTexel, false);
}

// A camera at (0, 0, -10) looking along +z over the 32 x 32 context, its matrices on the device.
class LegacyDrawingTest : public SceneOnHeadlessGL
{
protected:
    void SetUp() override
    {
        SceneOnHeadlessGL::SetUp();
        if (device == nullptr)
            return;
        renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        renderManager->SetWindowRect(Rectf(0, 0, float(kSize), float(kSize)));
        Vezud::GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        TransformOf(cameraObject).SetPosition(Vector3f(0, 0, -10));
        camera = cameraObject->QueryComponent<Camera>();
        renderManager->SetCurrentCamera(camera);
        material = Material::CreateWithShaderText(kSheetShader, 0);
        ASSERT_NE(material, nullptr);
    }
    // The material shows the sheet, one texel a frame, or plain white.
    void UseTexture(bool sheet)
    {
        Texture2D* texture = sheet ? CreateGeneratedTexture2D(4, 2, kTexFormatRGBA32, &SheetTexel, false) : MakeWhite();
        ASSERT_NE(texture, nullptr);
        texture->SetFilterMode(0);
        material->SetTexture(ShaderLab::PropertyNameToID("_MainTex"), texture);
    }
    void TearDown() override
    {
        if (device != nullptr)
            ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, nullptr);
        SceneOnHeadlessGL::TearDown();
    }
    // Clears to black and draws the renderer through the sheet material as the camera sees it.
    void Draw(BaseRenderer& renderer)
    {
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        const ChannelAssigns* channels = material->SetPass(0);
        ASSERT_NE(channels, nullptr);
        renderer.Render(0, *channels);
    }
    // The pixel's channels as 0 (dark) or 1 (lit).
    std::string Pixel(int x, int y)
    {
        unsigned char rgba[4];
        context.ReadPixel(x, y, rgba);
        std::string result;
        for (int i = 0; i < 3; ++i)
            result += rgba[i] > 128 ? '1' : '0';
        return result;
    }
    ParticleRenderer* MakeParticles()
    {
        Vezud::GameObject* gameObject =
            CreateGameObject("Particles", "Transform", "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
        emitter = gameObject->QueryComponent<EllipsoidParticleEmitter>();
        emitter->SetEmit(false);
        return gameObject->QueryComponent<ParticleRenderer>();
    }
    void AddParticle(const Vector3f& position, float size, float energy)
    {
        Particle p = {};
        p.position = position;
        p.size = size;
        p.energy = energy;
        p.startEnergy = 1.0f;
        p.color = ColorRGBA(255, 255, 255, 255);
        emitter->GetParticles().push_back(p);
    }

    RenderManager* renderManager = nullptr;
    Camera* camera = nullptr;
    Material* material = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
};
} // namespace

TEST_F(LegacyDrawingTest, BillboardsShowTheFirstFrameAtBirthAndTheLastNearDeath)
{
    UseTexture(true);
    ParticleRenderer* renderer = MakeParticles();
    renderer->SetUVAnimation(4, 2, 1.0f);
    renderer->SetMaxParticleSize(10.0f);
    // The view is 11.5 units wide at the particles' depth: 2.9 pixels a unit.
    AddParticle(Vector3f(-3, 0, 0), 2.0f, 1.0f);
    AddParticle(Vector3f(3, 0, 0), 2.0f, 0.01f);
    Draw(*renderer);
    EXPECT_EQ(Pixel(16 - 9, 16), "100");
    EXPECT_EQ(Pixel(16 + 8, 16), "001");
    EXPECT_EQ(Pixel(16, 16), "000");
    EXPECT_EQ(Pixel(16 - 9, 16 + 6), "000");
}

TEST_F(LegacyDrawingTest, ParticleSizeIsClampedToAShareOfTheViewWidth)
{
    ParticleRenderer* renderer = MakeParticles();
    UseTexture(false);
    // A quarter of the view at any size: 8 of 32 pixels, centred.
    AddParticle(Vector3f(0, 0, 0), 100.0f, 1.0f);
    for (bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        Draw(*renderer);
        EXPECT_EQ(Pixel(16, 16), "111") << orthographic;
        EXPECT_EQ(Pixel(13, 16), "111") << orthographic;
        EXPECT_EQ(Pixel(18, 18), "111") << orthographic;
        EXPECT_EQ(Pixel(10, 16), "000") << orthographic;
        EXPECT_EQ(Pixel(22, 16), "000") << orthographic;
        EXPECT_EQ(Pixel(16, 10), "000") << orthographic;
    }
}

TEST_F(LegacyDrawingTest, TrailDrawsAHorizontalRibbon)
{
    Vezud::GameObject* gameObject = CreateGameObject("Trail", "Transform", "TrailRenderer", nullptr);
    TrailRenderer* trail = gameObject->QueryComponent<TrailRenderer>();
    trail->SetWidths(1.0f, 1.0f);
    trail->SetTime(100.0f);
    for (float x : {-3.0f, 0.0f, 3.0f})
    {
        TransformOf(gameObject).SetPosition(Vector3f(x, 0, 0));
        Renderer::UpdateChangedRenderers();
    }
    ASSERT_EQ(trail->GetPointCount(), 3u);
    UseTexture(false);
    Draw(*trail);
    // One unit wide: about three pixel rows around the middle, from x = -3 to 3 (pixels 7 to 24).
    EXPECT_EQ(Pixel(16, 16), "111");
    EXPECT_EQ(Pixel(9, 16), "111");
    EXPECT_EQ(Pixel(22, 15), "111");
    EXPECT_EQ(Pixel(16, 20), "000");
    EXPECT_EQ(Pixel(16, 12), "000");
    EXPECT_EQ(Pixel(28, 16), "000");
}
