#pragma once

#include <string>

#include "Runtime/Misc/ScreenManager.h"

// The device's screen manager: the size follows the orientation, and every applied resolution is recorded
// in the window rectangle of the render manager and in the player preferences.
class ScreenManagerIPhone : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override;
    Resolution GetCurrentResolution() const override;
    // 15 while the idle timer is enabled, -1 while it is disabled.
    int QuerySleepTimeout() const override;
    // -1 disables the idle timer; any other value enables it.
    void ApplySleepTimeout(int timeout) override;
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    float GetDPI() const override;
    // Ignores the current orientation and values outside 0 to 5; otherwise re-applies the size for it.
    void SetOrientation(int orientation) override;
};

// The process-wide copy buffer of the GUI; not connected to the desktop's clipboard.
const std::string& GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);
