#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Threads/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Types.h"

// An operation served by the preload manager: Perform runs on the loading thread, IntegrateMainThread (when
// HasIntegrateMainThread) on the main thread before the operation counts as finished.
class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    // Written by the loading thread while it reads (an aligned float store), read here.
    float GetProgress() override { return m_Progress; }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    virtual void Perform() = 0;
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() { return false; }
    virtual bool MustCompleteNextFrame() { return false; }

protected:
    ~PreloadManagerOperation() override = default;
    void SetProgress(float progress) { m_Progress = progress; }
    float* GetProgressTarget() { return &m_Progress; }
    void SetDone() { m_Done.store(true, std::memory_order_release); }

private:
    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Done{false};
    float m_Progress = 0.0f;
};

// Load modes of a level operation.
enum PreloadLevelMode
{
    kLoadLevel = 0,         // in place of the current level
    kLoadLevelAdditive = 1, // in addition to the current level
    kLoadMainData = 2,      // the main data as the first scene
};

// Loads a level file with its shared-assets file.
class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                          int loadMode, bool mustCompleteNextFrame);

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    int GetLevelIndex() const { return m_LevelIndex; }
    int GetLoadMode() const { return m_LoadMode; }
    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::vector<SInt32>& GetPreloadAssets() const { return m_PreloadAssets; }
    const std::vector<SInt32>& GetLevelManagers() const { return m_LevelManagers; }
    const std::vector<SInt32>& GetLoadedObjects() const { return m_LoadedObjects; }

protected:
    ~PreloadLevelOperation() override = default;

private:
    std::vector<SInt32> m_PreloadAssets;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    int m_LoadMode;
    bool m_MustCompleteNextFrame;
    std::vector<SInt32> m_LevelManagers;
    std::vector<SInt32> m_LoadedObjects;
};

// Unloads the assets nothing refers to, on the main thread.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }

protected:
    ~UnloadUnusedAssetsOperation() override = default;
};

// The queue of loading operations and its loading thread "VezudPreload". The main thread queues operations,
// steps the manager once per frame (objects read on the loading thread are handed over within a time budget,
// main-thread parts run) and receives finished operations back.
class PreloadManager
{
public:
    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // The operation carries the caller's reference.
    PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                                     int loadMode, bool mustCompleteNextFrame);
    UnloadUnusedAssetsOperation* UnloadUnusedAssets();
    // The manager keeps one reference until the operation is delivered.
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per frame: everything when an operation must complete, else one step.
    void UpdatePreloading();
    void UpdatePreloadingSingleStep();
    void WaitForAllOperations();
    bool IsLoadingOrQueued();
    // Holds the loading thread between operations (around unloading a file), and lets it go on.
    void LockPreloading();
    void UnlockPreloading();
    // Stops the thread and drops every queued operation; the next step that finds work starts it again.
    void Stop();

    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    // The integration budget (seconds) of a background-loading priority.
    static double IntegrationBudgetForPriority(int priority);

private:
    static void* ThreadEntry(void* manager);
    void Run();
    void DeliverFinishedOperations();

    Thread m_Thread;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    Mutex m_ProcessingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration{nullptr};
    void* m_ScriptingDomain = nullptr;
    std::atomic<bool> m_Quit{false};
};

PreloadManager& PreloadManagerInstance();
// Null before the first use and after the release.
PreloadManager* GetPreloadManagerPtr();
void ReleasePreloadManager();
void StopPreloadManager();

// Hooks the preload manager calls but does not own.
struct PreloadManagerHooks
{
    // The main-thread end of a single (non-additive) level load: the player's level completion.
    void (*completeLevel)(int levelIndex, const std::string& levelPath,
                          const std::vector<SInt32>& levelManagers) = nullptr;
    // The scripting domain of the main thread, and the loading thread's attach and detach.
    void* (*currentScriptingDomain)() = nullptr;
    void (*attachThread)(void* domain) = nullptr;
    void (*detachThread)() = nullptr;
};
// Null removes them.
void SetPreloadManagerHooks(const PreloadManagerHooks* hooks);
