// Lens flares drawn through the built "Internal-Flare.shader" by a camera with a flare layer on a headless device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/BuiltShadersOnDevice.h"
#include "Testing/ReferenceImage.h"

namespace
{
constexpr int kFrame = 64;

// Four 16 x 16 images in a 2 x 2 grid counted from the top row: a soft disc, a ring, a cross and a framed square.
void FlareImages(int x, int y, int, int height, UInt8* p)
{
    const int image = ((height - 1 - y) / 16) * 2 + x / 16;
    const float dx = (x % 16 - 7.5f) / 8.0f, dy = (y % 16 - 7.5f) / 8.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    float v = 0.0f;
    switch (image)
    {
    case 0:
        v = std::max(0.0f, 1.0f - r);
        break;
    case 1:
        v = std::fabs(r - 0.7f) < 0.15f ? 1.0f : 0.0f;
        break;
    case 2:
        v = std::fabs(dx) < 0.2f || std::fabs(dy) < 0.2f ? 1.0f : 0.0f;
        break;
    default:
        v = std::max(std::fabs(dx), std::fabs(dy)) > 0.6f ? 1.0f : 0.3f;
        break;
    }
    p[0] = p[1] = p[2] = UInt8(v * 255.0f);
    p[3] = 255;
}

// A black 64 x 64 frame seen by a camera with a flare layer at the origin looking along +z; frames of half a second,
// so a flare in view is at full brightness in its first frame.
class FlareDrawingOnDevice : public BuiltShadersOnDevice
{
protected:
    FlareDrawingOnDevice()
        : BuiltShadersOnDevice(kFrame, kFrame)
    {
    }
    RenderManager* renderManager = nullptr;
    Camera* camera = nullptr;

    void RegisterTestClasses() override
    {
        BuiltShadersOnDevice::RegisterTestClasses();
        // Flare assets and components are not in the player's class list.
        RegisterClassLifecycleCallbacks(Flare::GetClassIDStatic(), &Flare::RegisterClass, nullptr, nullptr);
        RegisterClassLifecycleCallbacks(LensFlare::GetClassIDStatic(), &LensFlare::RegisterClass, nullptr, nullptr);
    }
    void SetUp() override
    {
        BuiltShadersOnDevice::SetUp();
        if (device == nullptr)
            return;
        InitializeBuiltinResources();
        CreateBuiltinTextures([](float) { return 0.0F; });
        renderManager = ProduceObject<RenderManager>();
        renderManager->SetWindowRect(Rectf(0, 0, kFrame, kFrame));
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        ManagerContext::Instance().SetManager(ManagerContext::kScene, ProduceObject<Vezud::Scene>());
        RenderSettings* settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
        TimeManager* time = ProduceObject<TimeManager>();
        time->ResetToDefaults();
        time->ResetClock();
        time->ApplyDynamicTime(0.5);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
        Vezud::GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", "FlareLayer", nullptr);
        camera = eye->QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        if (device != nullptr)
            for (int index : {ManagerContext::kTimeManager, ManagerContext::kRenderSettings, ManagerContext::kScene,
                              ManagerContext::kRenderManager})
                ManagerContext::Instance().SetManager(index, nullptr);
        BuiltShadersOnDevice::TearDown();
    }
    // A flare of four elements from the light through the centre and beyond, on a game object up and to the right.
    LensFlare* PlaceFlare()
    {
        Flare* flare = ProduceObject<Flare>();
        flare->ResetToDefaults();
        flare->SetTextureLayout(3);
        flare->SetTexture(PPtr<Texture>(CreateGeneratedTexture2D(32, 32, kTexFormatRGBA32, FlareImages, false)));
        FlareElement glow;
        glow.m_Size = 24;
        glow.m_UseLightColor = false;
        glow.m_Color = ColorRGBAf(1, 0.8f, 0.4f, 1);
        FlareElement ring;
        ring.m_ImageIndex = 1;
        ring.m_Position = 0.5f;
        ring.m_Size = 10;
        ring.m_Color = ColorRGBAf(0.4f, 0.6f, 1, 1);
        FlareElement cross;
        cross.m_ImageIndex = 2;
        cross.m_Position = 1;
        cross.m_Size = 8;
        cross.m_Rotate = true;
        cross.m_Color = ColorRGBAf(1, 1, 1, 1);
        FlareElement square;
        square.m_ImageIndex = 3;
        square.m_Position = 1.6f;
        square.m_Size = 6;
        square.m_Color = ColorRGBAf(0.3f, 1, 0.5f, 1);
        flare->SetElements({glow, ring, cross, square});
        Vezud::GameObject* gameObject = CreateGameObject("Sun", "Transform", "LensFlare", nullptr);
        gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(1.2f, 0.8f, 5));
        LensFlare* lens = gameObject->QueryComponent<LensFlare>();
        lens->SetFlare(PPtr<Flare>(flare));
        lens->SetColor(ColorRGBAf(1, 0.9f, 0.7f, 1));
        lens->UpdateFlare();
        return lens;
    }
    void Render(Image& frame)
    {
        renderManager->RenderOnscreenCameras();
        device->Finish();
        ASSERT_TRUE(device->GrabScreen(0, 0, kFrame, kFrame, frame.GetImageData()));
    }
    static int Red(const Image& frame, int x, int y) { return frame.GetRowPtr(y)[x * 4]; }
};
} // namespace

TEST_F(FlareDrawingOnDevice, AFlareDrawsItsElementsAlongTheLineThroughTheCentre)
{
    PlaceFlare();
    Image frame(kFrame, kFrame, kTexFormatRGBA32);
    Render(frame);
    // The glow at the light's pixel, the cross at the centre, nothing in the opposite corner.
    const Vector3f light = camera->WorldToScreenPoint(Vector3f(1.2f, 0.8f, 5));
    EXPECT_GT(Red(frame, int(light.x), int(light.y)), 150);
    EXPECT_GT(Red(frame, kFrame / 2, kFrame / 2), 150);
    EXPECT_EQ(Red(frame, 2, kFrame - 3), 0);
    EXPECT_EQ(
        CompareWithReferenceImage(frame, VEZUD_CONTENT_FOLDER "/../Tools/DataBuilder/TestData/LensFlareFrame.png", 2),
        "");
}

// Without "Internal-Flare.shader" nothing is drawn and the flare does not fade in.
TEST_F(FlareDrawingOnDevice, AMissingFlareShaderLeavesFlaresUndrawn)
{
    // The loaded shader goes and its file cannot be found again.
    m_Manager.SetPathRemap(kBuiltinResourcesPath, VEZUD_BUILD_DATA "/no such resources");
    if (Shader* shader = GetBuiltinResource<Shader>("Internal-Flare.shader"))
        DestroyObjectImmediate(shader);
    PlaceFlare();
    Image frame(kFrame, kFrame, kTexFormatRGBA32);
    Render(frame);
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            ASSERT_EQ(Red(frame, x, y), 0) << x << ", " << y;
    EXPECT_TRUE(log.Contains("The resource Internal-Flare.shader could not be loaded"));
    EXPECT_EQ(*FlareManager::Get().GetBrightness(camera->GetInstanceID()), std::vector<float>{0.0f});
}
