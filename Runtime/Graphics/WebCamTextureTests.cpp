/*
 * Tests camera listing, preset choice, the play and stop cycle and the frame hand-over of
 * WebCamTexture against the capture session, whose devices and frames follow the global camera
 * settings. The WebCam fixture resets those settings around each test; tests change frame size,
 * device list, preset acceptance or whether frames are delivered, then drive the texture through
 * Play, Update or UpdateAllVideo and compare its buffer with the session's test pattern. A last
 * test draws the uploaded texture on a headless GL device and reads the pixels back.
 */
#include "Runtime/Graphics/WebCamTexture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Services/CameraCapture.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
WebCamTexture* MakeCamera()
{
    // Built directly with a memory label, matched by DeleteWithLabel in Destroy.
    return VEZUD_NEW(WebCamTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
}

void Destroy(WebCamTexture* texture)
{
    Object::DeleteWithLabel(texture);
}

// Settings put back to the defaults around each test.
class WebCam : public ::testing::Test
{
protected:
    // The settings are global, so they are reset on both sides of each test.
    void SetUp() override { ResetDeviceServiceSettings(); }
    void TearDown() override { ResetDeviceServiceSettings(); }
    CameraSettings& Camera() { return GetDeviceServiceSettings().camera; }
};

// Runs the video updates until the texture has uploaded a frame of that size into a buffer it already had (up to
// 5 s): the first frame only sizes the buffer.
bool UpdateUntilPixels(WebCamTexture& texture, int width, int height)
{
    // 5000 tries of 1 ms each bound the wait to roughly 5 s.
    for (int i = 0; i < 5000; ++i)
    {
        // Read before the update so that the update that first creates the buffer, whose frame
        // gives no pixels, does not count.
        const bool sized = texture.GetImageBuffer() != nullptr;
        BaseVideoTexture::UpdateAllVideo();
        if (sized && texture.IsUpdatedThisFrame() && texture.GetVideoWidth() == width &&
            texture.GetVideoHeight() == height)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void ExpectPattern(const WebCamTexture& texture, int width, int height)
{
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            UInt8 expected[4];
            CameraCaptureSession::TestPatternPixel(x, y, width, height, expected);
            const UInt8* actual =
                reinterpret_cast<const UInt8*>(texture.GetImageBuffer() + size_t(y) * texture.GetBufferWidth() + x);
            wrong += actual[0] != expected[0] || actual[1] != expected[1] || actual[2] != expected[2] ||
                     actual[3] != expected[3];
        }
    EXPECT_EQ(wrong, 0);
}
} // namespace

TEST_F(WebCam, DeviceNamesAndLookup)
{
    {
        std::vector<WebCamDevice> devices;
        // Default settings list one camera named Camera that is not front-facing.
        EnumerateCameraDevices(devices);
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].name, "Camera");
        EXPECT_EQ(devices[0].flags, 0);
    }
    // The second Camera becomes Camera 1, the third finds Camera and Camera 1 taken and becomes
    // Camera 1 2; only the front-facing one gets flags 1.
    Camera().devices = {{"Camera", false}, {"Camera", true}, {"Camera", false}, {"N", false}};
    std::vector<WebCamDevice> devices;
    EnumerateCameraDevices(devices);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[1].name, "Camera 1");
    EXPECT_EQ(devices[1].flags, 1);
    EXPECT_EQ(devices[2].name, "Camera 1 2");
    EXPECT_EQ(devices[3].name, "N");

    WebCamTexture* texture = MakeCamera();
    EXPECT_EQ(texture->FindCameraDevice(), 0);
    texture->SetDevice("Camera 1");
    EXPECT_EQ(texture->FindCameraDevice(), 1);
    // Started here so the lookup errors that follow are captured.
    LogCapture log;
    texture->SetDevice("Front");
    EXPECT_EQ(texture->FindCameraDevice(), -1);
    EXPECT_TRUE(log.Contains("Cannot find webcam device Front."));
    // No devices and an empty name: nothing to default to.
    Camera().devices.clear();
    texture->SetDevice("");
    EXPECT_EQ(texture->FindCameraDevice(), -1);
    EXPECT_TRUE(log.Contains("No available webcams are found."));
    // Capture unavailable clears the list it is given, though it held four entries.
    Camera().captureAvailable = false;
    EnumerateCameraDevices(devices);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(log.Contains("Video Capture is not available on this device."));
    log.Clear();
    Destroy(texture);
}

TEST_F(WebCam, SessionPresetByRequestedWidth)
{
    // With all presets accepted, 500 picks preset 1, 0 and -50 preset 0, 960 preset 2 and 2000
    // preset 3; a single accepted preset wins whatever the width; with none the result is -1.
    const struct
    {
        int width;
        std::vector<int> accepted;
        int preset;
    } cases[] = {
        {500, {0, 1, 2, 3}, 1}, {0, {0, 1, 2, 3}, 0}, {960, {0, 1, 2, 3}, 2}, {2000, {0, 1, 2, 3}, 3},
        {-50, {0, 1, 2, 3}, 0}, {0, {3}, 3},          {500, {3}, 3},          {500, {0, 2}, 2},
        {300, {0, 1}, 0},       {500, {}, -1},
    };
    for (const auto& test : cases)
    {
        CameraSettings settings;
        // Every preset refused first, then only the listed ones accepted, so each case controls
        // acceptance fully.
        for (bool& accepted : settings.presetAccepted)
            accepted = false;
        for (int entry : test.accepted)
            settings.presetAccepted[entry] = true;
        CameraCaptureSession session(0, settings);
        EXPECT_EQ(ChooseCameraSessionPreset(test.width, session), test.preset) << test.width;
    }
    // The preset chosen is the size the camera delivers: 500 gives 480x360.
    Camera().delivers = false;
    WebCamTexture* texture = MakeCamera();
    texture->SetRequestedWidth(500);
    texture->SetRequestedFPS(29.9f);
    texture->Play();
    ASSERT_NE(texture->GetCaptureSession(), nullptr);
    EXPECT_EQ(texture->GetCaptureSession()->GetSessionPreset(), 1);
    EXPECT_EQ(texture->GetCaptureSession()->GetFrameRate(), 29);
    Destroy(texture);
}

TEST_F(WebCam, PlayWithoutACameraAndStopTwice)
{
    WebCamTexture* texture = MakeCamera();
    {
        LogCapture log;
        texture->SetDevice("Nowhere");
        // An unknown name fails creation, yet Play still leaves the texture playing without a
        // capture.
        texture->Play();
        EXPECT_TRUE(log.Contains("Cannot find webcam device Nowhere."));
    }
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCaptureCreated());
    {
        LogCapture log;
        ColorRGBAf color(1, 1, 1, 1);
        // Refused while no capture exists, and the colour is zeroed first, so its alpha drops from
        // 1 to 0.
        EXPECT_FALSE(texture->GetPixel(0, 0, color));
        EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
        EXPECT_EQ(color.a, 0.0f);
    }
    texture->SetDevice("");
    texture->Play();
    EXPECT_TRUE(texture->IsCaptureCreated());
    // Stop destroys the capture and stops playing; a second Stop finds no capture and only repeats
    // the base stop.
    texture->Stop();
    EXPECT_FALSE(texture->IsCaptureCreated());
    EXPECT_FALSE(texture->IsPlaying());
    texture->Stop();
    EXPECT_FALSE(texture->IsPlaying());
    Destroy(texture);
}

// The first frame only sizes the buffer; the next ones bring the pattern, a new size at the next update.
TEST_F(WebCam, FramesSizeTheBufferThenFlowAndFollowASizeChange)
{
    Camera().frameWidth = 40;
    Camera().frameHeight = 30;
    WebCamTexture* texture = MakeCamera();
    texture->SetRequestedFPS(200);
    texture->Play();
    CameraCaptureSession* session = texture->GetCaptureSession();
    ASSERT_NE(session, nullptr);
    // Waits for the capture thread's first frame, so the single Update below finds isUpdated set
    // and sizes the buffer.
    while (session->GetDeliveredFrameCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    texture->Update();
    ASSERT_NE(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(texture->GetVideoWidth(), 40);
    EXPECT_EQ(texture->GetImageBuffer()[0], 255u); // blank: that frame gave no pixels

    // Later frames carry pixels, so the pattern appears at 40x30.
    ASSERT_TRUE(UpdateUntilPixels(*texture, 40, 30));
    ExpectPattern(*texture, 40, 30);
    ColorRGBAf color;
    ASSERT_TRUE(texture->GetPixel(39, 29, color));
    EXPECT_EQ(color.r, 1.0f); // the last bar, bottom row
    EXPECT_EQ(color.g, 1.0f);

    // A new size from the capture thread is taken at a following update, which rebuilds the buffer
    // at 64x16.
    session->SetDeliveredSize(64, 16);
    ASSERT_TRUE(UpdateUntilPixels(*texture, 64, 16));
    EXPECT_EQ(texture->GetBufferWidth(), 64);
    EXPECT_EQ(texture->GetBufferHeight(), 16);
    ExpectPattern(*texture, 64, 16);
    texture->Stop();
    // Stop releases the buffer after the capture thread has stopped.
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    Destroy(texture);
}

// Stopping, pausing and destroying while the capture thread delivers as fast as it can.
TEST_F(WebCam, StopWhileFramesArrive)
{
    for (int round = 0; round < 20; ++round)
    {
        WebCamTexture* texture = MakeCamera();
        // 1000 fps, the most the capture is given, with a different size each round, so resizes
        // and stops overlap frame delivery.
        texture->SetRequestedFPS(1000);
        texture->Play();
        texture->GetCaptureSession()->SetDeliveredSize(16 + round, 8 + round);
        for (int i = 0; i < 20; ++i)
        {
            texture->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Rounds divisible by 3 pause and resume; even rounds stop before destruction, odd ones
        // leave the capture to the destructor.
        if (round % 3 == 0)
        {
            texture->Pause();
            texture->Play();
        }
        if (round % 2 == 0)
            texture->Stop();
        Destroy(texture);
    }
}

// A camera that never delivers: the updates return at once and the texture stays unsized.
TEST_F(WebCam, ACameraThatNeverDeliversLeavesFramesRunning)
{
    Camera().delivers = false;
    WebCamTexture* texture = MakeCamera();
    texture->Play();
    // isUpdated is never raised, so each update returns at once.
    for (int frame = 0; frame < 10; ++frame)
        BaseVideoTexture::UpdateAllVideo();
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(texture->GetCaptureSession()->GetDeliveredFrameCount(), 0u);
    EXPECT_TRUE(texture->IsPlaying());
    Destroy(texture);
}

// The texture drawn over a 32x32 target shows the pattern.
class WebCamOnDevice : public DeviceOnHeadlessGL
{
};

TEST_F(WebCamOnDevice, DrawnTextureEqualsThePattern)
{
    ResetDeviceServiceSettings();
    GetDeviceServiceSettings().camera.frameWidth = kSize;
    GetDeviceServiceSettings().camera.frameHeight = kSize;
    WebCamTexture* texture = MakeCamera();
    texture->SetRequestedFPS(200);
    texture->Play();
    ASSERT_TRUE(UpdateUntilPixels(*texture, kSize, kSize));
    // Stop drops the capture and the CPU buffer but not the texture already uploaded.
    texture->Stop(); // the uploaded texture stays
    DrawTexturedQuad(texture->GetTextureID());
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            UInt8 bgra[4];
            CameraCaptureSession::TestPatternPixel(x, y, kSize, kSize, bgra);
            // The pattern is in buffer order, BGRA; the read-back pixel is compared in RGBA order.
            const unsigned char expected[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
            unsigned char actual[4];
            context.ReadPixel(x, y, actual);
            wrong += !Near(actual, expected);
        }
    EXPECT_EQ(wrong, 0);
    Destroy(texture);
}
