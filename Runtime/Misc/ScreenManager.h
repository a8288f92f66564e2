#pragma once

#include <vector>

// The one screen: current and requested size, orientation, cursor and window flags, the autorotation mask.
// Resolution requests made during a frame are applied at its end (ApplyPendingChanges). Main thread only.
class ScreenManager
{
public:
    struct Resolution
    {
        int width;
        int height;
        int refreshRate;
    };

    // Orientations: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 autorotation.
    enum
    {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
        kAutoRotation = 5,
    };
    // Autorotation mask bits for orientations 1 to 4.
    enum
    {
        kAutorotateToPortrait = 1,
        kAutorotateToPortraitUpsideDown = 2,
        kAutorotateToLandscapeLeft = 4,
        kAutorotateToLandscapeRight = 8,
    };

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Creates the device's screen manager (reached through ScreenManagerInstance) and frees it.
    static void Create();
    static void Destroy();

    virtual void ApplyPendingChanges();
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions() const;
    virtual Resolution GetCurrentResolution() const;

    // Desktop cursor and window features; this device has none of them.
    virtual bool GetLockCursor() const { return true; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetCursorLockActive() const { return false; }
    virtual void ApplyCursorLock(bool, bool) {}
    virtual bool GetShowCursor() const { return true; }
    virtual void RefreshCursor() {}
    // -1 never sleeps.
    virtual int QuerySleepTimeout() const { return -1; }
    virtual void ApplySleepTimeout(int) {}
    virtual bool GetWindowHasFocus() const { return true; }
    virtual void RestoreWindowFocus() {}

    virtual bool GetMouseInsideWindow() const { return m_MouseInsideWindow; }
    virtual void SetMouseInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool GetIsFullscreen() const { return m_FullScreen; }
    virtual int GetScreenOrientation() const { return m_Orientation; }
    virtual void SetOrientation(int orientation) { m_Orientation = orientation; }
    virtual void SetWidthAndHeight(int width, int height);

    void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    void RequestFullscreen(bool fullScreen) { m_PendingFullScreen = fullScreen ? 1 : 0; }
    void SetIsFullscreenImmediate(bool fullScreen);
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    void SetAutorotationFlag(int bits, bool on);
    int GetAutorotationMask() const { return m_AutorotationMask; }
    // The orientation scripts ask for; the platform layer applies it after the frame. 0 none.
    void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    int GetWindowFlag() const { return m_WindowFlag; }

protected:
    int m_PendingWidth = -1;
    int m_PendingHeight = -1;
    int m_PendingFullScreen = -1;
    int m_PendingRefreshRate = -1;
    bool m_PendingResolutionFullScreen = false;
    bool m_AllowCursorLock = true;
    bool m_MouseInsideWindow = false;
    bool m_FullScreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_AutorotationMask = 0;
    int m_Orientation = kPortrait;
    int m_RequestedOrientation = 0;
    int m_WindowFlag = 0;
};

// The screen manager created at engine start; null before Create and after Destroy.
ScreenManager* GetScreenManagerPtr();
ScreenManager& ScreenManagerInstance();
