/*
 * Checks the screen manager base through a probe that records what the base asks of its platform.
 * It then checks the device manager made by ScreenManager::Create, against a real render manager
 * and a player-preferences store redirected to a temporary folder. Further cases cover the sleep
 * timeout, density by device profile, how headings and locations reach the location state, and the
 * copy buffer.
 */
#include "Runtime/Misc/ScreenManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/LocationService.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ScreenManagerIPhone.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// Records what the base calls on its platform.
class ProbeScreen : public ScreenManager
{
public:
    // Records each applied request without changing the size, so the base's own width stays at
    // whatever SetWidthAndHeight stored.
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        calls.push_back({width, height, refreshRate});
        lastFullScreen = fullScreen;
        return true;
    }
    void SetLockCursor(bool lock) override { lockCursorCalls.push_back(lock); }
    // Only the unlock path is expected to reach here, so both arguments must be false.
    void ApplyCursorLock(bool lock, bool hide) override
    {
        cursorLockApplied = true;
        EXPECT_FALSE(lock);
        EXPECT_FALSE(hide);
    }
    std::vector<Resolution> calls;
    bool lastFullScreen = false;
    std::vector<bool> lockCursorCalls;
    bool cursorLockApplied = false;
};

class DeviceScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closing the store before redirecting the config folder makes the preferences written by
        // the test land in the temporary folder.
        PlayerPrefs::CloseStore();
        SetUserFolderOverride(kUserConfigFolder, m_Folder.Path());
        ScreenManager::Create();
    }
    void TearDown() override
    {
        ScreenManager::Destroy();
        // Restores the profile and the idle timer so later tests see 320 x 480 and an enabled
        // timer.
        SetDeviceProfile(kDevicePhone320x480);
        SetIdleTimerEnabled(true);
        PlayerPrefs::CloseStore();
        SetUserFolderOverride(kUserConfigFolder, "");
    }
    TemporaryFolder m_Folder{"vezud-screen"};
};
} // namespace

TEST(ScreenManagerBase, PendingChangesApplyAtTheEndOfTheFrame)
{
    ProbeScreen screen;
    screen.SetWidthAndHeight(320, 480);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 0);
    EXPECT_EQ(screen.GetCurrentResolution().width, 320);
    EXPECT_TRUE(screen.GetResolutions().empty());
    EXPECT_EQ(screen.GetDPI(), 0.0f);

    // Only a width: nothing applied, the request kept.
    screen.RequestResolution(640, -1, true, 30);
    // A height of -1 leaves the request unapplied; the full request that follows is the one
    // applied, once.
    screen.ApplyPendingChanges();
    EXPECT_TRUE(screen.calls.empty());
    screen.RequestResolution(640, 960, true, 30);
    screen.ApplyPendingChanges();
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.calls[0].width, 640);
    EXPECT_EQ(screen.calls[0].refreshRate, 30);
    EXPECT_TRUE(screen.lastFullScreen);
    screen.ApplyPendingChanges();
    EXPECT_EQ(screen.calls.size(), 1u);

    // A full-screen request equal to the current state does nothing; another one re-applies the size.
    screen.RequestFullscreen(false);
    screen.ApplyPendingChanges();
    EXPECT_EQ(screen.calls.size(), 1u);
    screen.RequestFullscreen(true);
    screen.ApplyPendingChanges();
    ASSERT_EQ(screen.calls.size(), 2u);
    // The re-applied size is the current 320, not the requested 640, because the probe never
    // stores what it is given. The refresh rate comes from the base's current resolution, which is
    // 0.
    EXPECT_EQ(screen.calls[1].width, 320);
    EXPECT_EQ(screen.calls[1].refreshRate, 0);
    EXPECT_TRUE(screen.lastFullScreen);
}

TEST(ScreenManagerBase, CursorAndAutorotationFlags)
{
    ProbeScreen screen;
    screen.SetMouseInsideWindow(true);
    EXPECT_TRUE(screen.GetMouseInsideWindow());
    EXPECT_EQ(screen.lockCursorCalls, std::vector<bool>{true});
    screen.SetAllowCursorLock(true);
    EXPECT_FALSE(screen.cursorLockApplied);
    screen.SetAllowCursorLock(false);
    // Allowing the lock applies nothing; withdrawing it applies the lock with both flags false.
    EXPECT_TRUE(screen.cursorLockApplied);
    EXPECT_FALSE(screen.GetAllowCursorLock());

    screen.SetAutorotationFlag(ScreenManager::kAutorotateToPortrait | ScreenManager::kAutorotateToLandscapeRight, true);
    // Clearing kAutorotateToPortrait removes only that bit from portrait | landscape right, so
    // landscape right remains.
    screen.SetAutorotationFlag(ScreenManager::kAutorotateToPortrait, false);
    EXPECT_EQ(screen.GetAutorotationMask(), ScreenManager::kAutorotateToLandscapeRight);
    EXPECT_EQ(screen.GetScreenOrientation(), ScreenManager::kPortrait);
    EXPECT_EQ(screen.GetRequestedOrientation(), 0);
}

TEST_F(DeviceScreenTest, OrientationDecidesWhichSideIsWider)
{
    LogCapture log;
    RenderManager renderManager(kMemBaseObject, kCreateObjectDefault);
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, &renderManager);
    SetScreenSize(320, 480);
    ScreenManager& screen = ScreenManagerInstance();
    // Trace from 320 x 480: landscape left gives 480 x 320, and upside down swaps back.
    // kAutoRotation is stored but keeps 320 x 480. 6 and -1 are out of range and change nothing,
    // so the orientation stays 5. 0 is accepted. The last step ends at 480 x 320, which the window
    // rectangle and the preferences must hold.
    const struct
    {
        int orientation;
        int width, height; // after the change
        int current;
    } steps[] = {
        {ScreenManager::kLandscapeLeft, 480, 320, 3},
        {ScreenManager::kLandscapeRight, 480, 320, 4},
        {ScreenManager::kPortraitUpsideDown, 320, 480, 2},
        {ScreenManager::kAutoRotation, 320, 480, 5},
        {6, 320, 480, 5},
        {-1, 320, 480, 5},
        {0, 320, 480, 0},
        {ScreenManager::kLandscapeLeft, 480, 320, 3},
    };
    for (const auto& step : steps)
    {
        screen.SetOrientation(step.orientation);
        EXPECT_EQ(screen.GetScreenOrientation(), step.current) << step.orientation;
        EXPECT_EQ(screen.GetWidth(), step.width) << step.orientation;
        EXPECT_EQ(screen.GetHeight(), step.height) << step.orientation;
    }
    const Rectf& rect = renderManager.GetWindowRect();
    EXPECT_EQ(rect.width, 480.0f);
    EXPECT_EQ(rect.height, 320.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Width"), 480);
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Height"), 320);
    // The default -1 would show the key was never written; 0 is the stored full-screen flag.
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1), 0);

    // A requested resolution follows the orientation too.
    screen.RequestResolution(200, 100, false, 60);
    // Portrait first re-applies 480 x 320 as 320 x 480. The pending 200 x 100 request then applies
    // as 100 x 200, at the device's fixed 60.
    screen.SetOrientation(ScreenManager::kPortrait);
    screen.ApplyPendingChanges();
    EXPECT_EQ(screen.GetWidth(), 100);
    EXPECT_EQ(screen.GetHeight(), 200);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(DeviceScreenTest, SleepTimeoutAndDensity)
{
    ScreenManager& screen = ScreenManagerInstance();
    EXPECT_EQ(screen.QuerySleepTimeout(), 15);
    screen.ApplySleepTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_EQ(screen.QuerySleepTimeout(), -1);
    // Only -1 disables the idle timer, so -2 turns it back on and the timeout reads 15 again.
    screen.ApplySleepTimeout(-2);
    EXPECT_TRUE(IsIdleTimerEnabled());
    EXPECT_EQ(screen.QuerySleepTimeout(), 15);

    const struct
    {
        DeviceProfile profile;
        float dpi;
    } devices[] = {{kDevicePhone320x480, 160.0f}, {kDevicePhone640x960, 320.0f}, {kDeviceTablet768x1024, 130.0f}};
    for (const auto& device : devices)
    {
        SetDeviceProfile(device.profile);
        EXPECT_EQ(screen.GetDPI(), device.dpi) << device.profile;
    }
}

TEST_F(DeviceScreenTest, HeadingsFollowTheScreenOrientation)
{
    SetScreenSize(320, 480);
    const struct
    {
        int orientation;
        float magnetic; // for a reported heading of 100 degrees
    } cases[] = {{1, 100.0f}, {2, 280.0f}, {3, 190.0f}, {4, 10.0f}, {5, 100.0f}};
    for (const auto& c : cases)
    {
        ScreenManagerInstance().SetOrientation(c.orientation);
        LocationServiceDelegate::DidUpdateHeading(HeadingFix{100.0, 359.5, 1.0, 2.0, 3.0, 1234.5});
        const LocationState& state = GetLocationState();
        EXPECT_EQ(state.headingStatus, LocationState::kRunning);
        EXPECT_FLOAT_EQ(state.magneticHeading, c.magnetic) << c.orientation;
        EXPECT_GE(state.trueHeading, 0.0f);
        EXPECT_LT(state.trueHeading, 360.0f);
        EXPECT_EQ(state.rawZ, 3.0f);
        EXPECT_EQ(state.headingTimestamp, 1234.5);
    }

    LocationServiceDelegate::DidUpdateToLocation(LocationFix{52.5, 13.4, 34.0, 5.0, 7.0, 99.0});
    LocationState& state = GetLocationState();
    EXPECT_EQ(state.locationStatus, LocationState::kRunning);
    EXPECT_FLOAT_EQ(state.latitude, 52.5f);
    EXPECT_EQ(state.verticalAccuracy, 7.0f);
    EXPECT_EQ(state.desiredAccuracy, 1000.0f);
    EXPECT_EQ(state.distanceFilter, 500.0f);
    // One failure marks both the location and the heading as failed.
    LocationServiceDelegate::DidFail();
    EXPECT_EQ(state.locationStatus, LocationState::kFailed);
    EXPECT_EQ(state.headingStatus, LocationState::kFailed);
    EXPECT_FALSE(LocationServiceDelegate::ShouldDisplayHeadingCalibration());
}

TEST(SystemCopyBuffer, IsPlainText)
{
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("copied");
    EXPECT_EQ(GetSystemCopyBuffer(), "copied");
    // Resetting to empty restores the state the first check expects.
    SetSystemCopyBuffer("");
}
