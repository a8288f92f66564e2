/*
 * Gives script graphics tests a GLES device drawing into a 32 by 32 headless context. SetUp makes
 * that device the current one and sets a full-size viewport, Fill clears every buffer to an opaque
 * colour, and Pixel reads one pixel back as four 0-255 channel values. TearDown deletes the device
 * and puts back the graphics caps copied when the fixture was built.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

// Scripts drawing on a device over a 32 x 32 headless context.
class ScriptGraphicsTest : public testing::Test
{
protected:
    static constexpr int kSize = 32;
    HeadlessGL context{kSize, kSize};
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;
    LogCapture log;

    void SetUp() override
    {
        VEZUD_REQUIRE_GL(context);
        ResetGLExtensionCache();
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, kSize, kSize);
    }
    void TearDown() override
    {
        // When SetUp stopped before a device was made, nothing was changed, so caps and the
        // extension cache are left alone.
        if (device == nullptr)
            return;
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
        ResetGLExtensionCache();
    }
    void Fill(float r, float g, float b)
    {
        const float rgba[4] = {r, g, b, 1.0f};
        device->Clear(kGfxClearAll, rgba, 1.0f, 0);
    }
    std::vector<int> Pixel(int x, int y)
    {
        // Waits for queued device work so that the read sees every earlier draw.
        device->Finish();
        unsigned char rgba[4];
        context.ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};
