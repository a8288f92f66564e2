#pragma once

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

// The engine started with graphics on a device over a headless context (kSize square unless a fixture asks), with a
// script mapper to find shaders by name; everything is shut down afterwards, the device last.
class SceneOnHeadlessGL : public SceneTest
{
protected:
    static constexpr int kSize = 32;
    explicit SceneOnHeadlessGL(int width = kSize, int height = kSize)
        : context(width, height)
        , frameWidth(width)
        , frameHeight(height)
    {
    }
    HeadlessGL context;
    int frameWidth;
    int frameHeight;
    LogCapture log;
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;
    ScriptMapper* mapper = nullptr;

    void SetUp() override
    {
        VEZUD_REQUIRE_GL(context);
        ResetGLExtensionCache();
        // The enabled client arrays are remembered per process; a new context starts with none.
        SetClientArrayMask(0);
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, frameWidth, frameHeight);
        SceneTest::SetUp();
        mapper = ProduceObject<ScriptMapper>();
        ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, mapper);
        log.Clear();
    }
    void TearDown() override
    {
        if (device == nullptr)
            return;
        ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, nullptr);
        SceneTest::TearDown();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
        ResetGLExtensionCache();
    }
};
