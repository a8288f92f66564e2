/*
 * Keeps the one process-wide screen manager and the base behaviour of its resolution, fullscreen,
 * cursor and autorotation state. Create makes the device-specific subclass only when none exists,
 * and Destroy frees it. Resolution and fullscreen requests are stored in pending fields, where -1
 * means none, until ApplyPendingChanges applies them and clears them.
 */
#include "Runtime/Misc/ScreenManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ScreenManagerIPhone.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ScreenManager* g_ScreenManager = nullptr;
}

void ScreenManager::Create()
{
    if (g_ScreenManager == nullptr)
        g_ScreenManager = VEZUD_NEW(ScreenManagerIPhone, kMemDefault)();
}

void ScreenManager::Destroy()
{
    if (g_ScreenManager != nullptr)
        VezudDelete(g_ScreenManager, kMemDefault);
    // Cleared after the delete, so GetScreenManagerPtr reports null and a later Create builds a
    // fresh manager.
    g_ScreenManager = nullptr;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager;
}

ScreenManager& ScreenManagerInstance()
{
    if (g_ScreenManager == nullptr)
    {
        // Early use is logged as an error but still served: the manager is created on demand
        // instead of dereferencing null.
        ErrorString("The screen manager is used before engine start-up created it");
        ScreenManager::Create();
    }
    return *g_ScreenManager;
}

void ScreenManager::ApplyPendingChanges()
{
    // A size is applied only when both sides were requested. The fullscreen request is then
    // applied on top of it.
    if (m_PendingWidth != -1 && m_PendingHeight != -1)
    {
        SetResolutionImmediate(m_PendingWidth, m_PendingHeight, m_PendingResolutionFullScreen, m_PendingRefreshRate);
        m_PendingWidth = -1;
        m_PendingHeight = -1;
    }
    if (m_PendingFullScreen != -1)
    {
        SetIsFullscreenImmediate(m_PendingFullScreen != 0);
        m_PendingFullScreen = -1;
    }
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

std::vector<ScreenManager::Resolution> ScreenManager::GetResolutions() const
{
    return {};
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetMouseInsideWindow(bool inside)
{
    m_MouseInsideWindow = inside;
    // Sends the current lock state back through SetLockCursor, so a subclass can re-evaluate it
    // with the new inside flag.
    SetLockCursor(GetLockCursor());
}

void ScreenManager::SetWidthAndHeight(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_PendingWidth = width;
    m_PendingHeight = height;
    m_PendingResolutionFullScreen = fullScreen;
    m_PendingRefreshRate = refreshRate;
}

void ScreenManager::SetIsFullscreenImmediate(bool fullScreen)
{
    // Does nothing when the mode is unchanged. Otherwise it keeps the current size and passes
    // refresh rate 0.
    if (fullScreen == GetIsFullscreen())
        return;
    SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Withdrawing permission also releases any lock that is active.
    if (!allow)
        ApplyCursorLock(false, false);
}

void ScreenManager::SetAutorotationFlag(int bits, bool on)
{
    // For example, mask 5 with bits 4 cleared becomes 1.
    if (on)
        m_AutorotationMask |= bits;
    else
        m_AutorotationMask &= ~bits;
}
