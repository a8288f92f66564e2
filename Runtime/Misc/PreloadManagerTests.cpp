/*
 * Tests the preload manager with operations that record, from either thread, where their parts
 * run, when they are deleted and what their coroutines do. The tests cover the choice order,
 * delivery to coroutines of live and destroyed behaviours, dropping on stop with a later restart,
 * the integration budget per priority, and creation and release of the global manager. Each test
 * builds its own manager except the last, which needs the global one never created before.
 */
#include "Runtime/Misc/PreloadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "Runtime/BaseClasses/GameObject.h"
#include "Testing/PlayerClasses.h"

namespace
{
// Guards the log, which the loading thread writes too.
std::mutex s_EventMutex;
std::vector<std::string> s_Events;

void Record(const std::string& event)
{
    std::lock_guard<std::mutex> lock(s_EventMutex);
    s_Events.push_back(event);
}

std::vector<std::string> TakeEvents()
{
    std::lock_guard<std::mutex> lock(s_EventMutex);
    std::vector<std::string> events;
    // Swapping empties the log, so each check sees only events since the last one.
    events.swap(s_Events);
    return events;
}

// Records where its parts run; with a main-thread part it is done only once that has run.
class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(const char* name, bool mainThreadPart)
        : m_Name(name)
        , m_MainThreadPart(mainThreadPart)
    {
    }
    void Perform() override
    {
        Record(std::string("perform ") + m_Name + (Thread::CurrentThreadIsMainThread() ? " main" : " loading"));
        if (!m_MainThreadPart)
            Finish();
    }
    void IntegrateMainThread() override
    {
        Record(std::string("integrate ") + m_Name + (Thread::CurrentThreadIsMainThread() ? " main" : " loading"));
        Finish();
    }
    bool HasIntegrateMainThread() override { return m_MainThreadPart; }

private:
    // Records deletion, so a test can see when the last reference goes.
    ~RecordingOperation() override { Record(std::string("deleted ") + m_Name); }
    void Finish()
    {
        SetProgress(1.0f);
        SetDone();
    }
    const char* m_Name;
    bool m_MainThreadPart;
};

// Resumes only a behaviour that still exists, as the coroutine callback does.
void Resume(SInt32 behaviourInstanceID, void*)
{
    // A destroyed behaviour's lookup yields null, so nothing is recorded.
    if (Object* behaviour = PPtr<Object>(behaviourInstanceID))
        Record("resumed " + behaviour->GetName());
}
void ReleaseCoroutine(void* name)
{
    Record(std::string("cleanup ") + static_cast<const char*>(name));
}

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        // Marks the test thread as main; the recorded events rely on this to tell the threads
        // apart.
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        TakeEvents();
    }
    static RecordingOperation* Queue(PreloadManager& manager, const char* name, bool mainThreadPart = false,
                                     int priority = 0)
    {
        RecordingOperation* operation = new RecordingOperation(name, mainThreadPart);
        // Priority is set before queueing so it already counts when the thread chooses.
        operation->SetPriority(priority);
        manager.AddToQueue(operation);
        return operation;
    }
};
typedef std::vector<std::string> Events;

TEST_F(PreloadManagerTest, HigherPriorityFirstThenQueueOrder)
{
    PreloadManager manager;
    // All four are queued before any step starts the thread, so the first choice sees them all. c,
    // with priority 4, goes first; a, b and d follow in queue order, and a step runs b's
    // main-thread part in between.
    RecordingOperation* operations[] = {Queue(manager, "a"), Queue(manager, "b", true), Queue(manager, "c", false, 4),
                                        Queue(manager, "d")};
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    manager.WaitForAllOperations();
    EXPECT_EQ(TakeEvents(), (Events{"perform c loading", "perform a loading", "perform b loading", "integrate b main",
                                    "perform d loading"}));
    for (RecordingOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
    // Stop delivers any operation the wait left in the finished list. Deletion order depends on
    // when each was delivered, hence the sort.
    manager.Stop();
    Events deleted = TakeEvents();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (Events{"deleted a", "deleted b", "deleted c", "deleted d"}));
}

// A finished operation waits for delivery without counting as loading; delivery resumes the coroutine of a
// behaviour that still exists and cleans up after one whose behaviour is gone.
TEST_F(PreloadManagerTest, DeliveryResumesCoroutinesOfLiveBehavioursOnly)
{
    PreloadManager manager;
    Vezud::GameObject* alive = ProduceObject<Vezud::GameObject>();
    alive->SetName("alive");
    Vezud::GameObject* gone = ProduceObject<Vezud::GameObject>();
    RecordingOperation* second = Queue(manager, "second", true);
    // The name string is the user data passed to ReleaseCoroutine.
    second->SetCoroutineCallback(&Resume, gone->GetInstanceID(), const_cast<char*>("second"), &ReleaseCoroutine);
    // Destroyed before delivery, so Resume later finds no object.
    Object::DestroyLocked(gone);
    manager.WaitForAllOperations();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(second->GetProgress(), 1.0f);
    // The finished operation is delivered by the wait's last step or, when the loading thread was still handing it
    // back then, by the next one; the coroutine of the destroyed behaviour is only cleaned up.
    manager.UpdatePreloadingSingleStep();
    EXPECT_EQ(TakeEvents(), (Events{"perform second loading", "integrate second main", "cleanup second"}));
    // Only the test's own reference remains after delivery.
    EXPECT_EQ(second->GetReferenceCount(), 1);

    RecordingOperation* first = Queue(manager, "first");
    first->SetCoroutineCallback(&Resume, alive->GetInstanceID(), const_cast<char*>("first"), &ReleaseCoroutine);
    manager.WaitForAllOperations();
    manager.UpdatePreloadingSingleStep();
    EXPECT_EQ(TakeEvents(), (Events{"perform first loading", "resumed alive", "cleanup first"}));
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_FALSE(first->HasCoroutineCallback());
    first->Release();
    second->Release();
    Object::DestroyLocked(alive);
    manager.Stop();
}

// Stopping drops what is still queued (coroutines cleaned up, never resumed); a later load starts the thread
// again at below-normal priority, and a stop ends it.
TEST_F(PreloadManagerTest, StopDropsQueuedOperationsAndTheThreadRestartsOnDemand)
{
    PreloadManager manager;
    Vezud::GameObject* behaviour = ProduceObject<Vezud::GameObject>();
    behaviour->SetName("behaviour");
    // Set before the thread ever runs; the restart below overrides it.
    manager.SetThreadPriority(Thread::kHighPriority);
    RecordingOperation* dropped = Queue(manager, "dropped");
    dropped->SetCoroutineCallback(&Resume, behaviour->GetInstanceID(), const_cast<char*>("dropped"), &ReleaseCoroutine);
    // The thread never started, so the queued operation is dropped without being performed.
    manager.Stop();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_EQ(TakeEvents(), Events{"cleanup dropped"});
    EXPECT_EQ(dropped->GetReferenceCount(), 1);
    EXPECT_FALSE(dropped->IsDone());
    dropped->Release();
    EXPECT_EQ(TakeEvents(), Events{"deleted dropped"});

    RecordingOperation* later = Queue(manager, "later");
    manager.WaitForAllOperations();
    // The thread stays up, polling, after its queue empties.
    EXPECT_TRUE(manager.IsThreadRunning());
    EXPECT_EQ(manager.GetThreadPriority(), Thread::kBelowNormalPriority);
    EXPECT_EQ(TakeEvents(), Events{"perform later loading"});
    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_EQ(later->GetReferenceCount(), 1);
    later->Release();
    Object::DestroyLocked(behaviour);
}

TEST(PreloadManager, IntegrationBudgetByBackgroundPriority)
{
    // Pairs of priority and budget in seconds. 0, 2 and 4 hit the named cases; 1, 3 and 7 fall to
    // the default.
    const std::pair<int, double> cases[] = {{0, 0.002}, {1, 0.004}, {2, 0.010}, {3, 0.004}, {4, 0.050}, {7, 0.004}};
    for (const std::pair<int, double>& entry : cases)
        EXPECT_EQ(PreloadManager::IntegrationBudgetForPriority(entry.first), entry.second) << entry.first;
}

TEST(PreloadManager, CreatedOnFirstUseAndReleased)
{
    // Holds only while no earlier test in the process created the global manager.
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    // A no-op before creation.
    StopPreloadManager();
    PreloadManager& manager = PreloadManagerInstance();
    EXPECT_EQ(GetPreloadManagerPtr(), &manager);
    // Creating the manager starts no thread.
    EXPECT_FALSE(manager.IsThreadRunning());
    ReleasePreloadManager();
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
}
} // namespace
