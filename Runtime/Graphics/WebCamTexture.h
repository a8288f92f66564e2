#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/BaseVideoTexture.h"
#include "Runtime/Math/Color.h"

class CameraCaptureSession;

// A camera of the device as scripts see it; flags bit 0 marks a front-facing one.
struct WebCamDevice
{
    std::string name;
    int flags = 0;
};

// The device's cameras in its order, names made unique by appending " 1", " 2" ... to the name built so far. Empty,
// with an error logged, when the device has no video capture.
void EnumerateCameraDevices(std::vector<WebCamDevice>& devices);

// The session preset for a requested width: the nearest accepted one by width alone, the earlier on a tie; -1
// when the session accepts none.
int ChooseCameraSessionPreset(int requestedWidth, const CameraCaptureSession& session);

// A texture showing a device camera. Play creates the capture on first use and starts it; frames arrive on the
// capture thread and pass through the video texture's frame hand-over; the per-frame update on the main thread
// sets the buffer up at the first frame's size (that frame gives no pixels) and uploads every later frame, taking
// a size change at its next update. Stop stops the capture thread, waiting for a frame in delivery, before the
// buffer goes.
class WebCamTexture : public BaseVideoTexture
{
    DECLARE_OBJECT_CLASS(WebCamTexture, BaseVideoTexture, 158, false)
public:
    WebCamTexture(MemoryLabel label, ObjectCreationMode mode);
    ~WebCamTexture() override;

    void Update() override;
    // Playing even when no capture could be created.
    void Play() override;
    void Pause() override;
    void Stop() override;
    int GetBufferTextureFormat() const override { return kTexFormatBGRA32; }

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const std::string& GetDevice() const { return m_DeviceName; }

    // The buffer's pixel at (x, y) by the wrap mode (a zero colour before the first frame); false, with an error
    // logged, while no capture is created.
    bool GetPixel(int x, int y, ColorRGBAf& color) const;

    // The index of the device the name selects (empty: the first), or -1 with the reason logged.
    int FindCameraDevice() const;
    bool IsCaptureCreated() const { return m_CaptureCreated; }
    // The running capture's session (tests), null without a capture.
    CameraCaptureSession* GetCaptureSession() const;
    // The requested frame rate as the capture gets it: truncated, at most 1000, 0 for none or a bad value.
    int GetCaptureFrameRate() const;

private:
    struct CaptureController;
    bool CreateCapture();
    void DestroyCapture();

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0;
    std::string m_DeviceName;
    bool m_CaptureCreated = false;
    std::unique_ptr<CaptureController> m_Controller;
};
