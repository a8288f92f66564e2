// Halos drawn through the built "Internal-Halo.shader" by a camera rendering on a headless device.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Testing/BuiltShadersOnDevice.h"

namespace
{
// A black 32 x 32 frame seen by a camera at the origin looking along +z; the level has a halo manager.
class HaloDrawingOnDevice : public BuiltShadersOnDevice
{
protected:
    RenderManager* renderManager = nullptr;
    HaloManager* halos = nullptr;
    Camera* camera = nullptr;

    void SetUp() override
    {
        BuiltShadersOnDevice::SetUp();
        if (device == nullptr)
            return;
        InitializeBuiltinResources();
        CreateBuiltinTextures([](float) { return 0.0F; });
        renderManager = ProduceObject<RenderManager>();
        renderManager->SetWindowRect(Rectf(0, 0, kSize, kSize));
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        ManagerContext::Instance().SetManager(ManagerContext::kScene, ProduceObject<Vezud::Scene>());
        RenderSettings* settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
        // The falloff is made here: the built-in textures outlive each test's context.
        auto falloff = [](int x, int y, int, int, UInt8* p)
        {
            const float dx = (x - 7.5f) / 8.0f, dy = (y - 7.5f) / 8.0f;
            p[0] = UInt8(std::max(0.0f, 1.0f - (dx * dx + dy * dy)) * 255.0f);
        };
        ShaderLab::GetGlobalProperties()->SetTexture(
            ShaderLab::PropertyNameToID("_HaloFalloff"),
            CreateGeneratedTexture2D(16, 16, kTexFormatAlpha8, falloff, false));
        halos = ProduceObject<HaloManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kHaloManager, halos);
        halos->OnAfterLoad(0);
        Vezud::GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        camera = eye->QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        if (device != nullptr)
            for (int index : {ManagerContext::kHaloManager, ManagerContext::kRenderSettings, ManagerContext::kScene,
                              ManagerContext::kRenderManager})
                ManagerContext::Instance().SetManager(index, nullptr);
        BuiltShadersOnDevice::TearDown();
    }
    // A white halo of size 1 at depth z and the given layer mask.
    int AddHalo(float z, int layerMask = 1)
    {
        const int handle = halos->AddHalo();
        halos->UpdateHalo(handle, Vector3f(0, 0, z), ColorRGBA(255, 255, 255, 255), 1.0f, layerMask);
        return handle;
    }
    // The centre pixel's red channel after a frame.
    int Centre()
    {
        renderManager->RenderOnscreenCameras();
        device->Finish();
        unsigned char rgba[4];
        context.ReadPixel(kSize / 2, kSize / 2, rgba);
        return rgba[0];
    }
};
} // namespace

TEST_F(HaloDrawingOnDevice, HalosFadeInFromOneSizeAwayAndFollowTheCullingMask)
{
    const int near = AddHalo(1.0f);
    EXPECT_LT(Centre(), 8) << "one size away: black and transparent";
    halos->DeleteHalo(near);
    const int far = AddHalo(4.0f);
    EXPECT_GT(Centre(), 200) << "two sizes away and more: the full colour";
    halos->UpdateHalo(far, Vector3f(0, 0, 4.0f), ColorRGBA(255, 255, 255, 255), 1.0f, 1 << 6);
    camera->SetCullingMask(~(1u << 6));
    EXPECT_LT(Centre(), 8) << "on a layer the camera does not render";
    camera->SetCullingMask(~0u);
    EXPECT_GT(Centre(), 200);
}

// Only the first 3,120 records are drawn: one more in view at the end stays dark until an earlier one goes.
TEST_F(HaloDrawingOnDevice, OnlyTheFirstHalosUpToTheLimitAreDrawn)
{
    std::vector<int> behind;
    for (int i = 0; i < HaloManager::kMaxHalos; ++i)
        behind.push_back(AddHalo(-5.0f));
    AddHalo(4.0f);
    EXPECT_LT(Centre(), 8);
    halos->DeleteHalo(behind[0]);
    EXPECT_GT(Centre(), 200);
}
