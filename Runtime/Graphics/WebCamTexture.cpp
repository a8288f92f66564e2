/*
 * Connects a device camera to a video texture. EnumerateCameraDevices and FindCameraDevice turn
 * the device settings into a list and an index; CreateCapture opens a session on that index, sets
 * its frame rate and nearest-width preset, and installs a delegate that runs on the capture
 * thread. The delegate and the main thread's Update share only the atomics of a CaptureController:
 * the delegate records the frame size, pushes pixels once hasBuffer is set and raises isUpdated,
 * and Update consumes that flag to size the buffer once and then take pushed frames. The session
 * is stopped before the controller is freed, and in Stop before the buffer is released.
 */
#include "Runtime/Graphics/WebCamTexture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "Platform/Services/CameraCapture.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(WebCamTexture)

// The capture side: the session, and what the capture thread tells the main thread.
struct WebCamTexture::CaptureController
{
    std::unique_ptr<CameraCaptureSession> session;
    std::atomic<bool> hasBuffer{false}; // the main thread set the buffer up: frames are handed over
    std::atomic<bool> isUpdated{false}; // a frame came since the last update
    std::atomic<int> width{0};
    std::atomic<int> height{0};
};

void EnumerateCameraDevices(std::vector<WebCamDevice>& devices)
{
    devices.clear();
    const CameraSettings& camera = GetDeviceServiceSettings().camera;
    if (!camera.captureAvailable)
    {
        ErrorString("Video Capture is not available on this device.");
        return;
    }
    for (const CameraDeviceDescription& description : camera.devices)
    {
        WebCamDevice device;
        device.name = description.name;
        device.flags = description.frontFacing ? 1 : 0;
        // Appends the attempt number to the name built so far until no earlier entry has it: a
        // third "Camera" finds "Camera" and then "Camera 1" taken and ends as "Camera 1 2".
        for (int attempt = 1;; ++attempt)
        {
            bool taken = false;
            for (const WebCamDevice& listed : devices)
                taken = taken || listed.name == device.name;
            if (!taken)
                break;
            device.name += Format(" %d", attempt);
        }
        devices.push_back(device);
    }
}

int ChooseCameraSessionPreset(int requestedWidth, const CameraCaptureSession& session)
{
    int best = -1;
    for (int entry = 0; entry < kCameraSessionPresetCount; ++entry)
    {
        // Distances in long long so extreme requested widths cannot overflow; strict less-than
        // keeps the earlier preset on a tie, and a preset the session refuses never becomes best.
        const long long distance = std::llabs((long long)requestedWidth - kCameraSessionPresets[entry].width);
        const bool nearer =
            best < 0 || distance < std::llabs((long long)requestedWidth - kCameraSessionPresets[best].width);
        if (nearer && session.CanSetSessionPreset(entry))
            best = entry;
    }
    return best;
}

WebCamTexture::WebCamTexture(MemoryLabel label, ObjectCreationMode mode)
    : BaseVideoTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    DestroyCapture();
}

int WebCamTexture::FindCameraDevice() const
{
    std::vector<WebCamDevice> devices;
    EnumerateCameraDevices(devices);
    // Lists the devices anew on each call, so the result follows the current device settings.
    if (m_DeviceName.empty())
    {
        if (!devices.empty())
            return 0;
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications.");
        return -1;
    }
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == m_DeviceName)
            return int(i);
    ErrorString("Cannot find webcam device " + m_DeviceName + ".");
    return -1;
}

int WebCamTexture::GetCaptureFrameRate() const
{
    // Written as a negated comparison so NaN also gives 0; 29.9 truncates to 29.
    if (!(m_RequestedFPS >= 1))
        return 0;
    return m_RequestedFPS >= 1000 ? 1000 : int(m_RequestedFPS);
}

CameraCaptureSession* WebCamTexture::GetCaptureSession() const
{
    return m_Controller ? m_Controller->session.get() : nullptr;
}

bool WebCamTexture::CreateCapture()
{
    const int index = FindCameraDevice();
    if (index < 0)
        return false;
    // A fresh controller each time; the delegate captures its raw pointer, which stays valid until
    // DestroyCapture has stopped the session.
    m_Controller = std::make_unique<CaptureController>();
    CaptureController* controller = m_Controller.get();
    controller->session = std::make_unique<CameraCaptureSession>(index, GetDeviceServiceSettings().camera);
    CameraCaptureSession& session = *controller->session;
    session.SetFrameRate(GetCaptureFrameRate());
    session.SetDelegate(
        [this, controller](const uint8_t* pixels, int width, int height, int bytesPerRow)
        {
            // The size is stored before isUpdated, so an Update that sees the flag also sees this
            // frame's size; pixels are pushed only once the main thread has a buffer.
            controller->width.store(width);
            controller->height.store(height);
            if (controller->hasBuffer.load())
                PushFrame(pixels, width, height, bytesPerRow);
            controller->isUpdated.store(true);
        });
    const int preset = ChooseCameraSessionPreset(m_RequestedWidth, session);
    // With no accepted preset the session keeps its own.
    if (preset >= 0)
        session.SetSessionPreset(preset);
    m_CaptureCreated = true;
    return true;
}

void WebCamTexture::DestroyCapture()
{
    if (!m_Controller)
        return;
    // Returns once the capture thread is done with its last frame.
    m_Controller->session->StopRunning();
    // Freed only after the stop, as the delegate still holds a pointer to it.
    m_Controller.reset();
    m_CaptureCreated = false;
}

void WebCamTexture::Play()
{
    // A failed creation leaves no session but still plays; a paused capture is restarted.
    if (m_CaptureCreated || CreateCapture())
        m_Controller->session->StartRunning();
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    // Pausing stops the thread but keeps the session and buffer for the next Play.
    if (m_CaptureCreated)
        m_Controller->session->StopRunning();
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_CaptureCreated)
    {
        // The thread is stopped before the buffer is released, so the delegate cannot push into a
        // released buffer.
        DestroyCapture();
        ReleaseVideoBuffer();
    }
    BaseVideoTexture::Stop();
}

void WebCamTexture::Update()
{
    CaptureController* controller = m_Controller.get();
    // exchange reads and clears the flag in one step, so frames arriving meanwhile raise it again
    // for the next update.
    if (controller == nullptr || !controller->isUpdated.exchange(false))
        return;
    if (!controller->hasBuffer.load())
    {
        // The first frame only sizes the buffer; pixels flow from the next one.
        const int width = controller->width.load();
        const int height = controller->height.load();
        if (width == 0)
            return;
        SetUpVideoBuffer(width, height);
        // Without a buffer hasBuffer stays false and the next frame tries again.
        if (GetImageBuffer() == nullptr)
            return;
        controller->hasBuffer.store(true);
        UploadVideoBuffer();
        return;
    }
    TakePushedFrame();
}

bool WebCamTexture::GetPixel(int x, int y, ColorRGBAf& color) const
{
    color = ColorRGBAf(0, 0, 0, 0);
    if (!m_CaptureCreated)
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    const UInt32* buffer = GetImageBuffer();
    const int width = GetBufferWidth();
    const int height = GetBufferHeight();
    if (buffer == nullptr || width <= 0 || height <= 0)
        return true;
    if (GetSettings().m_WrapMode == kTexWrapRepeat)
    {
        // Repeat wraps negatives too: x = -1 on a width of 40 gives (-1 % 40 + 40) % 40 = 39;
        // other modes clamp to the edge.
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
    }
    else
    {
        x = x < 0 ? 0 : (x >= width ? width - 1 : x);
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
    }
    const UInt8* bgra = reinterpret_cast<const UInt8*>(buffer + size_t(y) * size_t(width) + size_t(x));
    // The buffer holds BGRA bytes, reordered here into RGBA.
    color = ColorRGBAf::FromColorRGBA(ColorRGBA(bgra[2], bgra[1], bgra[0], bgra[3]));
    return true;
}
