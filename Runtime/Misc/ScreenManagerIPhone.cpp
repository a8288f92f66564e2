/*
 * Keeps the device screen's width and height in line with its orientation: portrait puts the
 * shorter side first, and landscape puts the longer side first. Each applied size goes to the
 * render manager's window rectangle and to the player preferences. A change of orientation
 * re-applies the current size through the same path. The GUI copy buffer is a process-wide string
 * held here.
 */
#include "Runtime/Misc/ScreenManagerIPhone.h"

#include <algorithm>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/SystemInfo.h"

namespace
{
// A function-local static, so the buffer exists on first use whatever the order of static
// initialization.
std::string& CopyBuffer()
{
    static std::string buffer;
    return buffer;
}
} // namespace

bool ScreenManagerIPhone::SetResolutionImmediate(int width, int height, bool, int)
{
    // Any other orientation, such as kAutoRotation, keeps the previous width and height. Example:
    // 320 and 480 in landscape give 480 x 320.
    if (m_Orientation == kPortrait || m_Orientation == kPortraitUpsideDown)
    {
        m_Width = std::min(width, height);
        m_Height = std::max(width, height);
    }
    else if (m_Orientation == kLandscapeLeft || m_Orientation == kLandscapeRight)
    {
        m_Width = std::max(width, height);
        m_Height = std::min(width, height);
    }
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(m_Width), float(m_Height)));
    PlayerPrefs::SetInt("Screenmanager Resolution Width", m_Width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", m_Height);
    // The full-screen argument is unnamed, so the stored flag is the manager's current
    // m_FullScreen.
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", m_FullScreen ? 1 : 0);
    return true;
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{m_Width, m_Height, 60};
}

int ScreenManagerIPhone::QuerySleepTimeout() const
{
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::ApplySleepTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDPI();
}

void ScreenManagerIPhone::SetOrientation(int orientation)
{
    if (orientation == m_Orientation || orientation < 0 || orientation > kAutoRotation)
        return;
    m_Orientation = orientation;
    SetResolutionImmediate(GetWidth(), GetHeight(), true, 60);
}

const std::string& GetSystemCopyBuffer()
{
    return CopyBuffer();
}

void SetSystemCopyBuffer(const std::string& text)
{
    CopyBuffer() = text;
}
