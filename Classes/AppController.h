// The application shell: one object over SDL2 (or a headless surface) with the device's life-cycle steps and
// console lines, the drawing surface, the launch image, the orientation of the views and the frame clock.
// Everything runs on the main thread except the headless frame clock's timer thread, which only asks the main
// thread for repaints.
#pragma once

#include <memory>
#include <string>

#include "Classes/FrameTimerThread.h"
#include "Classes/ShellSignals.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/Window/ScriptedInput.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

class FramebufferLayer;
class GLWindow;
class HeadlessGLContext;
union SDL_Event;

struct ShellOptions
{
    std::string bundlePath; // the folder holding the data folder
    std::string dataPath;   // the data folder ("mainData", "Managed" ...)
    bool headless = false;
    int frameCount = -1;             // repaints before the shell quits; -1 until closed or asked to quit
    double fixedTimeStep = 0;        // above 0: the game clock steps by this much per frame and frames are not paced
    std::string outputFolder;        // presented frames as PNG
    int frameOutputEvery = 0;        // every N-th presented frame into outputFolder; 0 none
    std::string inputFile;           // scripted input
    int deviceOrientation = 1;       // the device's orientation at launch (1 to 4)
    double launchDelay = 0.1;        // seconds from launch to the run-loop preparation
    std::string startLevel;          // a build level loaded by name once the first scene runs; empty none
    void (*stopProcess)() = nullptr; // how SIGTSTP stops the process once the player is paused (default SIGSTOP)
};

// The frame-clock rules.
// Display-link interval of the start-up frame rate: (int)(60 / fps).
int StartupFrameInterval(int fps);
// Interval when a script sets the target frame rate: a rate below 1 counts as 60; at least 1.
int DisplayLinkIntervalForRate(int rate);

class AppController
{
public:
    explicit AppController(const ShellOptions& options);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    static AppController* Instance();

    // Launch, run-loop preparation, the frame clock until quit; the process's exit status.
    int Run();

    // Application delegate.
    bool DidFinishLaunching();
    void PrepareRunLoop();
    void Repaint();
    void DidBecomeActive();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DidReceiveMemoryWarning();
    void WillTerminate();
    void RegisterAccelerometer();
    void DidAccelerate(float x, float y, float z, double timestamp);

    // View controller.
    bool ShouldAutorotateToInterfaceOrientation(int orientation);
    void WillRotateToInterfaceOrientation(int orientation);
    void DidRotateFromInterfaceOrientation(int fromOrientation);
    // The device turned: the views rotate when the view controller accepts the orientation.
    void DeviceOrientationChanged(int orientation);

    // Plain operations other parts reach.
    bool CreateViewHierarchy(void** window, int* width, int* height, int* api);
    void PresentSurface();
    void DestroySurface();
    void SetFrameInterval(int rate);
    void SetOrientationRequestFlag() { m_MovieShown = true; }
    void ApplyOrientation();

    // One turn of the run loop: signals, window events, at most one repaint. False once the shell quits.
    bool RunOneIteration();
    void HandleEvent(const SDL_Event& event);

    bool IsQuitting() const { return m_Quitting; }
    int GetExitStatus() const { return m_ExitStatus; }
    int GetRepaintCount() const { return m_RepaintCount; }
    int GetFrameInterval() const { return m_FrameInterval; }
    bool HasDisplayLink() const { return m_HasDisplayLink; }
    int GetCurrentOrientation() const { return m_CurrentOrientation; }
    bool IsLaunchImageShown() const { return m_LaunchImageShown; }
    const std::string& GetLaunchImageName() const { return m_LaunchImageName; }
    const DrawingSurface& GetSurface() const { return m_Surface; }
    const FramebufferLayer& GetLayer() const { return *m_Layer; }

private:
    void CreateSurface();
    void SetUpLaunchImage();
    void HandleSignals();
    void PumpWindowEvents();
    void DeliverScriptedInput(int frame);
    // What the device's notification centre has due, handed to the entry points.
    void DeliverNotifications();
    void FrameStep();
    void Quit(int status);
    void UpdateViewBounds();

    ShellOptions m_Options;
    std::unique_ptr<GLWindow> m_Window;
    std::unique_ptr<HeadlessGLContext> m_HeadlessContext;
    std::unique_ptr<FramebufferLayer> m_Layer;
    GLESFunctions m_GLFunctions;
    const GLESFunctions* m_PreviousGLFunctions = nullptr;
    bool m_InstalledGLFunctions = false;
    ScriptedInput m_ScriptedInput;

    DrawingSurface m_Surface;
    bool m_SystemAtLeast30 = false;
    bool m_SystemAtLeast31 = false;
    int m_AutorotationTarget = 0;
    bool m_ViewCreated = false;
    bool m_SurfaceReady = false;
    bool m_PresentSuppressed = false;
    bool m_MovieShown = false;
    bool m_LaunchImageShown = false;
    bool m_LaunchOrientationLock = false;
    bool m_LaunchImageIsPortrait = true;
    std::string m_LaunchImageName;
    bool m_AccelerometerSampleSeen = false;
    bool m_AccelerometerDelegate = false;
    bool m_ResignedActive = false;
    int m_AccelerometerCountdown = 0;
    int m_CurrentOrientation = 1;
    int m_InterfaceOrientation = 1;
    bool m_IsTablet = false;
    float m_ScreenWidthPoints = 0;
    float m_ScreenHeightPoints = 0;
    float m_ScreenScale = 1;

    bool m_HasDisplayLink = false;
    int m_FrameInterval = 0;
    double m_NextTick = 0;
    FrameTimerThread m_Timer;

    int m_RepaintCount = 0;
    bool m_Quitting = false;
    int m_ExitStatus = 0;
    ShellSignals m_Signals;
};
