/*
 * Checks a camera texture made by a script from request to pixels: the device service is set to 40
 * by 30 frames, a stopped camera's pixel reads transparent black with a logged error, and the
 * probe's Start yields a native texture holding its requests and playing. Frames are then pumped
 * until one has been shown, and two pixels are read back through the probe. Settings are reset at
 * the start and at the end so other tests see the defaults.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Services/CameraCapture.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Runtime/Graphics/WebCamTexture.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

// A script's camera texture: made with its requests, playing, its pixels read from the current frame.
TEST(WebCamTextureBindings, AScriptCameraShowsTheDevicePicture)
{
    ResetDeviceServiceSettings();
    GetDeviceServiceSettings().camera.frameWidth = 40;
    GetDeviceServiceSettings().camera.frameHeight = 30;
    {
        LogCapture log;
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("WebCamProbe", "PixelOfAStoppedCamera"), "0 0 0 0");
        EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
    }
    MonoObject* managed = MonoTestHost::CallTestMethod("WebCamProbe", "Start");
    WebCamTexture* texture = ScriptingObjectToNative<WebCamTexture>(managed);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRequestedWidth(), 40);
    EXPECT_EQ(texture->GetRequestedHeight(), 30);
    EXPECT_EQ(texture->GetRequestedFPS(), 200.0f);
    EXPECT_EQ(texture->GetDevice(), "");
    ASSERT_TRUE(texture->IsPlaying());
    ASSERT_NE(texture->GetCaptureSession(), nullptr);
    bool shown = false;
    // Up to 5000 polls of 1 ms, each updating all videos, until a 40-wide frame was shown this
    // frame; the buffer check is taken before the update.
    for (int i = 0; i < 5000 && !shown; ++i)
    {
        const bool sized = texture->GetImageBuffer() != nullptr;
        BaseVideoTexture::UpdateAllVideo();
        shown = sized && texture->IsUpdatedThisFrame() && texture->GetVideoWidth() == 40;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(shown);
    // The probe reads x and y through these pointers, so changing them reuses the same arguments
    // for the second pixel.
    void* arguments[3] = {managed, nullptr, nullptr};
    int x = 20, y = 0;
    arguments[1] = &x;
    arguments[2] = &y;
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("WebCamProbe", "Pixel", arguments), "1 0 0 1");
    x = 39;
    y = 29;
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("WebCamProbe", "Pixel", arguments), "1 1 1 1");
    texture->Stop();
    ResetDeviceServiceSettings();
}
