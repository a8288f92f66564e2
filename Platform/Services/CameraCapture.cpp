/*
 * Runs one simulated capture session. StartRunning launches a worker that, at the chosen frame
 * rate, fills a padded BGRA buffer with the test pattern and hands it to the delegate; StopRunning
 * signals the worker and joins it. m_Mutex guards m_Stop and the delegate, and the worker holds it
 * except while waiting for the next tick. The frame size sits in atomics so SetDeliveredSize can
 * change it between frames. A preset changes the size only when the settings gave no fixed size.
 */
#include "Platform/Services/CameraCapture.h"

#include <chrono>
#include <pthread.h>

const CameraSessionPreset kCameraSessionPresets[kCameraSessionPresetCount] = {
    {192, 144}, {480, 360}, {640, 480}, {1280, 720}};

CameraCaptureSession::CameraCaptureSession(int deviceIndex, const CameraSettings& settings)
    : m_DeviceIndex(deviceIndex)
    , m_Delivers(settings.delivers)
    , m_FixedSize(settings.frameWidth > 0 && settings.frameHeight > 0)
{
    if (m_FixedSize)
        SetDeliveredSize(settings.frameWidth, settings.frameHeight);
    for (int i = 0; i < kCameraSessionPresetCount; ++i)
        m_PresetAccepted[i] = settings.presetAccepted[i];
}

CameraCaptureSession::~CameraCaptureSession()
{
    StopRunning();
}

bool CameraCaptureSession::CanSetSessionPreset(int preset) const
{
    // The range check comes first, so the array is never indexed out of bounds.
    return preset >= 0 && preset < kCameraSessionPresetCount && m_PresetAccepted[preset];
}

void CameraCaptureSession::SetSessionPreset(int preset)
{
    if (!CanSetSessionPreset(preset))
        return;
    m_Preset = preset;
    if (!m_FixedSize)
        SetDeliveredSize(kCameraSessionPresets[preset].width, kCameraSessionPresets[preset].height);
}

void CameraCaptureSession::SetFrameRate(int framesPerSecond)
{
    // Read only when the worker starts, so a change made while running applies from the next
    // StartRunning.
    m_FrameRate = framesPerSecond > 0 ? framesPerSecond : 30;
}

void CameraCaptureSession::SetDelegate(FrameDelegate delegate)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delegate = std::move(delegate);
}

void CameraCaptureSession::SetDeliveredSize(int width, int height)
{
    // Sizes of 0 or less become 1.
    m_Width.store(width > 0 ? width : 1);
    m_Height.store(height > 0 ? height : 1);
}

void CameraCaptureSession::StartRunning()
{
    if (m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Cleared so a session stopped earlier can start again.
        m_Stop = false;
    }
    m_Thread = std::thread([this] { Run(); });
}

void CameraCaptureSession::StopRunning()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    // Wakes the worker from its wait so it sees m_Stop at once; join then waits out any frame
    // being delivered.
    m_Wake.notify_all();
    m_Thread.join();
}

void CameraCaptureSession::Run()
{
    pthread_setname_np(pthread_self(), "cameraQueue");
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / m_FrameRate));
    // Each deadline advances from the previous one rather than from now, so time spent in the
    // delegate does not slow the rate. At 30 fps each deadline is about 33.3 ms after the last.
    auto next = std::chrono::steady_clock::now();
    std::vector<uint8_t> frame;
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop)
    {
        if (m_Delivers)
        {
            const int width = m_Width.load();
            const int height = m_Height.load();
            const int bytesPerRow = width * 4 + 64; // the device pads its rows
            // At 640 pixels wide, a row is 640 × 4 + 64 = 2624 bytes.
            frame.resize(size_t(bytesPerRow) * size_t(height));
            FillTestPattern(frame.data(), width, height, bytesPerRow);
            if (m_Delegate)
                m_Delegate(frame.data(), width, height, bytesPerRow);
            ++m_Delivered;
        }
        next += interval;
        m_Wake.wait_until(lock, next, [this] { return m_Stop; });
    }
}

void CameraCaptureSession::TestPatternPixel(int x, int y, int width, int height, uint8_t bgra[4])
{
    // Four vertical colour bars in blue and red, green rising from the top row to the bottom one.
    const int bar = width > 0 ? x * 4 / width : 0;
    bgra[0] = uint8_t((bar & 1) ? 255 : 0);
    bgra[1] = uint8_t(height > 1 ? y * 255 / (height - 1) : 255);
    bgra[2] = uint8_t((bar & 2) ? 255 : 0);
    bgra[3] = 255;
}

void CameraCaptureSession::FillTestPattern(uint8_t* bgra, int width, int height, int bytesPerRow)
{
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = bgra + size_t(y) * size_t(bytesPerRow);
        for (int x = 0; x < width; ++x)
            TestPatternPixel(x, y, width, height, row + size_t(x) * 4);
        // Padding bytes past the pixels are set to 0xCD.
        for (int pad = width * 4; pad < bytesPerRow; ++pad)
            row[pad] = 0xCD;
    }
}
