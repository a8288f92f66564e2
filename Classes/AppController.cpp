/*
 * Drives an embedded player through a simulated device life cycle over an SDL2 window or a
 * headless GL context. Run loads any scripted input, installs signal handlers, launches through
 * DidFinishLaunching, waits out the launch delay, prepares the run loop, then calls
 * RunOneIteration until m_Quitting is set. The engine reaches back through the singleton
 * s_Instance via three shell hooks to build the views and surface, present a frame and change the
 * frame interval. Each Repaint feeds input, notifications and one player frame, then applies any
 * pending orientation; the drawing surface is rebuilt lazily whenever its colour renderbuffer is
 * 0. Frames are paced either by a simulated 60 Hz display link (window) or by the timer thread's
 * repaint requests (headless).
 */
#include "Classes/AppController.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "Classes/FramebufferLayer.h"
#include "Classes/ShellSignals.h"
#include "Platform/Services/DeviceNotificationCenter.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Window/GLWindow.h"
#include "Platform/Window/HeadlessGLContext.h"
#include "PlatformDependent/dAvodaVovoru/AdBanners.h"
#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"
#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/MoviePlayerController.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"
#include "PlatformDependent/dAvodaVovoru/WindowInput.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/GfxDevice/ShellHooks.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The live controller: set by the constructor, and cleared by the destructor only if it still
// points at that object. While it is null, the hook callbacks below do nothing or return false.
AppController* s_Instance = nullptr;

// Lifecycle lines go straight to the console, one line each.
void LifecycleLine(const char* text)
{
    ConsolePrintf("%s\n", text);
}

// Monotonic seconds as a double, used for the launch delay and the display-link schedule, so
// wall-clock changes never shift pacing.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Orientations 3 and 4 count as landscape here; 1 and 2 are the portrait pair, matching the
// portrait test in ShouldAutorotateToInterfaceOrientation.
bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

bool CreateViewHierarchyCallback(void** window, int* width, int* height, int* api)
{
    return s_Instance != nullptr && s_Instance->CreateViewHierarchy(window, width, height, api);
}

void PresentSurfaceCallback()
{
    if (s_Instance != nullptr)
        s_Instance->PresentSurface();
}

void SetFrameIntervalCallback(int rate)
{
    if (s_Instance != nullptr)
        s_Instance->SetFrameInterval(rate);
}
} // namespace

int StartupFrameInterval(int fps)
{
    // Truncating division: 20 fps gives 3 and 45 gives 1 (1.33 truncated). A rate that is not
    // positive gives 0, and PrepareRunLoop treats any interval below 1 as fatal.
    return fps > 0 ? int(60.0 / fps) : 0;
}

int DisplayLinkIntervalForRate(int rate)
{
    // A rate of 0 or less is read as 60, giving interval 1. For 15 the result is 4; for 1000 it is
    // 0.06, which truncates to 0 and is then raised to 1.
    const int interval = int(60.0 / (rate < 1 ? 60 : rate));
    return interval < 1 ? 1 : interval;
}

AppController::AppController(const ShellOptions& options)
    : m_Options(options)
{
    // The singleton and hooks are set before anything starts, so the engine can call back as soon
    // as it runs. kShellHooks is static so the pointer handed over stays valid for the life of the
    // process.
    s_Instance = this;
    static const ShellHooks kShellHooks = {&CreateViewHierarchyCallback, &PresentSurfaceCallback,
                                           &SetFrameIntervalCallback};
    SetShellHooks(&kShellHooks);
    if (m_Options.stopProcess == nullptr)
        m_Options.stopProcess = &ShellSignals::StopThisProcess;

    const DeviceDescription& device = GetDeviceDescription();
    // A scale of 0 or less counts as 1, so the divisions stay finite. Points are pixels over
    // scale, rounded: 640x960 at scale 2 gives 320x480.
    m_ScreenScale = device.screenScale > 0 ? device.screenScale : 1.0f;
    m_ScreenWidthPoints = std::round(device.screenWidth / m_ScreenScale);
    m_ScreenHeightPoints = std::round(device.screenHeight / m_ScreenScale);
    m_IsTablet = GetDeviceProfile() == kDeviceTablet768x1024;
}

AppController::~AppController()
{
    // The timer stops first so it no longer asks for repaints. GL objects are destroyed while the
    // context still exists, and the previous GL function table is restored before the context and
    // window are released.
    m_Timer.Stop();
    m_Signals.Restore();
    if (m_Surface.colorRenderbuffer != 0 || m_Surface.framebuffer != 0)
        DestroyDrawingSurface(m_Surface);
    SetResolveSurface(nullptr);
    if (m_InstalledGLFunctions)
        SetGLESFunctions(m_PreviousGLFunctions);
    m_HeadlessContext.reset();
    m_Window.reset();
    SetShellHooks(nullptr);
    if (s_Instance == this)
        s_Instance = nullptr;
}

AppController* AppController::Instance()
{
    return s_Instance;
}

// Returns 2 when scripted input fails to load and 1 when launching fails; otherwise it returns the
// status set by the quit paths.
int AppController::Run()
{
    if (!m_Options.inputFile.empty())
    {
        std::string error;
        if (!m_ScriptedInput.Load(m_Options.inputFile, error))
        {
            ErrorString(Format("Scripted input: %s", error.c_str()));
            return 2;
        }
        if (m_Options.fixedTimeStep > 0)
            SetScriptedInputTimeStep(m_Options.fixedTimeStep);
    }
    m_Signals.Install();
    if (!DidFinishLaunching())
        return 1;
    // The device makes a launched application active before its run loop is prepared.
    DidBecomeActive();
    // Signals and window events are still serviced during the delay, polled every 5 ms, so a quit
    // here skips the run-loop preparation entirely.
    const double prepareAt = Now() + m_Options.launchDelay;
    while (Now() < prepareAt && !m_Quitting)
    {
        HandleSignals();
        PumpWindowEvents();
        Thread::Sleep(0.005);
    }
    if (!m_Quitting)
        PrepareRunLoop();
    while (RunOneIteration())
    {
    }
    // The timer is stopped before waiting, so no repaint request arrives while the screenshot
    // writer finishes.
    m_Timer.Stop();
    WaitForScreenshotWriter();
    return m_ExitStatus;
}

// ---- Application delegate

bool AppController::DidFinishLaunching()
{
    LifecycleLine("-> applicationDidFinishLaunching()");
    // This machine runs a recent system: the full-screen layout and the display link are there when a window is.
    m_SystemAtLeast30 = true;
    // A headless shell never gets the display-link path in PrepareRunLoop, which is gated by this
    // flag.
    m_SystemAtLeast31 = !m_Options.headless;
    InstallScriptingBindings();
    // A failed player start-up returns before the notification centre or the time step is touched.
    if (!PlayerStartup(m_Options.bundlePath, m_Options.dataPath))
        return false;
    GetDeviceServiceSettings().urlOpening.headless = m_Options.headless;
    // The launch options: the remote notifications launched with, the registration's answer.
    GetDeviceNotificationCenter().Start(GetDeviceServiceSettings().notifications, GetTimeSinceStartup());
    // Launch-time notifications are handed over at once, before any frame runs.
    DeliverNotifications();
    if (m_Options.fixedTimeStep > 0)
        if (TimeManager* time = GetTimeManagerPtr())
            time->SetFrameStep(m_Options.fixedTimeStep);
    return true;
}

void AppController::PrepareRunLoop()
{
    PlayerRunLoopPreparation();
    // The level comes in on the next frame; a name outside the build is logged and the boot scene stays.
    if (!m_Options.startLevel.empty())
        if (PreloadLevelOperation* operation = PlayerLoadLevelAsync(m_Options.startLevel, -1, false, true))
            operation->Release();
    ProbeGLExtensions();
    // Clearing both flags ends the launch-image orientation lock, so
    // ShouldAutorotateToInterfaceOrientation no longer refuses turns against the launch image.
    m_LaunchOrientationLock = false;
    m_LaunchImageShown = false;
    DeviceOrientationChanged(m_Options.deviceOrientation);

    m_HasDisplayLink = false;
    if (m_SystemAtLeast31)
    {
        // A start-up target of 30 fps gives interval 2, so each swap waits for two refreshes.
        m_FrameInterval = StartupFrameInterval(GetStartupTargetFrameRate());
        if (m_FrameInterval < 1)
            FatalErrorString("animationFrameInterval >= 1");
        m_HasDisplayLink = true;
        m_Window->SetSwapInterval(m_FrameInterval);
        m_NextTick = Now();
    }
    RegisterAccelerometer();
    CreateKeyboardDelegate();
    if (!m_HasDisplayLink)
        m_Timer.Start(GetStartupTargetFrameRate(), !(m_Options.fixedTimeStep > 0));
    // Two direct repaints run before the frame clock takes over. The first may also build the
    // surface and run one unpresented frame first.
    Repaint();
    Repaint();
}

void AppController::Repaint()
{
    if (m_Quitting)
        return;
    // A missing surface, on the first repaint or after DidRotateFromInterfaceOrientation destroyed
    // it, is rebuilt. Its first frame renders with presents suppressed and is finished on the GPU,
    // and it is not counted in m_RepaintCount.
    if (m_Surface.colorRenderbuffer == 0)
    {
        CreateSurface();
        m_PresentSuppressed = true;
        FrameStep();
        PlayerGLFinish();
        m_PresentSuppressed = false;
        if (m_Quitting)
            return;
    }
    // The timer thread reads the rate again for every frame; scripts change it on this thread.
    m_Timer.SetFrameRate(GetStartupTargetFrameRate());
    // Scripted events are keyed by the count before the increment, so events for frame 0 arrive on
    // the first counted repaint.
    DeliverScriptedInput(m_RepaintCount);
    ++m_RepaintCount;
    UpdateWindowInput();
    PlayerSampleInput();
    DeliverNotifications();
    UpdateDeviceViews();
    FrameStep();
    if (m_Quitting)
        return;
    // Runs after the frame, so an orientation a script requested during this frame is applied
    // before the next one.
    ApplyOrientation();

    // Retries while the player wants samples but none arrived or the delegate is off. The
    // countdown starts at 0, so the first such repaint registers and prints the line; the next
    // registration comes 90 repaints later.
    if (PlayerGetAccelerometerFrequency() >= 1 && (!m_AccelerometerSampleSeen || !m_AccelerometerDelegate))
    {
        if (m_AccelerometerCountdown <= 0)
        {
            LifecycleLine("-> force accelerometer registration");
            RegisterAccelerometer();
            m_AccelerometerCountdown = 90;
        }
        --m_AccelerometerCountdown;
    }
}

void AppController::DeliverNotifications()
{
    // Only what is due at the current time since start-up is taken. It is delivered in order:
    // remote notifications, then the token, then the failure, then local notifications.
    DeviceNotificationCenter::Delivery due = GetDeviceNotificationCenter().TakeDue(GetTimeSinceStartup());
    for (const ServiceVariant& payload : due.remoteNotifications)
        PlayerDidReceiveRemoteNotification(payload);
    if (due.hasDeviceToken)
        PlayerDidRegisterForRemoteNotifications(due.deviceToken);
    if (due.registrationFailed)
        PlayerDidFailToRegisterForRemoteNotifications(due.registrationError.empty() ? nullptr : &due.registrationError);
    for (const LocalNotification& notification : due.localNotifications)
        PlayerDidReceiveLocalNotification(notification);
}

void AppController::FrameStep()
{
    const PlayerFrameResult result = PlayerFrameStep();
    // A paused player presents nothing; a movie playing over it is presented here at every repaint.
    if (result == kPlayerFrameSkipped && MoviePlayerController::IsAnyShown())
        PresentSurface();
    // A quit from the player sets status 0 directly, without WillTerminate, so no terminate line
    // is printed and PlayerQuit is not called.
    if (result == kPlayerFrameQuit)
    {
        m_Quitting = true;
        m_ExitStatus = 0;
    }
}

void AppController::DidBecomeActive()
{
    LifecycleLine("-> applicationDidBecomeActive()");
    // Only a preceding resign unpauses, so the launch activation or a second call in a row makes
    // no PlayerPause call.
    if (m_ResignedActive)
        PlayerPause(false);
    m_ResignedActive = false;
}

void AppController::WillResignActive()
{
    LifecycleLine("-> applicationDidResignActive()");
    PlayerPause(true);
    m_ResignedActive = true;
}

void AppController::DidEnterBackground()
{
    LifecycleLine("-> applicationDidEnterBackground()");
}

void AppController::WillEnterForeground()
{
    LifecycleLine("-> applicationWillEnterForeground()");
}

void AppController::DidReceiveMemoryWarning()
{
    LifecycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void AppController::WillTerminate()
{
    // The guard keeps a second quit, such as a signal followed by a window close, from calling
    // PlayerQuit twice.
    if (m_Quitting)
        return;
    LifecycleLine("-> applicationWillTerminate()");
    PlayerQuit();
    Quit(0);
}

void AppController::Quit(int status)
{
    m_Quitting = true;
    m_ExitStatus = status;
}

void AppController::RegisterAccelerometer()
{
    // The delegate counts as on only while the player asks for a frequency of at least 1.
    m_AccelerometerDelegate = PlayerGetAccelerometerFrequency() >= 1;
}

void AppController::DidAccelerate(float x, float y, float z, double timestamp)
{
    PlayerAccelerometer(x, y, z, timestamp);
    m_AccelerometerSampleSeen = true;
}

// ---- View controller

bool AppController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    int mask = 0;
    const int engine = InterfaceOrientationToEngine(orientation, &mask);
    const int requested = PlayerGetRequestedOrientation();
    // While the launch image is shown, the first query sets the lock. Any later query whose
    // portrait-ness differs from the launch image is then refused; a tablet launched in portrait
    // accepts 2 but refuses 3.
    if (m_LaunchImageShown)
    {
        const bool portrait = engine == 1 || engine == 2;
        if (m_LaunchOrientationLock && portrait != m_LaunchImageIsPortrait)
            return false;
        m_LaunchOrientationLock = true;
    }
    // A fixed requested orientation accepts only itself; 5 defers to the allowed mask.
    if (requested != 5)
        return requested == engine;
    if (!PlayerOrientationAllowed(mask))
        return false;
    // The target is recorded even when false is returned below, so ApplyOrientation can still
    // rotate on the next repaint.
    m_AutorotationTarget = engine;
    if (m_MovieShown || PlayerGetUseOSAutorotation())
        return true;
    // Otherwise an orientation is accepted only before the views exist; later turns go through
    // m_AutorotationTarget instead.
    return !m_ViewCreated;
}

void AppController::WillRotateToInterfaceOrientation(int orientation)
{
    m_CurrentOrientation = InterfaceOrientationToEngine(orientation, nullptr);
    UpdateViewBounds();
}

void AppController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    PlayerSetOrientation(m_CurrentOrientation);
    const int from = InterfaceOrientationToEngine(fromOrientation, nullptr);
    // The surface is dropped only when the aspect flips or a movie was shown, and only once it is
    // ready. Turning 1 to 2 keeps the renderbuffer, and the next Repaint rebuilds a dropped
    // surface.
    if ((IsLandscape(from) != IsLandscape(m_CurrentOrientation) || m_MovieShown) && m_SurfaceReady)
        DestroySurface();
    m_MovieShown = false;
}

void AppController::DeviceOrientationChanged(int orientation)
{
    // The platform device orientation is set even when the view controller then refuses the turn.
    if (orientation < 1 || orientation > 4 || orientation == m_InterfaceOrientation)
        return;
    SetPlatformDeviceOrientation(orientation);
    if (!ShouldAutorotateToInterfaceOrientation(orientation))
        return;
    const int from = m_InterfaceOrientation;
    m_InterfaceOrientation = orientation;
    WillRotateToInterfaceOrientation(orientation);
    DidRotateFromInterfaceOrientation(from);
}

void AppController::UpdateViewBounds()
{
    if (m_Layer == nullptr)
        return;
    // Landscape swaps the point size: 320x480 becomes 480x320.
    if (IsLandscape(m_CurrentOrientation))
        m_Layer->SetBounds(m_ScreenHeightPoints, m_ScreenWidthPoints);
    else
        m_Layer->SetBounds(m_ScreenWidthPoints, m_ScreenHeightPoints);
}

void AppController::ApplyOrientation()
{
    int wanted = PlayerGetRequestedOrientation();
    if (wanted == 5)
        wanted = m_AutorotationTarget;
    // 0 means no orientation has been wanted or recorded yet.
    if (wanted == 0 || wanted == m_CurrentOrientation)
        return;
    PlayerGLFinish();
    HideKeyboardViewsForRotation();
    NotifyBannerObserversWillRotate();
    const int previous = m_CurrentOrientation;
    m_CurrentOrientation = wanted;
    UpdateViewBounds();
    // An out-of-range value is stored as 1 for the interface orientation, while
    // m_CurrentOrientation keeps the value asked for.
    m_InterfaceOrientation = wanted >= 1 && wanted <= 4 ? wanted : 1;
    PlayerSetOrientation(wanted);
    // On an aspect change the surface is rebuilt at once and two frames render unpresented; only
    // then is one present made, and it is skipped if either frame quit.
    if (IsLandscape(wanted) != IsLandscape(previous))
    {
        DestroySurface();
        CreateSurface();
        m_PresentSuppressed = true;
        FrameStep();
        if (!m_Quitting)
            FrameStep();
        PlayerGLFinish();
        m_PresentSuppressed = false;
        if (!m_Quitting)
            PresentSurface();
    }
    ShowKeyboardViewsAfterRotation();
    NotifyBannerObserversDidRotate();
}

// ---- Views, context and drawing surface

bool AppController::CreateViewHierarchy(void** window, int* width, int* height, int* api)
{
    // Views are laid out in portrait first; the DeviceOrientationChanged call below may turn them
    // before the surface exists.
    m_CurrentOrientation = 1;
    // Pixels are points times scale, so 320x480 points at scale 2 give 640x960.
    const int surfaceWidth = int(m_ScreenWidthPoints * m_ScreenScale),
              surfaceHeight = int(m_ScreenHeightPoints * m_ScreenScale);
    if (!m_Options.headless)
    {
        m_Window = std::make_unique<GLWindow>();
        std::string error;
        if (!m_Window->Create("vezud-player", surfaceWidth, surfaceHeight, error))
        {
            ErrorString(Format("No window: %s", error.c_str()));
            m_Window.reset();
            return false;
        }
    }
    // The layer is made even when headless, over a null window.
    m_Layer = std::make_unique<FramebufferLayer>(m_Window.get());
    m_Layer->SetFrameOutput(m_Options.outputFolder, m_Options.frameOutputEvery);
    UpdateViewBounds();
    SetUpLaunchImage();
    m_ViewCreated = true;
    // The device's orientation is announced once the views exist; an accepted landscape launch lays the views
    // out in landscape before the surface is made.
    DeviceOrientationChanged(m_Options.deviceOrientation);

    // Rendering API 2 is never supported by the device; 1 is.
    int chosenAPI = 0;
    // Candidates are tried from 2 down to 1, and the first supported one wins; 0 means none is
    // supported.
    for (int candidate = 2; candidate >= 1 && chosenAPI == 0; --candidate)
        if (PlayerIsRenderingAPISupported(candidate))
            chosenAPI = candidate;
    if (chosenAPI == 0)
        return false;
    GLESProcLookup lookup = &GLWindow::GetProcAddress;
    if (m_Options.headless)
    {
        m_HeadlessContext = std::make_unique<HeadlessGLContext>();
        if (!m_HeadlessContext->Create(chosenAPI))
        {
            ErrorString(Format("No OpenGL ES context: %s", m_HeadlessContext->GetError().c_str()));
            m_HeadlessContext.reset();
            return false;
        }
        lookup = &HeadlessGLContext::GetProcAddress;
    }
    LoadGLESFunctions(m_GLFunctions, lookup);
    m_PreviousGLFunctions = SetGLESFunctions(&m_GLFunctions);
    // The flag is set before the check below, so a failed check still restores the previous table
    // in the destructor.
    m_InstalledGLFunctions = true;
    if (m_GLFunctions.GenFramebuffersOES == nullptr || m_GLFunctions.RenderbufferStorageOES == nullptr)
    {
        ErrorString("No OpenGL ES context: GL_OES_framebuffer_object is missing");
        return false;
    }

    const bool use32Bit = PlayerGetUse32BitDisplayBuffer();
    m_Surface = DrawingSurface();
    m_Surface.colorFormat = use32Bit ? GL_RGBA8_OES : GL_RGB565_OES;
    m_Surface.depthFormat = GL_DEPTH_COMPONENT16_OES;
    // Multisampling is requested only when the extension is present; otherwise there are 0
    // samples.
    m_Surface.samples = HasMultisampleExtension() ? GLuint(PlayerGetAntialiasingLevel(0)) : 0;
    m_Surface.layer = m_Layer.get();
    m_Surface.use32BitColor = use32Bit;
    // The resolve surface is registered before CreateSurface fills in its GL objects.
    SetResolveSurface(&m_Surface);
    CreateSurface();
    GLES_CHK(Viewport(0, 0, GLsizei(m_Surface.width), GLsizei(m_Surface.height)));
    *window = m_Window != nullptr ? static_cast<void*>(m_Window->GetWindow()) : nullptr;
    *width = int(m_Surface.width);
    *height = int(m_Surface.height);
    *api = chosenAPI;
    // This gates DidRotateFromInterfaceOrientation's surface teardown.
    m_SurfaceReady = true;
    return true;
}

void AppController::SetUpLaunchImage()
{
    // A phone at scale 2 gets "Default@2x"; a tablet in orientation 4 at scale 1 gets
    // "Default-Landscape".
    const char* suffix = m_ScreenScale > 1.0f ? "@2x" : "";
    if (!m_IsTablet)
    {
        m_LaunchImageName = Format("Default%s", suffix);
        m_LaunchImageIsPortrait = true;
    }
    else
    {
        // Every orientation is supported here, so the device's orientation chooses.
        const int device = m_Options.deviceOrientation;
        m_LaunchImageIsPortrait = !(device == 3 || device == 4);
        m_LaunchImageName = Format("Default%s%s", m_LaunchImageIsPortrait ? "-Portrait" : "-Landscape", suffix);
    }
    // The flag is set even when no image is drawn, so the orientation lock still applies when
    // headless or when the file is missing.
    m_LaunchImageShown = true;
    const std::string path = JoinPath(m_Options.dataPath, m_LaunchImageName + ".png");
    if (m_Window == nullptr || !FileExists(path))
        return;
    Image image;
    std::string error;
    // An unreadable image only warns, and launch goes on.
    if (!LoadPNGFileToImage(path, image, error))
    {
        WarningString(Format("The launch image '%s' could not be read: %s", path.c_str(), error.c_str()));
        return;
    }
    m_Window->Present(image.GetImageData(), image.GetWidth(), image.GetHeight(), nullptr);
}

void AppController::CreateSurface()
{
    float width = std::round(m_Layer->GetBoundsWidth()), height = std::round(m_Layer->GetBoundsHeight());
    const int targetResolution = PlayerGetTargetResolution();
    // Target resolutions 0 and 2 render at pixel size and set the content scale for the player and
    // input; any other value keeps the point size. Bounds of 480x320 at scale 2 give 960x640.
    if (targetResolution == 0 || targetResolution == 2)
    {
        width = std::round(width * m_ScreenScale);
        height = std::round(height * m_ScreenScale);
        PlayerSetContentScale(m_ScreenScale);
        SetInputContentScaleFactor(m_ScreenScale);
    }
    m_Surface.width = width;
    m_Surface.height = height;
    m_Layer->SetDrawableSize(int(width), int(height));
    if (m_Window != nullptr)
        m_Window->SetSize(int(width), int(height));
    CreateDrawingSurface(m_Surface);
    // The colour renderbuffer is left bound for the engine's drawing.
    GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, m_Surface.colorRenderbuffer));
}

void AppController::DestroySurface()
{
    // The GPU is finished before the surface's objects are deleted.
    PlayerGLFinish();
    DestroyDrawingSurface(m_Surface);
}

void AppController::PresentSurface()
{
    // Skipped during unpresented frames and whenever no surface exists.
    if (m_PresentSuppressed || m_Surface.colorRenderbuffer == 0)
        return;
    DrawInputOverlay(int(m_Surface.width), int(m_Surface.height));
    // A content scale of 0 or less counts as 1. Device views get both the pixel size and the point
    // size.
    const float scale = PlayerGetContentScale() > 0 ? PlayerGetContentScale() : 1.0f;
    DrawDeviceViews(int(m_Surface.width), int(m_Surface.height), m_Surface.width / scale, m_Surface.height / scale);
    PrepareSurfaceForPresent(m_Surface);
    GLES_CHK(BindRenderbufferOES(GL_RENDERBUFFER_OES, m_Surface.colorRenderbuffer));
    // A failed present is only printed; AfterSurfacePresent still runs.
    if (!m_Layer->PresentRenderbuffer(m_Surface))
        ConsolePrintf("failed to present renderbuffer (%s:%i)\n", __FILE__, __LINE__);
    AfterSurfacePresent(m_Surface);
}

// ---- Frame clock

void AppController::SetFrameInterval(int rate)
{
    // Ignored without a display link, so a headless shell keeps interval 0.
    if (!m_HasDisplayLink)
        return;
    m_FrameInterval = DisplayLinkIntervalForRate(rate);
    if (m_Window != nullptr)
        m_Window->SetSwapInterval(m_FrameInterval);
}

bool AppController::RunOneIteration()
{
    HandleSignals();
    PumpWindowEvents();
    // With frameCount 6, termination starts in the iteration after the sixth repaint; -1 never
    // triggers it.
    if (!m_Quitting && m_Options.frameCount >= 0 && m_RepaintCount >= m_Options.frameCount)
        WillTerminate();
    if (m_Quitting)
        return false;
    if (m_HasDisplayLink)
    {
        // The display link fires every m_FrameInterval refreshes of a 60 Hz display.
        const double now = Now();
        if (now < m_NextTick)
            Thread::Sleep(m_NextTick - now);
        const double period = m_FrameInterval / 60.0;
        // The schedule advances by one period (interval 2 gives 1/30 s). When already behind, it
        // restarts from now, so missed ticks are not replayed in a burst.
        m_NextTick = m_NextTick + period < Now() ? Now() : m_NextTick + period;
        Repaint();
    }
    else if (m_Timer.IsRunning() && m_Timer.TakeRepaintRequest())
    {
        Repaint();
        // Reporting completion lets the timer thread ask for the next repaint.
        m_Timer.RepaintDone();
    }
    else
        Thread::Sleep(0.0002);
    return !m_Quitting;
}

// ---- Events and signals

void AppController::HandleSignals()
{
    // All pending requests are taken at once and handled in the order stop, resume, terminate.
    const ShellSignalRequests requests = m_Signals.Take();
    if (requests.stop)
    {
        WillResignActive();
        DidEnterBackground();
        // The player is already paused and backgrounded when the process stops.
        m_Options.stopProcess();
    }
    if (requests.resume)
    {
        WillEnterForeground();
        DidBecomeActive();
    }
    if (requests.terminate)
    {
        WillTerminate();
    }
}

void AppController::PumpWindowEvents()
{
    // A headless shell has no SDL event queue to drain.
    if (m_Window == nullptr)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

void AppController::HandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        WillTerminate();
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            WillResignActive();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && m_ResignedActive)
            DidBecomeActive(); // the shell is active from launch: only a lost focus makes it active again
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            WillTerminate();
        return;
    case SDL_KEYDOWN:
        // F1 to F4 turn the device to orientations 1 to 4.
        if (event.key.keysym.sym >= SDLK_F1 && event.key.keysym.sym <= SDLK_F4)
        {
            DeviceOrientationChanged(1 + int(event.key.keysym.sym - SDLK_F1));
            return;
        }
        break;
    default:
        break;
    }
    // Every other event, including keys other than F1 to F4, goes to the window input.
    HandleWindowInputEvent(event);
}

void AppController::DeliverScriptedInput(int frame)
{
    if (m_ScriptedInput.Empty())
        return;
    for (const ScriptedInputEvent& event : m_ScriptedInput.EventsForFrame(frame))
    {
        if (event.kind == ScriptedInputEvent::kFocus)
        {
            // A focus event with a nonzero id activates, and 0 resigns; an orientation event's id
            // is the orientation itself.
            if (event.id != 0)
                DidBecomeActive();
            else
                WillResignActive();
        }
        else if (event.kind == ScriptedInputEvent::kOrientation)
            DeviceOrientationChanged(event.id);
        else
            DeliverScriptedInputEvent(event);
    }
}
