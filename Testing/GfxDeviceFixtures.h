/*
 * Two device fixtures. The first builds a GfxDevice on a GLESRecorder table with narrowed
 * capabilities, and clears the calls and log left by construction. The second makes a real GLES
 * device on a 32 x 32 headless context cleared to black. Both save the capability record when
 * constructed and restore it in TearDown. NearPixel compares read-back pixels with a tolerance of
 * 1 per channel.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/GLESRecorder.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

// The device instance on the recording table, with the calls of its construction already taken; two texture
// units and no vertex-array objects unless a test says otherwise.
class RecordedDeviceInstance : public ::testing::Test
{
protected:
    // Declared first, so the recording table is installed before the device is made and removed
    // only after the later members are destroyed.
    GLESRecorder gl;
    LogCapture log;
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        // Set before the device is constructed, so it is built with two units and these features
        // off.
        GetGraphicsCaps().maxTexUnits = 2;
        GetGraphicsCaps().hasVertexArrayObject = false;
        GetGraphicsCaps().hasAnisoFilter = false;
        GetGraphicsCaps().hasMipLevelBias = false;
        device = VEZUD_NEW(GfxDevice, kMemRenderer)();
        SetGfxDeviceInstance(device);
        SetClientArrayMask(0);
        // Clearing after construction leaves only the calls the test itself makes.
        gl.Clear();
        log.Clear();
    }
    void TearDown() override
    {
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }
};

// The device instance on a headless width x height context: identity matrices, the viewport over the target,
// cleared to black.
class HeadlessDeviceInstance : public ::testing::Test
{
protected:
    static constexpr int kSize = 32;
    HeadlessGL context{kSize, kSize};
    LogCapture log;
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        VEZUD_REQUIRE_GL(context);
        ResetGLExtensionCache();
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        SetClientArrayMask(0);
        device->SetViewport(0, 0, kSize, kSize);
        ClearBlack();
        log.Clear();
    }
    void TearDown() override
    {
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
        ResetGLExtensionCache();
    }
    void ClearBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0F, 0);
    }
    std::array<int, 4> Pixel(int x, int y) const
    {
        unsigned char rgba[4];
        context.ReadPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

// Each channel within 1 of the expected value.
inline ::testing::AssertionResult NearPixel(const std::array<int, 4>& actual, const std::array<int, 4>& expected)
{
    // Example: actual (10, 20, 30, 255) against expected (11, 20, 30, 255) passes; a difference of
    // 2 in any channel fails, with both pixels in the message.
    for (int i = 0; i < 4; ++i)
        if (actual[i] - expected[i] > 1 || expected[i] - actual[i] > 1)
            return ::testing::AssertionFailure() << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << ", " << actual[3] << ") expected (" << expected[0] << ", "
                                                 << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    return ::testing::AssertionSuccess();
}
