#include "Classes/AppController.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/FramebufferLayer.h"
#include "Platform/Services/DeviceNotificationCenter.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Window/HeadlessGLContext.h"
#include "PlatformDependent/dAvodaVovoru/DeviceNotifications.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/File.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedSwitch.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// The engine behind the entry points, recording what the shell asks of it.
struct FakeEngine
{
    std::vector<std::string> calls;
    std::string failAt; // the start-up step that fails
    int loops = 0;
    int pause = 0;
    int syncs = 0;
    int cleanups = 0;
    int targetFrameRate = -1;
    bool quit = false;
    // Run inside the given frame (1-based).
    int actionFrame = 0;
    void (*action)() = nullptr;
    float clearColor[4] = {0.2f, 0.4f, 0.6f, 1.0f};
};
FakeEngine* s_Engine = nullptr;

bool Step(const char* name)
{
    s_Engine->calls.push_back(name);
    return s_Engine->failAt != name;
}

PlayerEngineHooks FakeCalls()
{
    PlayerEngineHooks calls;
    calls.startScripting = [](const std::string&) { return Step("scripting"); };
    calls.initEngineNoGraphics = [](const std::string&, const std::string&) { return Step("engine"); };
    calls.initGfxDevice = []() { return Step("device") && InitializeGfxDevice(GetPlayerStartupColorSpace()); };
    calls.initEngineGraphics = []() { return Step("graphics"); };
    calls.initializeInput = []() { Step("input"); };
    calls.loadFirstScene = []() { Step("first scene"); };
    calls.playerLoop = []()
    {
        // Frame N presents frame N - 1, then renders (a clear).
        ++s_Engine->loops;
        GetGfxDevice().PresentFrame();
        GetGfxDevice().SetViewport(0, 0, 4096, 4096);
        GetGfxDevice().Clear(kGfxClearAll, s_Engine->clearColor, 1.0f, 0);
        if (s_Engine->loops == s_Engine->actionFrame && s_Engine->action != nullptr)
            s_Engine->action();
        return true;
    };
    calls.quitRequested = []() { return s_Engine->quit; };
    calls.setPause = [](int state) { s_Engine->pause = state; };
    calls.getPause = []() { return s_Engine->pause; };
    calls.cleanup = [](bool engine, bool forced)
    {
        EXPECT_TRUE(engine && forced);
        ++s_Engine->cleanups;
        return true;
    };
    calls.syncPreferences = []() { ++s_Engine->syncs; };
    calls.getTargetFrameRate = []() { return s_Engine->targetFrameRate; };
    return calls;
}

class Shell : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("MESA_SHADER_CACHE_DIR", VEZUD_MESA_SHADER_CACHE_DIR, 0);
        HeadlessGLContext probe;
        const bool created = probe.Create(1);
        VEZUD_REQUIRE_GL_CONTEXT(created, probe.GetError());
        probe.Destroy();
        SetUserFolderOverride(kUserConfigFolder, Folder("config"));
        SetUserFolderOverride(kUserDataFolder, Folder("data"));
        std::filesystem::create_directories(JoinPath(GetDocumentsDirectoryPath(), "shots"));
        s_Engine = &engine;
        // The fake engine reads no main data: the device hook still finds a render manager for its window.
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, &renderManager);
        static const PlayerEngineHooks kFake = FakeCalls();
        SetPlayerEngineHooks(&kFake);
        options.bundlePath = Folder("bundle");
        options.dataPath = JoinPath(options.bundlePath, "Data");
        options.headless = true;
        options.fixedTimeStep = 0.02;
        options.launchDelay = 0;
    }
    void TearDown() override
    {
        CleanupGfxDevice();
        ScreenManager::Destroy();
        SetPlayerEngineHooks(nullptr);
        s_Engine = nullptr;
        SetUserFolderOverride(kUserConfigFolder, "");
        SetUserFolderOverride(kUserDataFolder, "");
    }
    // A folder of this test's temporary folder, made on the first call.
    std::string Folder(const std::string& name) const
    {
        const std::string folder = m_Temporary.File(name);
        std::filesystem::create_directories(folder);
        return folder;
    }

    TemporaryFolder m_Temporary{"vezud-shell"};
    FakeEngine engine;
    ShellOptions options;
    RenderManager renderManager{kMemBaseObject, kCreateObjectDefault};
};

// After launch the shell becomes active once, as the device makes it, before anything resigns.
void ExpectActiveOnceAfterLaunch(const std::string& text)
{
    const std::string active = "-> applicationDidBecomeActive()\n";
    const size_t launched = text.find("-> applicationDidFinishLaunching()\n");
    const size_t first = text.find(active);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(launched, first);
    EXPECT_EQ(text.find(active, first + 1), std::string::npos) << text;
}

// Loads a written frame and checks that every pixel has the colour of the fake engine's clear (on the 16-bit
// display buffer the player settings choose by default).
void ExpectClearedFrame(const std::string& path, int width, int height)
{
    Image image;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(path, image, error)) << path << ": " << error;
    EXPECT_EQ(image.GetWidth(), width);
    EXPECT_EQ(image.GetHeight(), height);
    int others = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const UInt8* p = image.GetRowPtr(y) + x * 4;
            others += std::abs(p[0] - 51) > 4 || std::abs(p[1] - 102) > 4 || std::abs(p[2] - 153) > 4;
        }
    EXPECT_EQ(others, 0) << path;
}
} // namespace

TEST(ShellRules, FrameIntervalsAndTimerSleep)
{
    const int startup[][2] = {{-1, 2}, {0, 2}, {20, 3}, {30, 2}, {45, 1}, {59, 1}, {60, 1}, {120, 1}};
    for (const auto& c : startup)
        EXPECT_EQ(StartupFrameInterval(StartupTargetFrameRate(c[0])), c[1]) << c[0];
    const int scripted[][2] = {{-5, 1}, {0, 1}, {1, 60}, {15, 4}, {20, 3}, {30, 2}, {45, 1}, {61, 1}, {1000, 1}};
    for (const auto& c : scripted)
        EXPECT_EQ(DisplayLinkIntervalForRate(c[0]), c[1]) << c[0];
    const double sleeps[][3] = {{30, 0.010, 1.0 / 30 - 0.010},
                                {30, 1.0 / 30 + 0.0005, 0},
                                {30, 1.0 / 30 + 0.002, 0.001},
                                {60, 0.5, 0.001},
                                {60, 0, 1.0 / 60}};
    for (const auto& c : sleeps)
        EXPECT_NEAR(TimerThreadSleepTime(int(c[0]), c[1]), c[2], 1e-9) << c[0] << " " << c[1];
}

TEST(ShellRules, InterfaceOrientations)
{
    const int cases[][3] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 4}, {4, 4, 8}, {5, 1, 1}, {-7, 1, 1}};
    for (const auto& c : cases)
    {
        int mask = 0;
        EXPECT_EQ(InterfaceOrientationToEngine(c[0], &mask), c[1]) << c[0];
        EXPECT_EQ(mask, c[2]) << c[0];
    }
}

// A failing start-up step prints its line, skips the later steps and ends the player with status 1.
TEST_F(Shell, StartupFailures)
{
    const struct
    {
        const char* step;
        const char* line;
        size_t stepsRun;
    } cases[] = {
        {"scripting", "   mono intialization failed\n", 1},
        {"engine", "   engine intialization failed\n", 2},
        {"device", "   gfx device intialization failed\n", 3},
        {"graphics", "   gfx intialization failed\n", 4},
    };
    for (const auto& c : cases)
    {
        engine = FakeEngine();
        engine.failAt = c.step;
        LogCapture log;
        {
            AppController controller(options);
            EXPECT_EQ(controller.Run(), 1) << c.step;
        }
        CleanupGfxDevice();
        const std::string text = log.Take();
        EXPECT_EQ(text.rfind("-> applicationDidFinishLaunching()\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(engine.calls.size(), c.stepsRun) << c.step;
        EXPECT_EQ(engine.loops, 0);
    }
}

// Launch to quit: the start-up order, two direct repaints and then the frame clock, the frames written as PNG,
// the quit path with its clean-up after the last frame.
TEST_F(Shell, HeadlessRunFromLaunchToQuit)
{
    options.frameCount = 6;
    options.outputFolder = Folder("frames");
    options.frameOutputEvery = 2;
    LogCapture log;
    AppController controller(options);
    EXPECT_EQ(controller.Run(), 0);
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"scripting", "engine", "device", "graphics", "input", "first scene"}));
    EXPECT_TRUE(IsPlayerEngineReady());
    EXPECT_EQ(engine.loops, 6);
    EXPECT_EQ(controller.GetRepaintCount(), 6);
    EXPECT_EQ(engine.cleanups, 1);
    EXPECT_FALSE(controller.HasDisplayLink());
    SetTargetFrameRate(20); // without a display link the interval stays
    EXPECT_EQ(controller.GetFrameInterval(), 0);
    SetTargetFrameRate(-1);
    EXPECT_EQ(controller.GetSurface().width, 320.0f);
    EXPECT_EQ(controller.GetSurface().height, 480.0f);
    const std::string text = log.Take();
    EXPECT_NE(text.find("-> applicationDidFinishLaunching()\n"), std::string::npos);
    ExpectActiveOnceAfterLaunch(text);
    EXPECT_NE(text.find("-> force accelerometer registration\n"), std::string::npos);
    EXPECT_EQ(text.find("OpenGLES error"), std::string::npos) << text;
    const std::string last = "-> applicationWillTerminate()\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // Six frames present five times (each frame presents the one before it).
    EXPECT_EQ(controller.GetLayer().GetPresentCount(), 6);
    ExpectClearedFrame(JoinPath(options.outputFolder, FramebufferLayer::FrameFileName(4)), 320, 480);
    EXPECT_FALSE(FileExists(JoinPath(options.outputFolder, FramebufferLayer::FrameFileName(3))));
}

// Losing focus pauses the player and regaining it resumes; the preferences are synchronised every time.
TEST_F(Shell, FocusPausesAndResumes)
{
    options.frameCount = 5;
    engine.actionFrame = 3;
    engine.action = []()
    {
        AppController& shell = *AppController::Instance();
        shell.WillResignActive();
        EXPECT_EQ(s_Engine->pause, 2);
        shell.Repaint(); // paused: no frame runs
        shell.WillResignActive();
        shell.DidBecomeActive();
        EXPECT_EQ(s_Engine->pause, 0);
        shell.DidBecomeActive(); // not resigned: nothing to resume
    };
    LogCapture log;
    AppController controller(options);
    EXPECT_EQ(controller.Run(), 0);
    EXPECT_EQ(engine.syncs, 3);
    EXPECT_EQ(engine.loops, 4); // the paused repaint ran no frame
    EXPECT_EQ(controller.GetRepaintCount(), 5);
    const std::string text = log.Take();
    EXPECT_NE(text.find("-> applicationDidResignActive()\n-> applicationDidResignActive()\n"
                        "-> applicationDidBecomeActive()\n-> applicationDidBecomeActive()\n"),
              std::string::npos)
        << text;
}

// SIGTSTP pauses and then stops the process; SIGCONT resumes; SIGINT and SIGTERM take the quit path.
TEST_F(Shell, Signals)
{
    static int s_Stops;
    s_Stops = 0;
    options.stopProcess = []()
    {
        ++s_Stops;
        EXPECT_EQ(s_Engine->pause, 2);
        std::raise(SIGCONT); // what the shell sees when the process is continued
    };
    engine.actionFrame = 3;
    engine.action = []() { std::raise(SIGTSTP); };
    options.frameCount = 6;
    {
        LogCapture log;
        AppController controller(options);
        EXPECT_EQ(controller.Run(), 0);
        EXPECT_EQ(s_Stops, 1);
        EXPECT_EQ(engine.pause, 0);
        EXPECT_EQ(engine.syncs, 2);
        EXPECT_NE(log.Take().find("-> applicationDidResignActive()\n-> applicationDidEnterBackground()\n"
                                  "-> applicationWillEnterForeground()\n-> applicationDidBecomeActive()\n"),
                  std::string::npos);
    }
    // The fake engine's cleanup leaves the graphics device; each run makes its own.
    CleanupGfxDevice();
    for (int signal : {SIGINT, SIGTERM})
    {
        engine = FakeEngine();
        engine.actionFrame = 2;
        engine.action = signal == SIGINT ? []() { std::raise(SIGINT); } : []() { std::raise(SIGTERM); };
        options.frameCount = -1;
        LogCapture log;
        AppController controller(options);
        EXPECT_EQ(controller.Run(), 0);
        EXPECT_EQ(engine.loops, 2) << signal;
        EXPECT_EQ(engine.cleanups, 1) << signal;
        EXPECT_TRUE(log.Contains("-> applicationWillTerminate()"));
        CleanupGfxDevice();
    }
    // The handlers are gone with the shell.
    struct sigaction action;
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

// A script's screenshot request is captured when the shell next presents: the frame about to be shown, at the
// surface's size, below the documents folder.
TEST_F(Shell, ScriptScreenshotAtTheNextPresent)
{
    engine.actionFrame = 2;
    engine.action = []() { QueueScreenshot("shots/second.png", 0); };
    options.frameCount = 3;
    AppController controller(options);
    EXPECT_EQ(controller.Run(), 0);
    EXPECT_FALSE(IsScreenshotPending());
    ExpectClearedFrame(JoinPath(GetDocumentsDirectoryPath(), "shots/second.png"), 320, 480);
}

// A script's quit is acted on after its frame: clean-up, status 0, no further frame.
TEST_F(Shell, ScriptQuit)
{
    engine.actionFrame = 3;
    engine.action = []() { s_Engine->quit = true; };
    LogCapture log;
    AppController controller(options);
    EXPECT_EQ(controller.Run(), 0);
    EXPECT_EQ(engine.loops, 3);
    EXPECT_EQ(engine.cleanups, 1);
    EXPECT_FALSE(log.Contains("-> applicationWillTerminate()"));
}

// Turning the device to landscape re-creates the surface with swapped size on the next repaint, whose first frame
// is not presented; turning to upside down only turns the views. A script's request re-creates the surface at once
// and runs two frames before presenting.
TEST_F(Shell, OrientationChanges)
{
    ScreenManager::Create();
    ScreenManagerInstance().SetRequestedOrientation(ScreenManager::kAutoRotation);
    ScreenManagerInstance().SetAutorotationFlag(15, true);
    engine.actionFrame = -1;
    engine.action = nullptr;
    static int s_Presents;
    s_Presents = 0;
    options.frameCount = 4;
    LogCapture log;
    AppController controller(options);
    engine.actionFrame = 2;
    engine.action = []()
    {
        AppController& shell = *AppController::Instance();
        const GLuint first = shell.GetSurface().colorRenderbuffer;
        shell.DeviceOrientationChanged(2);
        EXPECT_EQ(shell.GetCurrentOrientation(), 2);
        EXPECT_EQ(shell.GetSurface().colorRenderbuffer, first);
        shell.DeviceOrientationChanged(3);
        EXPECT_EQ(shell.GetCurrentOrientation(), 3);
        EXPECT_EQ(ScreenManagerInstance().GetScreenOrientation(), 3);
        EXPECT_EQ(shell.GetSurface().colorRenderbuffer, 0u); // made again by the next repaint
        s_Engine->actionFrame = 5;
        s_Engine->action = []()
        {
            AppController& shell = *AppController::Instance();
            EXPECT_EQ(shell.GetSurface().width, 480.0f);
            EXPECT_EQ(shell.GetSurface().height, 320.0f);
            s_Presents = shell.GetLayer().GetPresentCount();
            ScreenManagerInstance().SetRequestedOrientation(ScreenManager::kPortrait);
        };
    };
    EXPECT_EQ(controller.Run(), 0);
    EXPECT_EQ(s_Presents, 4); // frames 1, 2, 4 and 5 presented, 3 was the new surface's
    EXPECT_EQ(engine.loops, 7);
    EXPECT_EQ(controller.GetCurrentOrientation(), 1);
    EXPECT_EQ(controller.GetSurface().width, 320.0f);
    EXPECT_EQ(controller.GetSurface().height, 480.0f);
    EXPECT_EQ(controller.GetLayer().GetPresentCount(), 5);
    EXPECT_FALSE(log.Contains("OpenGLES error"));
}

// A device held in landscape at launch gets a landscape surface from the start when the screen autorotates, and
// a portrait one when the screen asks for portrait.
TEST_F(Shell, LandscapeLaunch)
{
    ScreenManager::Create();
    options.deviceOrientation = 4;
    options.frameCount = 2;
    for (int requested : {ScreenManager::kAutoRotation, ScreenManager::kPortrait})
    {
        ScreenManagerInstance().SetRequestedOrientation(requested);
        ScreenManagerInstance().SetAutorotationFlag(15, true);
        engine = FakeEngine();
        AppController controller(options);
        EXPECT_EQ(controller.Run(), 0);
        const bool landscape = requested == ScreenManager::kAutoRotation;
        EXPECT_EQ(controller.GetCurrentOrientation(), landscape ? 4 : 1);
        EXPECT_EQ(controller.GetSurface().width, landscape ? 480.0f : 320.0f);
        EXPECT_EQ(engine.loops, 2); // no surface was re-made
        CleanupGfxDevice();
    }
}

// While the launch image is shown, a tablet launched in portrait refuses a landscape orientation after the first
// query; once the run loop is prepared it accepts it.
TEST_F(Shell, LaunchOrientationLock)
{
    ScreenManager::Create();
    ScreenManagerInstance().SetRequestedOrientation(ScreenManager::kAutoRotation);
    ScreenManagerInstance().SetAutorotationFlag(15, true);
    ScopedSwitch profile(&SetDeviceProfile, kDeviceTablet768x1024, GetDeviceProfile());
    AppController controller(options);
    ASSERT_TRUE(controller.DidFinishLaunching());
    EXPECT_TRUE(controller.ShouldAutorotateToInterfaceOrientation(2));
    EXPECT_FALSE(controller.ShouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(controller.ShouldAutorotateToInterfaceOrientation(1));
    controller.PrepareRunLoop();
    EXPECT_TRUE(controller.ShouldAutorotateToInterfaceOrientation(3));
    controller.WillTerminate();
}

// The launch image's name from the device, shown until the run loop is prepared.
TEST_F(Shell, LaunchImage)
{
    const struct
    {
        DeviceProfile device;
        int orientation;
        const char* name;
        float width;
    } cases[] = {
        {kDevicePhone320x480, 3, "Default", 320},
        {kDevicePhone640x960, 1, "Default@2x", 640},
        {kDeviceTablet768x1024, 1, "Default-Portrait", 768},
        {kDeviceTablet768x1024, 4, "Default-Landscape", 768},
    };
    ScopedSwitch profile(&SetDeviceProfile, GetDeviceProfile(), GetDeviceProfile());
    for (const auto& c : cases)
    {
        SetDeviceProfile(c.device);
        options.deviceOrientation = c.orientation;
        engine = FakeEngine();
        AppController controller(options);
        ASSERT_TRUE(controller.DidFinishLaunching());
        EXPECT_EQ(controller.GetLaunchImageName(), c.name);
        EXPECT_TRUE(controller.IsLaunchImageShown());
        EXPECT_EQ(controller.GetSurface().width, c.width);
        controller.PrepareRunLoop();
        EXPECT_FALSE(controller.IsLaunchImageShown());
        controller.WillTerminate();
        CleanupGfxDevice();
    }
}

// The process ShellWindow.RealWindowUnderXvfb starts under Xvfb; CTest does not list it.
TEST_F(Shell, WindowChild)
{
    const char* output = std::getenv("VEZUD_SHELL_WINDOW_OUTPUT");
    ASSERT_NE(output, nullptr) << "run by ShellWindow.RealWindowUnderXvfb";
    options.headless = false;
    options.frameCount = 8;
    options.outputFolder = output;
    options.frameOutputEvery = 4;
    LogCapture log;
    AppController controller(options);
    ASSERT_EQ(controller.Run(), 0);
    ExpectActiveOnceAfterLaunch(log.Take());
    EXPECT_TRUE(controller.HasDisplayLink());
    EXPECT_EQ(controller.GetFrameInterval(), 2);
    // A script's target frame rate sets the display link's interval.
    {
        ScopedSwitch rate(&SetTargetFrameRate, 20, 0);
        EXPECT_EQ(controller.GetFrameInterval(), 3);
    }
    EXPECT_EQ(controller.GetFrameInterval(), 1);
}

// The shell in a real SDL2 window: the frame written is what the window shows. Each X server test starts its
// search for a free display in a range of its own, so parallel runs do not race for one.
TEST(ShellWindow, RealWindowUnderXvfb)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const TemporaryFolder temporary("vezud-shell-window");
    const std::string& output = temporary.Path();
    const std::string command = "VEZUD_SHELL_WINDOW_OUTPUT='" + output + "' LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -n " +
                                std::to_string(1000 + getpid() % 800) + " '" + testing::internal::GetArgvs()[0] +
                                "' --gtest_filter=Shell.WindowChild > '" + output + "/child.log' 2>&1";
    std::string childLog;
    const int status = std::system(command.c_str());
    ReadFileIntoString(childLog, JoinPath(output, "child.log"));
    ASSERT_EQ(status, 0) << command << "\n" << childLog;
    ExpectClearedFrame(JoinPath(output, FramebufferLayer::FrameFileName(8)), 320, 480);
}

// The device's notifications reach the entry points: the launch options at launch, a local notification scheduled
// 2 s ahead on the real clock at the first repaint after it fires.
TEST_F(Shell, NotificationsReachTheEngine)
{
    ClearReceivedNotifications();
    GetDeviceNotificationCenter().Clear();
    ResetDeviceServiceSettings();
    std::string error;
    ASSERT_TRUE(LoadDeviceServiceSettings(R"({"notifications": {
        "local": [{"after": 2, "body": "Come back", "badge": 3}],
        "remote": [{"aps": {"alert": "Launched"}}],
        "deviceToken": "0a0b"}})",
                                          error))
        << error;
    static double s_Arrival;
    s_Arrival = 0;
    options.fixedTimeStep = 0; // frames paced on the real clock
    options.frameCount = 150;
    engine.actionFrame = 1;
    engine.action = []()
    {
        if (!GetReceivedLocalNotifications().empty())
        {
            s_Arrival = GetTimeSinceStartup();
            s_Engine->quit = true;
        }
        s_Engine->actionFrame = s_Engine->loops + 1;
    };
    const double start = GetTimeSinceStartup();
    AppController controller(options);
    EXPECT_EQ(controller.Run(), 0);
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[0].alertBody, "Launched");
    ASSERT_NE(GetDeviceToken(), nullptr);
    EXPECT_EQ(*GetDeviceToken(), (std::vector<UInt8>{0x0a, 0x0b}));
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedLocalNotifications()[0].alertBody, "Come back");
    EXPECT_EQ(GetReceivedLocalNotifications()[0].badgeNumber, 3);
    EXPECT_GE(s_Arrival - start, 2.0);
    EXPECT_LT(s_Arrival - start, 4.0);
    ResetDeviceServiceSettings();
    ClearReceivedNotifications();
}
