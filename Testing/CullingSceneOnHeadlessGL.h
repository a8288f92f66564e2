/*
 * Sets up a culling-scene test that draws through a real GLES device on a 32 x 32 headless
 * context. SetUp requires the context, creates and installs the device, then builds the scene.
 * TearDown undoes these steps in reverse and restores the saved capability record.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingRenderer.h"

// A culling scene drawn by the real device on a 32 x 32 headless target; the window is the target.
class CullingSceneOnHeadlessGL : public CullingSceneTest
{
protected:
    static constexpr int kSize = 32;
    HeadlessGL context{kSize, kSize};
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;
    LogCapture log;

    void SetUp() override
    {
        // Skips or fails the test before any device exists when no context could be made, which is
        // why TearDown returns early on a null device.
        VEZUD_REQUIRE_GL(context);
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        CullingSceneTest::SetUp();
        // Overrides the base class's 480 x 320 window so the window matches the 32 x 32 target.
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
        RecordingRenderer::s_DrawLog.clear();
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
    static Vezud::Material* MakeMaterial(const std::string& shaderText)
    {
        Vezud::Material* material = Vezud::Material::CreateWithShaderText(shaderText, 0);
        EXPECT_NE(material, nullptr);
        return material;
    }
};
