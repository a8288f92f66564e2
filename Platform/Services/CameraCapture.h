#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The device's cameras as a capture session sees them: a list of video devices and, per session, a test-pattern
// generator on its own thread ("cameraQueue") that delivers 32-bit BGRA frames, rows at a stride wider than the
// frame, at the requested rate.

struct CameraDeviceDescription
{
    std::string name;
    bool frontFacing = false;
};

struct CameraSettings
{
    bool captureAvailable = true; // the capture framework is there
    std::vector<CameraDeviceDescription> devices{{"Camera", false}};
    // The session presets a session accepts: 192x144, 480x360, 640x480, 1280x720.
    bool presetAccepted[4] = {true, true, true, true};
    bool delivers = true; // false: a session runs but no frame ever comes
    // Frames of this size whatever the preset; 0 by 0 follows the preset.
    int frameWidth = 0;
    int frameHeight = 0;
};

struct CameraSessionPreset
{
    int width;
    int height;
};
constexpr int kCameraSessionPresetCount = 4;
extern const CameraSessionPreset kCameraSessionPresets[kCameraSessionPresetCount];

// One session on one device. Frames go to the delegate on the capture thread; StopRunning returns once the thread
// has delivered its last frame, so nothing is delivered after it.
class CameraCaptureSession
{
public:
    // (pixels, width, height, bytes per row), called on the capture thread.
    typedef std::function<void(const uint8_t*, int, int, int)> FrameDelegate;

    CameraCaptureSession(int deviceIndex, const CameraSettings& settings);
    ~CameraCaptureSession();
    CameraCaptureSession(const CameraCaptureSession&) = delete;
    CameraCaptureSession& operator=(const CameraCaptureSession&) = delete;

    bool CanSetSessionPreset(int preset) const;
    // Frames of the preset's size; before any, the session's default (640x480).
    void SetSessionPreset(int preset);
    int GetSessionPreset() const { return m_Preset; }
    // Frames per second; 0 or less keeps 30.
    void SetFrameRate(int framesPerSecond);
    int GetFrameRate() const { return m_FrameRate; }
    void SetDelegate(FrameDelegate delegate);

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Thread.joinable(); }

    // What the device delivers from the next frame on (the camera turned, a test changing sizes mid-run).
    void SetDeliveredSize(int width, int height);
    int GetDeviceIndex() const { return m_DeviceIndex; }
    uint64_t GetDeliveredFrameCount() const { return m_Delivered.load(); }

    // The pattern every frame shows: a function of the pixel position and the frame size only.
    static void FillTestPattern(uint8_t* bgra, int width, int height, int bytesPerRow);
    static void TestPatternPixel(int x, int y, int width, int height, uint8_t bgra[4]);

private:
    void Run();

    int m_DeviceIndex;
    bool m_Delivers;
    bool m_PresetAccepted[kCameraSessionPresetCount];
    bool m_FixedSize;
    int m_Preset = -1;
    int m_FrameRate = 30;
    std::atomic<int> m_Width{640};
    std::atomic<int> m_Height{480};
    FrameDelegate m_Delegate;
    std::atomic<uint64_t> m_Delivered{0};

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Thread;
};
