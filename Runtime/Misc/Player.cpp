/*
 * Runs the standalone player: engine start-up with its persistent manager, the per-frame loop,
 * level loading with objects kept across levels, pause and quit, frame-rate limits and a trace of
 * the loop. Start-up goes PlayerInitEngineNoGraphics, then PlayerInitEngineGraphics, then
 * LoadFirstScene. After that PlayerLoop runs once per frame, executing the kPlayerLoop table
 * through RunPlayerLoopSteps, which repeats the kFixedStep group while the time manager grants
 * fixed steps. Level loads are queued on the preload manager, which calls PlayerLevelCompleted
 * back through the hooks installed at start-up. State shared between calls lives in file-level
 * globals, which PlayerCleanup resets.
 */
#include "Runtime/Misc/Player.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <span>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/dAvodaVovoru/GameCenter.h"
#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/WebDownloadThread.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShellHooks.h"
#include "Runtime/Graphics/BaseVideoTexture.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One of kPlayerRunning, kPlayerPaused or kPlayerPausedSilently; only SetPlayerPause and
// PlayerCleanup change it.
int g_PauseState = kPlayerRunning;
// -1 until SetTargetFrameRate is called; GetFrameWaitRate turns any value of 0 or below into 1000.
int g_TargetFrameRate = -1;
// True until the end of the first frame. It decides whether a frame presents its predecessor at
// its start or presents itself at its end.
bool g_PresentPending = true;
// Guards PlayerLoop against re-entry.
bool g_LoopRunning = false;
// -1 before the first scene and after cleanup, 0 from LoadFirstScene, and afterwards the index
// each completed load reports.
int g_LevelIndex = -1;
// Instance IDs registered through PlayerDontDestroyOnLoad; LoadFirstScene and PlayerCleanup clear
// it.
std::set<SInt32> g_KeptObjects;
// Called by the DeliverScriptMessages step when set.
void (*g_ScriptMessageDelivery)() = nullptr;
// The persistent manager this file creates and owns; it is deleted only through
// DestroyPersistentManager.
PathNamePersistentManager* g_PersistentManager = nullptr;
// The open trace file, or null when tracing is off.
FILE* g_TraceFile = nullptr;

// Its existence is checked under the data path, but it is later opened by this relative name. That
// works because start-up makes the data path the current directory.
const char* const kMainDataFile = "mainData";

// The loop's steps, by name, into the trace file when one is set.
void Trace(const char* step)
{
    if (g_TraceFile != nullptr)
    {
        std::fputs(step, g_TraceFile);
        std::fputc('\n', g_TraceFile);
    }
}

// Presents through the graphics device when there is one, otherwise through the shell's present
// hook. With neither, nothing happens.
void PresentFrameNow()
{
    if (GfxDevice* device = GfxDeviceInstance())
        device->PresentFrame();
    else if (void (*present)() = GetShellHooks().presentSurface)
        present();
}

// The mode is passed to the delayed call manager unchanged; without a manager no calls run.
void RunDelayedCalls(int mode)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->RunDueCalls(mode);
}

// The first frame renders once more after presenting; that rendering is presented by the next frame.
void PlayerRenderCamerasAgain()
{
    // Still renders without a device, skipping only the begin and end of the frame.
    GfxDevice* device = GfxDeviceInstance();
    if (device != nullptr)
        device->BeginFrame();
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        renderManager->RenderOffscreenCameras();
        renderManager->RenderOnscreenCameras();
    }
    GUIEventManagerSendRepaintEvent();
    if (device != nullptr)
        device->EndFrame();
}

// The loading thread's scripting attach, through the host when the runtime runs.
void* CurrentScriptingDomain()
{
    // When the scripting runtime is not running, the domain is null and attach and detach do
    // nothing.
    return IsMonoRunning() ? mono_domain_get() : nullptr;
}
void AttachLoadingThread(void* domain)
{
    if (IsMonoRunning())
        AttachCurrentThreadToScripting(static_cast<MonoDomain*>(domain));
}
void DetachLoadingThread()
{
    if (IsMonoRunning())
        DetachThreadFromScripting();
}
// Collecting the oldest generation is the managed heap's full collection.
void CollectManagedHeap()
{
    if (IsMonoRunning())
        mono_gc_collect(mono_gc_max_generation());
}

// Routes a finished level load to PlayerLevelCompleted and lets the loading thread attach to and
// detach from the scripting runtime.
void InstallLoadingHooks()
{
    PreloadManagerHooks hooks;
    hooks.completeLevel = &PlayerLevelCompleted;
    hooks.currentScriptingDomain = &CurrentScriptingDomain;
    hooks.attachThread = &AttachLoadingThread;
    hooks.detachThread = &DetachLoadingThread;
    SetPreloadManagerHooks(&hooks);
    SetManagedHeapCollection(&CollectManagedHeap);
}

void DestroyPersistentManager()
{
    // Does nothing when there is no manager, so it can be called before start-up or twice in a
    // row.
    if (g_PersistentManager == nullptr)
        return;
    // The global instance is cleared only when it is this manager, so it is not left pointing at
    // the deleted one.
    if (PersistentManagerInstance() == g_PersistentManager)
        SetPersistentManagerInstance(nullptr);
    VezudDelete(g_PersistentManager, kMemSerialization);
    g_PersistentManager = nullptr;
}
} // namespace

// ---- start-up -----------------------------------------------------------------------------------

bool PlayerInitEngineNoGraphics(const std::string& dataPath, const std::string& bundlePath)
{
    // mainData is checked before any other work. Each later failure prints to the console and
    // returns false, leaving the new persistent manager installed.
    if (!FileExists(JoinPath(dataPath, kMainDataFile)))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    // A repeated start-up replaces the previous manager instead of keeping two.
    DestroyPersistentManager();
    g_PersistentManager = VEZUD_NEW(PathNamePersistentManager, kMemSerialization)();
    SetPersistentManagerInstance(g_PersistentManager);
    // Level and asset file names are relative to the data folder.
    SetCurrentDirectory(dataPath);
    g_PersistentManager->SetPathRemap(kBuiltinResourcesPath, JoinPath(bundlePath, "Data/vezud default resources"));
    InstallLoadingHooks();

    if (!InitializeEngineCore())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // An empty error string means success.
    std::string error = PreloadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool PlayerInitEngineGraphics()
{
    // Relies on PlayerInitEngineNoGraphics having made the data path current, because mainData is
    // opened by its relative name.
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    std::string error = PlayerLoadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    Renderer::InitializeIdentityTransform();
    return true;
}

void LoadFirstScene()
{
    // Dropping earlier kept objects means nothing from a previous run survives the first load.
    g_KeptObjects.clear();
    g_LevelIndex = 0;
    RebuildManagerContext(std::vector<SInt32>());
    PreloadManager& preload = PreloadManagerInstance();
    // Loads level 0 from mainData with sharedassets0.assets and waits, so the scene is complete
    // when this returns; the operation is released once it is done.
    PreloadLevelOperation* operation = preload.LoadLevel(kMainDataFile, "sharedassets0.assets", 0, kLoadMainData, true);
    preload.WaitForAllOperations();
    operation->Release();
    // The clock is reset only after the wait has returned.
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetClock();
}

// ---- the frame ----------------------------------------------------------------------------------

namespace
{
// What the steps of one frame share: the managers as the frame found them at its start, and what the frame
// remembers between its steps.
struct PlayerFrame
{
    // Filled once in PlayerLoop, so a manager created or destroyed during a frame is seen only by
    // the next frame's steps.
    InputManager* input = nullptr;
    ScreenManager* screen = nullptr;
    GfxDevice* device = nullptr;
    TimeManager* time = nullptr;
    GameManager* physics = nullptr;
    // Whether behaviour managers existed at the start of the frame; every behaviour update step is
    // skipped when they did not.
    bool behaviours = false;
    // Written by ProcessQueuedGUIEvents and read later in the same frame by TextFieldTookInput.
    bool textFieldInputBefore = false;
    // Starts false each frame, so body poses are stored only before the first fixed step.
    bool bodyPosesStored = false;
};

// One step of the frame: its name in the trace, what it does and when it runs (every frame when null). A step
// with a group has no name and no action of its own: it runs the group again and again while its condition
// holds.
struct PlayerLoopStep
{
    const char* name;
    void (*run)(PlayerFrame&);
    bool (*when)(PlayerFrame&);
    // Empty for an ordinary step. For a group, when must not be null, because the runner calls it
    // without a check.
    std::span<const PlayerLoopStep> group;
};

constexpr PlayerLoopStep Step(const char* name, void (*run)(PlayerFrame&), bool (*when)(PlayerFrame&) = nullptr)
{
    return PlayerLoopStep{name, run, when, {}};
}

// The group span refers to the array passed in, which must outlive the table, as the file-level
// kFixedStep does.
constexpr PlayerLoopStep RepeatWhile(bool (*when)(PlayerFrame&), std::span<const PlayerLoopStep> group)
{
    return PlayerLoopStep{nullptr, nullptr, when, group};
}

void UpdateMouseInsideWindow(PlayerFrame& frame)
{
    if (frame.input == nullptr || frame.screen == nullptr)
        return;
    const Vector2f& mouse = frame.input->mousePosition;
    frame.screen->SetMouseInsideWindow(mouse.x >= 0.0f && mouse.x <= float(frame.screen->GetWidth()) &&
                                       mouse.y >= 0.0f && mouse.y <= float(frame.screen->GetHeight()));
}

bool PresentIsPending(PlayerFrame&)
{
    return g_PresentPending;
}

// Until the first frame ends, this keeps the start-of-frame present from running; the first frame
// is presented at its own end instead.
bool PresentIsNotPending(PlayerFrame&)
{
    return !g_PresentPending;
}

// Frame N is presented at the start of frame N + 1.
void PresentPreviousFrame(PlayerFrame& frame)
{
    // Frame statistics are reset right after the present.
    PresentFrameNow();
    if (frame.device != nullptr)
        frame.device->ResetFrameStats();
}

// A time scale within 1e-6 of zero counts as stopped; without a time manager time is not stopped.
bool TimeIsStopped(PlayerFrame& frame)
{
    return frame.time != nullptr && std::fabs(frame.time->GetTimeScale()) < 1e-6f;
}

// Each test asks the time manager to advance one fixed step, and the group repeats until it
// refuses. Without a time manager no fixed step runs.
bool GrantsFixedStep(PlayerFrame& frame)
{
    return frame.time != nullptr && frame.time->AdvanceFixedStep();
}

bool BodyPosesNotStored(PlayerFrame& frame)
{
    return !frame.bodyPosesStored;
}

// Remembers whether a text field held keyboard input before the events that can focus one.
void ProcessQueuedGUIEvents(PlayerFrame& frame)
{
    // Recorded before the events are processed so TextFieldTookInput can detect a change from
    // false to true.
    frame.textFieldInputBefore = frame.input != nullptr && frame.input->textFieldInput;
    GUIEventManagerProcessQueuedEvents();
}

bool TextFieldTookInput(PlayerFrame& frame)
{
    // True only when a text field gained keyboard input during this frame's GUI events. It also
    // implies input is not null, which the ResetInput step relies on.
    return frame.input != nullptr && frame.input->textFieldInput && !frame.textFieldInputBefore;
}

// The fixed steps of a frame, each run while the time manager grants one.
const PlayerLoopStep kFixedStep[] = {
    Step(
        "PhysicsManager::StoreBodyPoses",
        [](PlayerFrame& frame)
        {
            // The flag is set even without physics, so the remaining fixed steps of the frame skip
            // this step either way.
            frame.bodyPosesStored = true;
            if (frame.physics != nullptr)
                frame.physics->StoreBodyPoses();
        },
        &BodyPosesNotStored),
    Step("AudioManager::FixedUpdate", [](PlayerFrame&) { AudioManagerFixedUpdate(); }),
    Step("FixedBehaviourManager::Update",
         [](PlayerFrame& frame)
         {
             if (frame.behaviours)
                 FixedBehaviourManagerInstance().Update();
         }),
    Step("AnimationManager::Update", [](PlayerFrame&) { AnimationManagerUpdate(); }),
    Step("PhysicsManager::FixedStep",
         [](PlayerFrame& frame)
         {
             if (frame.physics != nullptr)
                 frame.physics->FixedStep();
         }),
    Step("DelayedCallManager::RunDueCalls 1", [](PlayerFrame&) { RunDelayedCalls(1); }),
};

// One frame, in order.
const PlayerLoopStep kPlayerLoop[] = {
    Step("ScreenManager::SetMouseInsideWindow", &UpdateMouseInsideWindow),
    Step("GfxDevice::PresentFrame", &PresentPreviousFrame, &PresentIsNotPending),
    Step("GfxDevice::BeginFrame",
         [](PlayerFrame& frame)
         {
             if (frame.device != nullptr)
                 frame.device->BeginFrame();
         }),
    Step("TimeManager::WaitForTargetFrameRate",
         [](PlayerFrame& frame)
         {
             // The wait uses GetFrameWaitRate, so the vertical sync setting can override the
             // target rate.
             if (frame.time != nullptr)
                 frame.time->WaitForTargetFrameRate(float(GetFrameWaitRate()));
         }),
    Step("TimeManager::UpdateFrameTime",
         [](PlayerFrame& frame)
         {
             if (frame.time != nullptr)
                 frame.time->UpdateFrameTime();
         }),
    Step("UpdateAllWebStreams", [](PlayerFrame&) { UpdateAllWebStreams(); }),
    Step("PreloadManager::UpdatePreloading", [](PlayerFrame&) { PreloadManagerInstance().UpdatePreloading(); }),
    Step("Scene::UpdateVisibilityStates",
         [](PlayerFrame&)
         {
             if (Vezud::Scene* scene = GetCullingScene())
                 scene->UpdateVisibilityStates();
         }),
    Step("RenderBufferManager::FrameStep",
         [](PlayerFrame&)
         {
             if (RenderBufferManager* manager = RenderBufferManagerInstance())
                 manager->FrameStep();
         }),
    Step("TextMeshGenerator2::ExpireUnused", [](PlayerFrame&) { TextMeshGenerator2::ExpireUnused(); }),
    Step("InputManager::ProcessInput",
         [](PlayerFrame& frame)
         {
             if (frame.input != nullptr)
                 frame.input->ProcessInput();
         }),
    Step("DelayedCallManager::RunDueCalls 4", [](PlayerFrame&) { RunDelayedCalls(4); }),
    Step(
        "PhysicsManager::StepPaused",
        [](PlayerFrame& frame)
        {
            if (frame.physics != nullptr)
                frame.physics->StepPaused();
        },
        &TimeIsStopped),
    RepeatWhile(&GrantsFixedStep, kFixedStep),
    Step("PhysicsManager::InterpolateBodies",
         [](PlayerFrame& frame)
         {
             if (frame.physics != nullptr)
                 frame.physics->InterpolateBodies();
         }),
    Step("GUIEventManager::ProcessQueuedEvents", &ProcessQueuedGUIEvents),
    Step("NavigationFrameUpdate", [](PlayerFrame&) { NavigationFrameUpdate(); }),
    Step("BehaviourManager::Update",
         [](PlayerFrame& frame)
         {
             if (frame.behaviours)
                 BehaviourManagerInstance().Update();
         }),
    Step("DelayedCallManager::RunDueCalls 2", [](PlayerFrame&) { RunDelayedCalls(2); }),
    Step("AnimationManager::Update", [](PlayerFrame&) { AnimationManagerUpdate(); }),
    Step("PhysicsManager::SyncControllerTransforms",
         [](PlayerFrame& frame)
         {
             if (frame.physics != nullptr)
                 frame.physics->SyncControllerTransforms();
         }),
    Step(
        "NetworkManager::NetworkUpdate",
        [](PlayerFrame&) { ManagerAtIndex(ManagerContext::kNetworkManager)->NetworkUpdate(); },
        [](PlayerFrame&) { return ManagerAtIndex(ManagerContext::kNetworkManager) != nullptr; }),
    Step(
        "MasterServerInterface::NetworkUpdate",
        [](PlayerFrame&) { ManagerAtIndex(ManagerContext::kMasterServerInterface)->NetworkUpdate(); },
        [](PlayerFrame&) { return ManagerAtIndex(ManagerContext::kMasterServerInterface) != nullptr; }),
    Step("ParticleSystem::UpdateAllSystems", [](PlayerFrame&) { ParticleSystemUpdateAllSystems(); }),
    Step("LateBehaviourManager::Update",
         [](PlayerFrame& frame)
         {
             if (frame.behaviours)
                 LateBehaviourManagerInstance().Update();
         }),
    Step("DelayedCallManager::RunDueCalls 2", [](PlayerFrame&) { RunDelayedCalls(2); }),
    Step("AudioManager::Update", [](PlayerFrame&) { AudioManagerUpdate(); }),
    Step("ParticleEmitter::UpdateAllLegacy", [](PlayerFrame&) { ParticleEmitter::UpdateAllLegacy(); }),
    Step("PhysicsManager::PerFrameMaintenance",
         [](PlayerFrame& frame)
         {
             if (frame.physics != nullptr)
                 frame.physics->PerFrameMaintenance();
         }),
    Step("Renderer::UpdateChangedRenderers", [](PlayerFrame&) { Renderer::UpdateChangedRenderers(); }),
    Step("SkinnedMeshRenderer::UpdateAllSkinned", [](PlayerFrame&) { SkinnedMeshRenderer::UpdateAllSkinned(); }),
    Step("DeliverScriptMessages",
         [](PlayerFrame&)
         {
             // Without a delivery function the step is still traced but does nothing.
             if (g_ScriptMessageDelivery != nullptr)
                 g_ScriptMessageDelivery();
         }),
    Step("UpdateManager::Update",
         [](PlayerFrame& frame)
         {
             if (frame.behaviours)
                 UpdateManagerInstance().Update();
         }),
    Step("BaseVideoTexture::UpdateAllVideo", [](PlayerFrame&) { BaseVideoTexture::UpdateAllVideo(); }),
    Step("RenderManager::RenderOffscreenCameras",
         [](PlayerFrame&)
         {
             if (RenderManager* renderManager = GetRenderManagerPtr())
                 renderManager->RenderOffscreenCameras();
         }),
    Step("RenderManager::RenderOnscreenCameras",
         [](PlayerFrame&)
         {
             if (RenderManager* renderManager = GetRenderManagerPtr())
                 renderManager->RenderOnscreenCameras();
         }),
    Step("GUIEventManager::SendRepaintEvent", [](PlayerFrame&) { GUIEventManagerSendRepaintEvent(); }),
    Step("PlayerRunEndOfFrameCalls", [](PlayerFrame&) { RunDelayedCalls(32); }),
    Step("Scene::EndOfFrameClear",
         [](PlayerFrame&)
         {
             // Dropping the intermediate renderers is traced under the name
             // Scene::EndOfFrameClear.
             if (Vezud::Scene* scene = GetCullingScene())
                 scene->DropIntermediateRenderers();
         }),
    Step("GfxDevice::EndFrame",
         [](PlayerFrame& frame)
         {
             if (frame.device != nullptr)
                 frame.device->EndFrame();
         }),
    // The first frame presents what it rendered at once and renders again.
    Step(
        "GfxDevice::PresentFrame", [](PlayerFrame&) { PresentFrameNow(); }, &PresentIsPending),
    Step(
        "PlayerRenderCamerasAgain",
        [](PlayerFrame&)
        {
            PlayerRenderCamerasAgain();
            // Clearing the flag ends the first-frame path: from the next frame on, the present
            // runs at frame start. The present step above has already run, since both steps test
            // the flag before it is cleared.
            g_PresentPending = false;
        },
        &PresentIsPending),
    Step("ScreenManager::ApplyPendingChanges",
         [](PlayerFrame& frame)
         {
             if (frame.screen != nullptr)
                 frame.screen->ApplyPendingChanges();
         }),
    Step("InputManager::EndFrame",
         [](PlayerFrame& frame)
         {
             if (frame.input != nullptr)
                 frame.input->EndFrame();
         }),
    Step("Font::IncrementFrameCounter", [](PlayerFrame&) { Font::IncrementFrameCounter(); }),
    Step(
        "InputManager::ResetInput", [](PlayerFrame& frame) { frame.input->ResetInput(); }, &TextFieldTookInput),
    Step("MemoryManager::EndOfFrameCheck", [](PlayerFrame&) { GetMemoryManager().EndOfFrameCheck(); }),
    Step("ProcessGameCenterCallbacks", [](PlayerFrame&) { ProcessGameCenterCallbacks(); }),
};

// The one runner of the loop's steps: it writes each step that runs to the trace, then runs it.
void RunPlayerLoopSteps(std::span<const PlayerLoopStep> steps, PlayerFrame& frame)
{
    // A group is not traced itself, but each of its steps is traced on every pass. The group's
    // condition is tested before each pass, so the group may run zero times, and it repeats for as
    // long as the condition stays true.
    for (const PlayerLoopStep& step : steps)
    {
        if (!step.group.empty())
        {
            while (step.when(frame))
                RunPlayerLoopSteps(step.group, frame);
        }
        else if (step.when == nullptr || step.when(frame))
        {
            Trace(step.name);
            step.run(frame);
        }
    }
}
} // namespace

// Both arguments are ignored and the result is always true, even on a recursive call, which only
// logs an error.
bool PlayerLoop(bool, bool)
{
    if (g_LoopRunning)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    g_LoopRunning = true;

    // The managers are looked up once here and shared with every step through the frame.
    PlayerFrame frame;
    frame.input = GetInputManagerPtr();
    frame.screen = GetScreenManagerPtr();
    frame.device = GfxDeviceInstance();
    frame.time = GetTimeManagerPtr();
    frame.physics = ManagerAtIndex(ManagerContext::kPhysicsManager);
    frame.behaviours = BehaviourManagersExist();
    RunPlayerLoopSteps(kPlayerLoop, frame);

    // Flushes once per frame, so each finished frame's trace reaches the file.
    if (g_TraceFile != nullptr)
        std::fflush(g_TraceFile);
    g_LoopRunning = false;
    return true;
}

// ---- levels -------------------------------------------------------------------------------------

bool GetLevelFiles(const std::string& levelName, int levelIndex, std::string& levelFile, std::string& sharedAssetsFile,
                   int& outIndex)
{
    // The outputs are cleared first, so on failure they are empty and outIndex is -1.
    levelFile.clear();
    sharedAssetsFile.clear();
    outIndex = -1;
    BuildSettings* build = GetBuildSettingsPtr();
    int index = levelIndex;
    // An index of -1 selects the level by name, checking a loaded web stream first and then the
    // build settings. Example: for 'Intro' with stream BuildPlayer-Intro loaded, levelFile is
    // BuildPlayer-Intro, sharedAssetsFile is BuildPlayer-Intro.sharedAssets, and outIndex stays
    // -1.
    if (index == -1)
    {
        // A level that arrived in a web stream file is known by its stream name.
        std::string streamName = Format("BuildPlayer-%s", levelName.c_str());
        if (PersistentManager* manager = PersistentManagerInstance())
            if (manager->IsStreamLoaded(streamName))
            {
                levelFile = streamName;
                sharedAssetsFile = Format("BuildPlayer-%s.sharedAssets", levelName.c_str());
                return true;
            }
        // Without build settings the index becomes -1 and no file is found.
        index = build != nullptr ? build->GetLevelIndexByName(levelName) : -1;
    }
    // The level file must also exist on disk. Example: index 3 with an existing file gives
    // sharedassets3.assets and outIndex 3. A caller-given index of 0 or more skips the name
    // lookup, and the name then appears only in the error.
    std::string file = build != nullptr ? build->GetLevelDataFile(index) : std::string();
    if (!file.empty() && FileExists(file))
    {
        levelFile = file;
        sharedAssetsFile = Format("sharedassets%d.assets", index);
        outIndex = index;
        return true;
    }
    ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo "
                       "add a level to the build settings use the menu File->Build Settings...",
                       levelName.c_str(), index));
    return false;
}

PreloadLevelOperation* PlayerLoadLevelAsync(const std::string& levelName, int levelIndex, bool additive,
                                            bool mustCompleteNextFrame)
{
    std::string levelFile;
    std::string sharedAssetsFile;
    int index = -1;
    // Returns null when the level cannot be found; GetLevelFiles has already logged the error.
    if (!GetLevelFiles(levelName, levelIndex, levelFile, sharedAssetsFile, index))
        return nullptr;
    // Input is told of the coming load only once the level files are found.
    InputProcessLevelWillLoad();
    return PreloadManagerInstance().LoadLevel(levelFile, sharedAssetsFile, index,
                                              additive ? kLoadLevelAdditive : kLoadLevel, mustCompleteNextFrame);
}

void PlayerLevelCompleted(int levelIndex, const std::string& levelPath, const std::vector<SInt32>& levelManagers)
{
    HideKeyboardIfPresent();
    // The kept objects and everything they reference survive; kept game objects sleep through the change.
    std::set<SInt32> kept;
    // CollectKeptObjects fills kept, starting from the IDs registered through
    // PlayerDontDestroyOnLoad.
    CollectKeptObjects(g_KeptObjects, kept);
    std::vector<SInt32> deactivated;
    for (SInt32 instanceID : kept)
    {
        Object* object = InstanceIDToObject(instanceID);
        // Temporary marks act as a visited flag: an already marked object is skipped, and every
        // mark set here is cleared once the scene objects are destroyed.
        if (object == nullptr || object->GetTemporaryMarks() != 0)
            continue;
        object->SetTemporaryMarks(1);
        if (Vezud::GameObject* gameObject = dynamic_cast<Vezud::GameObject*>(object))
            if (gameObject->IsActive())
            {
                deactivated.push_back(instanceID);
                // Only game objects that are active now are deactivated and remembered, so only
                // they are activated again afterwards.
                gameObject->Deactivate(kDeactivateToKeepAcrossLevels);
            }
    }
    BaseVideoTexture::PauseAllVideo();
    DestroySceneObjects(kept);
    for (SInt32 instanceID : kept)
        if (Object* object = InstanceIDToObject(instanceID))
            object->SetTemporaryMarks(0);

    g_LevelIndex = levelIndex;
    IntegrateLoadedLevel(levelPath, levelManagers);
    for (SInt32 instanceID : deactivated)
    {
        Vezud::GameObject* gameObject = dynamic_cast<Vezud::GameObject*>(InstanceIDToObject(instanceID));
        // A kept object that was deleted or is already active is skipped.
        if (gameObject != nullptr && !gameObject->IsActive())
            gameObject->Activate();
    }

    // The load is broadcast only after the kept game objects are active again, so they receive the
    // message too.
    MessagePayload level = MessagePayload::Int(levelIndex);
    BroadcastToActiveGameObjects(kLevelWasLoaded, level);
    SeedEngineRandomGenerators();
    if (TimeManager* time = GetTimeManagerPtr())
        time->OnLevelLoaded();
}

void PlayerDontDestroyOnLoad(Object* object)
{
    // Null is ignored, and the set stores each ID once.
    if (object != nullptr)
        g_KeptObjects.insert(object->GetInstanceID());
}

// Behaves exactly like PlayerDontDestroyOnLoad.
void PlayerDontDestroyOnLoadWhilePlaying(Object* object)
{
    PlayerDontDestroyOnLoad(object);
}

const std::set<SInt32>& PlayerGetDontDestroyOnLoadObjects()
{
    return g_KeptObjects;
}

int PlayerGetLoadedLevel()
{
    return g_LevelIndex;
}

std::string PlayerGetLoadedLevelName()
{
    BuildSettings* build = GetBuildSettingsPtr();
    // Empty without build settings.
    return build != nullptr ? build->GetLevelName(g_LevelIndex) : std::string();
}

int PlayerGetLevelCount()
{
    BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? build->GetLevelCount() : 0;
}

bool PlayerIsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return preload != nullptr && preload->IsLoadingOrQueued();
}

void PlayerLoadingWait()
{
    Thread::Sleep(0.02);
}

// ---- pause and quit -----------------------------------------------------------------------------

void SetPlayerPause(int state)
{
    // Every pause or resume the shell asks for makes the preferences durable, whether or not the state changes.
    PlayerPrefs::Sync();
    // A silent pause requested while paused keeps the louder paused state: Paused then
    // PausedSilently leaves Paused with no broadcast. The reverse, PausedSilently then Paused,
    // goes through and broadcasts.
    if (state == g_PauseState || (g_PauseState == kPlayerPaused && state == kPlayerPausedSilently))
        return;
    // Without build settings nothing changes, although the preferences were already synced.
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // Audio pauses for both kinds of pause.
    AudioManagerSetPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->OnPauseChanged();
    // Only a loud pause frees the cursor and tells scripts, while resuming from either kind of
    // pause tells scripts.
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetMouseInsideWindow(false);
            screen->SetLockCursor(false);
        }
        g_PauseState = kPlayerPaused;
        MessagePayload paused = MessagePayload::Bool(true);
        BroadcastToActiveGameObjects(kPlayerPause, paused);
    }
    else if (state == kPlayerPausedSilently)
        g_PauseState = kPlayerPausedSilently;
    else
    {
        g_PauseState = kPlayerRunning;
        InputProcessPlayerResume();
        MessagePayload resumed = MessagePayload::Bool(false);
        BroadcastToActiveGameObjects(kPlayerPause, resumed);
    }
}

int GetPlayerPause()
{
    return g_PauseState;
}

bool PlayerNotifyQuit(bool forced)
{
    // Without player settings the quit goes ahead with no messages.
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    // The flag is set before the quit message so a script can clear it to cancel. An unforced quit
    // whose flag was cleared returns false; a forced quit ignores the flag.
    if (input != nullptr)
        input->quitRequested = true;
    MessagePayload none;
    BroadcastToActiveGameObjects(kPlayerQuit, none);
    if (!forced && input != nullptr && !input->quitRequested)
        return false;
    // Videos stop and network connections close only once the quit is certain.
    BaseVideoTexture::StopAllVideo();
    if (GameManager* network = ManagerAtIndex(ManagerContext::kNetworkManager))
        network->CloseConnections();
    if (GameManager* masterServer = ManagerAtIndex(ManagerContext::kMasterServerInterface))
        masterServer->CloseConnections();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetLockCursor(false);
        screen->RefreshCursor();
        screen->SetMouseInsideWindow(false);
    }
    return true;
}

bool PlayerCleanup(bool cleanupEngine, bool forced)
{
    // The player counts as paused while scripts receive the quit message. A cancelled quit sets
    // the state to running and cleans up nothing.
    g_PauseState = kPlayerPaused;
    if (!PlayerNotifyQuit(forced))
    {
        g_PauseState = kPlayerRunning;
        return false;
    }
    // No download thread outlives the player: running downloads end with an error.
    WebDownloadThread::Shutdown();
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    // The game service's thread calls into scripts: it ends first.
    GameCenter::Shutdown();
    // With cleanupEngine false, the engine and scripting runtime stay up, but input and the
    // persistent manager are still shut down.
    if (cleanupEngine)
    {
        ShutdownEngine();
        CleanupMono();
    }
    ShutdownInput();
    DestroyPersistentManager();
    // Resetting the kept objects and the level index lets a later start-up begin fresh.
    g_KeptObjects.clear();
    g_LevelIndex = -1;
    return true;
}

// ---- frame rate ---------------------------------------------------------------------------------

int GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    g_TargetFrameRate = rate;
    // The shell hook, when set, receives the raw rate, -1 included.
    if (void (*setInterval)(int) = GetShellHooks().setFrameInterval)
        setInterval(rate);
}

int GetFrameWaitRate()
{
    // Vertical sync overrides the target: the refresh rate is divided by vSyncCount with integer
    // division, and 60 Hz is assumed when the screen gives no rate. Example: 60 Hz with vSyncCount
    // 2 gives 30; 59 Hz gives 29.
    int rate = g_TargetFrameRate;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrent().vSyncCount > 0)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        int refresh = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 60;
        if (refresh <= 0)
            refresh = 60;
        rate = refresh / quality->GetCurrent().vSyncCount;
    }
    // The result stays within 1 to 1000: the default target of -1, or 0, gives 1000, and so does
    // 2000.
    if (rate <= 0)
        return 1000;
    return rate > 1000 ? 1000 : rate;
}

// ---- run in background, hooks -------------------------------------------------------------------

bool PlayerGetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void PlayerSetRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // Turning background running on resumes a paused player; turning it off leaves the pause state
    // unchanged.
    bool changed = settings->runInBackground != run;
    settings->runInBackground = run;
    if (changed && run)
        SetPlayerPause(kPlayerRunning);
}

void SetPlayerLoopTraceFile(const std::string& path)
{
    // Any open trace is closed first, so an empty path turns tracing off.
    if (g_TraceFile != nullptr)
    {
        std::fclose(g_TraceFile);
        g_TraceFile = nullptr;
    }
    if (path.empty())
        return;
    // Mode "w" truncates an existing file. If opening fails, an error is logged and tracing stays
    // off.
    g_TraceFile = std::fopen(path.c_str(), "w");
    if (g_TraceFile == nullptr)
        ErrorString(Format("Could not open the player loop trace file '%s'", path.c_str()));
}

void SetPlayerScriptMessageDelivery(void (*deliver)())
{
    // Null turns delivery off.
    g_ScriptMessageDelivery = deliver;
}

bool PlayerIsPresentPending()
{
    // True until the first frame has ended.
    return g_PresentPending;
}
