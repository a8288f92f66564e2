/*
 * Runs loading operations on one background thread and hands their results back to the main
 * thread. The main thread queues operations and steps the manager each frame. A step starts the
 * thread when work waits, integrates objects read in the background within a time budget, runs the
 * main-thread part the thread is blocked on, and delivers finished operations to their coroutines.
 * The loading thread picks operations by priority and performs them under the processing mutex.
 * For an operation with a main-thread part, it parks on a semaphore until the main thread has run
 * that part.
 */
#include "Runtime/Misc/PreloadManager.h"

#include <pthread.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The one level-manager class ID that an additive load keeps.
constexpr int kLightmapSettingsClassID = 157;
// 512 KiB of stack for the loading thread.
constexpr size_t kLoadingThreadStackSize = 524288;

// Created on first use by PreloadManagerInstance and deleted by ReleasePreloadManager.
PreloadManager* g_PreloadManager = nullptr;
// All hooks stay null until SetPreloadManagerHooks, and each use checks its hook for null first.
PreloadManagerHooks g_Hooks;

// An empty path counts as absent without touching the file system; any other path is resolved
// through the manager's remapping before the existence test.
bool FileOfManagerExists(PersistentManager& manager, const std::string& path)
{
    return !path.empty() && FileExists(manager.ResolvePathRemap(path));
}
} // namespace

void SetPreloadManagerHooks(const PreloadManagerHooks* hooks)
{
    // Copies the hooks by value, so the caller's struct need not outlive the call.
    g_Hooks = hooks != nullptr ? *hooks : PreloadManagerHooks();
}

// ---- level operation ----------------------------------------------------------------------------

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                             int levelIndex, int loadMode, bool mustCompleteNextFrame)
    : m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath)
    , m_SharedAssetsPath(sharedAssetsPath)
    , m_LoadMode(loadMode)
    , m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

// Runs on the loading thread. Without a persistent manager it ends at once with full progress.
// Otherwise it collects the preload list, picks the level's loadable objects, and loads the
// preload assets. With a level, it then loads the whole shared-assets file and the picked level
// objects, and notes which loaded objects are level managers.
void PreloadLevelOperation::Perform()
{
    PersistentManager* manager = PersistentManagerInstance();
    if (manager == nullptr)
    {
        SetProgress(1.0f);
        SetDone();
        return;
    }

    // The shared-assets file lists its preloaded assets in the object at path ID 1.
    bool hasSharedAssets = FileOfManagerExists(*manager, m_SharedAssetsPath);
    if (hasSharedAssets)
    {
        // If no object has the instance ID of path ID 1 yet, it is loaded on this thread. Anything
        // that is not a PreloadData leaves the preload list empty.
        SInt32 preloadID = manager->InstanceIDForPathAndPathID(m_SharedAssetsPath, 1);
        Object* object = InstanceIDToObject(preloadID);
        if (object == nullptr)
            object = manager->LoadObjectThreaded(preloadID);
        if (object != nullptr && object->IsDerivedFrom(PreloadData::GetClassIDStatic()))
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(object)->m_Assets)
                m_PreloadAssets.push_back(asset.GetInstanceID());
    }

    // The level's objects: never its global managers; of its level managers only the lightmap settings when
    // the level is added to the current one.
    std::vector<SInt32> selected;
    // Each kept level manager's index in selected; these are later read as indices into
    // m_LoadedObjects.
    std::vector<size_t> managerPositions;
    if (!m_LevelPath.empty())
    {
        // The manager lock covers only opening the file and reading its path IDs and class IDs.
        manager->Lock();
        SerializedFile* file = manager->OpenStreamOnDemand(manager->FileIndexForPath(m_LevelPath, true));
        if (file != nullptr)
        {
            std::vector<SInt32> pathIDs;
            file->GetAllLoadablePathIDs(pathIDs);
            for (SInt32 pathID : pathIDs)
            {
                int classID = file->GetClassIDOfPathID(pathID);
                if (Object::IsDerivedFromClassID(classID, GlobalGameManager::GetClassIDStatic()))
                    continue;
                if (Object::IsDerivedFromClassID(classID, LevelGameManager::GetClassIDStatic()))
                {
                    // Example: an additive load drops every level manager except the lightmap
                    // settings, while a single or main-data load keeps them all.
                    if (m_LoadMode == kLoadLevelAdditive && classID != kLightmapSettingsClassID)
                        continue;
                    // Pushed before the object itself, so the value is that object's index in
                    // selected.
                    managerPositions.push_back(selected.size());
                }
                selected.push_back(pathID);
            }
        }
        manager->Unlock();
        // The level still completes, empty: the message says why nothing came.
        if (file == nullptr)
            ErrorString(Format("The level file '%s' could not be opened.", m_LevelPath.c_str()));
    }

    LoadProgress progress;
    progress.output = GetProgressTarget();
    progress.scale = 0.9f;
    // One total for both lists. Example: 40 level objects and 10 preload assets give 50. The 0.9
    // scale matches the 0.9 set once loading ends; the main-thread part then sets 1.0.
    progress.total = float(selected.size() + m_PreloadAssets.size());
    manager->LoadObjectListThreaded(m_PreloadAssets.data(), int(m_PreloadAssets.size()), &progress);

    if (!m_LevelPath.empty())
    {
        if (hasSharedAssets)
        {
            std::vector<SInt32> pathIDs;
            std::vector<SInt32> instanceIDs;
            // Reads every object of the shared-assets file; the two ID vectors are only
            // out-parameters and are dropped.
            manager->LoadWholeFileThreaded(m_SharedAssetsPath, pathIDs, instanceIDs, -1, false, &progress);
        }
        // Blocks until the main thread has integrated everything read so far, so the level's
        // objects are read only after the preload and shared assets are in place.
        manager->WaitUntilIntegrated();
        if (!selected.empty())
            manager->LoadWholeFileThreaded(m_LevelPath, selected, m_LoadedObjects, int(selected.size()), true,
                                           &progress);
        // The bound check skips positions past the end when fewer objects came back than were
        // selected.
        for (size_t position : managerPositions)
            if (position < m_LoadedObjects.size())
                m_LevelManagers.push_back(m_LoadedObjects[position]);
        // Done is not set here: HasIntegrateMainThread is true with a level path, so the
        // main-thread part finishes the operation.
        SetProgress(0.9f);
    }
    else
    {
        // With no level, HasIntegrateMainThread is false, so the operation must finish here.
        manager->WaitUntilIntegrated();
        SetProgress(1.0f);
        SetDone();
    }
}

// Runs on the main thread while the loading thread waits on the integration semaphore.
void PreloadLevelOperation::IntegrateMainThread()
{
    Texture2D::UploadQueuedTextures();
    if (!m_LevelPath.empty())
    {
        switch (m_LoadMode)
        {
        case kLoadLevel:
            // A registered completion hook replaces the built-in integration for the single-level
            // case.
            if (g_Hooks.completeLevel != nullptr)
                g_Hooks.completeLevel(m_LevelIndex, m_LevelPath, m_LevelManagers);
            else
                IntegrateLoadedLevel(m_LevelPath, m_LevelManagers);
            break;
        case kLoadLevelAdditive:
            IntegrateAdditiveLevel(m_LevelPath, &m_LoadedObjects);
            break;
        // kLoadMainData and any other mode value.
        default:
            IntegrateMainDataLevel(m_LevelPath.c_str(), m_LevelManagers);
            break;
        }
    }
    else if (PersistentManager* manager = PersistentManagerInstance())
        manager->IntegrateAllLoadedObjects();
    SetProgress(1.0f);
    SetDone();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // All the work happens here on the main thread; Perform does nothing.
    GarbageCollectSharedAssets(true);
    SetProgress(1.0f);
    SetDone();
}

// ---- the manager --------------------------------------------------------------------------------

PreloadManager::PreloadManager()
{
    // Names the Thread object; ThreadEntry names the OS thread once it runs.
    m_Thread.SetName("VezudPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

// Seconds per step for integrating loaded objects: 2 ms at low, 10 ms at normal, 50 ms at high
// priority, 4 ms for any other value.
double PreloadManager::IntegrationBudgetForPriority(int priority)
{
    switch (priority)
    {
    case Thread::kLowPriority:
        return 0.002;
    case Thread::kNormalPriority:
        return 0.010;
    case Thread::kHighPriority:
        return 0.050;
    default:
        return 0.004;
    }
}

PreloadLevelOperation* PreloadManager::LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                                 int levelIndex, int loadMode, bool mustCompleteNextFrame)
{
    // Operations delete themselves on their last release: they come from the labelled global new.
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, sharedAssetsPath, levelIndex, loadMode, mustCompleteNextFrame);
    // The new operation holds the caller's reference, and AddToQueue adds the manager's.
    AddToQueue(operation);
    return operation;
}

UnloadUnusedAssetsOperation* PreloadManager::UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    AddToQueue(operation);
    return operation;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // Retained under the queue lock, so the loading thread never finds a queued operation without
    // the manager's reference.
    operation->Retain();
    m_Queue.push_back(operation);
}

void* PreloadManager::ThreadEntry(void* manager)
{
    pthread_setname_np(pthread_self(), "VezudPreload");
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    // The domain captured on the main thread before start is attached, then cleared so that a
    // later start captures it afresh.
    if (m_ScriptingDomain != nullptr && g_Hooks.attachThread != nullptr)
        g_Hooks.attachThread(m_ScriptingDomain);
    m_ScriptingDomain = nullptr;

    // Quit is checked only between operations, so an operation under way runs to its end first.
    while (!m_Quit.load(std::memory_order_acquire))
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_QueueMutex.Unlock();
            // An empty queue is polled every 100 ms; the thread stays up until Stop.
            Thread::Sleep(0.1);
            continue;
        }
        // The highest priority first; among equals the one queued first.
        size_t chosen = 0;
        // A strict comparison keeps the earliest among equals. Example: priorities 0, 0, 4, 0 pick
        // the third, then the first of the rest.
        for (size_t i = 1; i < m_Queue.size(); ++i)
            if (m_Queue[i]->GetPriority() > m_Queue[chosen]->GetPriority())
                chosen = i;
        PreloadManagerOperation* operation = m_Queue[chosen];
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(chosen));
        // Set in the same locked step that removes it from the queue, so IsLoadingOrQueued always
        // finds the operation in one place or the other.
        m_Current = operation;
        m_QueueMutex.Unlock();

        // Held for the whole operation, including the wait for its main-thread part.
        m_ProcessingMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            // The main thread's step takes the operation from here, runs IntegrateMainThread and
            // signals. Until a step does, this thread waits.
            m_AwaitingIntegration.store(operation, std::memory_order_seq_cst);
            m_IntegrationSemaphore.WaitForSignal();
        }
        {
            // Moves the operation from current to finished in one locked step.
            Mutex::AutoLock lock(m_QueueMutex);
            m_Finished.push_back(operation);
            m_Current = nullptr;
        }
        m_ProcessingMutex.Unlock();
    }

    // Detach runs whether or not an attach happened.
    if (g_Hooks.detachThread != nullptr)
        g_Hooks.detachThread();
}

void PreloadManager::UpdatePreloadingSingleStep()
{
    bool start;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // While a stop is under way the thread that quit is not started again.
        start = !m_Thread.IsRunning() && !m_Queue.empty() && !m_Quit.load(std::memory_order_acquire);
    }
    if (start)
    {
        // A previous run that ended is joined before the thread starts again.
        m_Thread.WaitForExit();
        // Written before the thread starts; Run reads it.
        m_ScriptingDomain = g_Hooks.currentScriptingDomain != nullptr ? g_Hooks.currentScriptingDomain() : nullptr;
        // Every start resets the priority to below normal, overriding any earlier
        // SetThreadPriority.
        m_Thread.SetPriority(Thread::kBelowNormalPriority);
        m_Thread.Run(&PreloadManager::ThreadEntry, this, kLoadingThreadStackSize);
    }

    Texture2D::UploadQueuedTextures();

    if (PersistentManager* manager = PersistentManagerInstance())
        manager->IntegrateLoadedObjects(IntegrationBudgetForPriority(m_Thread.GetPriority()));

    // The exchange hands each published operation to exactly one step.
    if (PreloadManagerOperation* operation = m_AwaitingIntegration.exchange(nullptr, std::memory_order_seq_cst))
    {
        operation->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Wakes the loading thread, which then moves the operation to finished.
        m_IntegrationSemaphore.Signal();
    }

    DeliverFinishedOperations();
}

void PreloadManager::DeliverFinishedOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Taken out under the lock, so coroutines run without the queue lock held. The Release
        // below drops the manager's reference.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // One queued or running operation that must complete makes the whole frame wait for every
        // operation.
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_Current != nullptr)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllOperations();
    else
        UpdatePreloadingSingleStep();
}

void PreloadManager::WaitForAllOperations()
{
    // Sleeps 20 ms only when no loaded objects wait for integration, so a backlog drains without
    // pausing. An operation finished in the last step may still sit undelivered in m_Finished on
    // return.
    while (IsLoadingOrQueued())
    {
        UpdatePreloadingSingleStep();
        PersistentManager* manager = PersistentManagerInstance();
        if (manager == nullptr || !manager->HasLoadedObjectsWaiting())
            Thread::Sleep(0.02);
    }
}

bool PreloadManager::IsLoadingOrQueued()
{
    // A held processing mutex counts as loading; a finished operation that only awaits delivery
    // does not.
    if (!m_ProcessingMutex.TryLock())
        return true;
    m_ProcessingMutex.Unlock();
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::LockPreloading()
{
    while (!m_ProcessingMutex.TryLock())
    {
        // The loading thread may be parked on a main-thread part while holding the mutex. Stepping
        // runs that part so the thread can let the mutex go; without it both threads would wait on
        // each other.
        UpdatePreloadingSingleStep();
        Thread::Sleep(0.004);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_ProcessingMutex.Unlock();
}

void PreloadManager::Stop()
{
    m_Quit.store(true, std::memory_order_release);
    while (m_Thread.IsRunning())
    {
        // Steps while waiting so that a thread blocked on a main-thread part can reach its quit
        // check.
        UpdatePreloadingSingleStep();
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit();
    DeliverFinishedOperations();
    std::vector<PreloadManagerOperation*> dropped;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Queued operations are never performed: their coroutines are cleaned up, they stay not
        // done, and the manager's reference is released.
        dropped.swap(m_Queue);
    }
    for (PreloadManagerOperation* operation : dropped)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_ScriptingDomain = nullptr;
    // Cleared last so that the next step with work can start the thread again.
    m_Quit.store(false, std::memory_order_release);
}

PreloadManager& PreloadManagerInstance()
{
    if (g_PreloadManager == nullptr)
        g_PreloadManager = VEZUD_NEW(PreloadManager, kMemFile)();
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return g_PreloadManager;
}

void ReleasePreloadManager()
{
    if (g_PreloadManager == nullptr)
        return;
    PreloadManager* manager = g_PreloadManager;
    // The destructor stops the thread before the memory is freed.
    VezudDelete(manager, kMemFile);
    g_PreloadManager = nullptr;
}

void StopPreloadManager()
{
    // Does nothing when the manager was never created.
    if (g_PreloadManager != nullptr)
        g_PreloadManager->Stop();
}
