#pragma once

#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/MemoryPool.h"

// Calls that run later than they are asked for (a script's first Start, Invoke, coroutines, delayed
// destruction), ordered by due time on the time manager's clock and run at the points of the frame that
// their mode names. A call names its object by instance ID: when the object is gone by the time the call
// is due, the call is dropped and only its clean-up runs. Main thread only.
//
// Callbacks may add and cancel calls, their own included, while a run is in progress: a call added during
// a run waits for a later run.
class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98, false)
public:
    typedef void (*Callback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);
    typedef bool (*MatchTest)(void* userData, void* matchData);

    // The points of the frame a call may run at, and the next-frame rule.
    enum
    {
        kRunFixedFrameRate = 1,   // after each fixed step
        kRunDynamicFrameRate = 2, // after Update and after LateUpdate
        kRunStartupFrame = 4,     // at the start of the frame
        kWaitForNextFrame = 8,    // never in the frame it was added or last repeated in
        kEndOfFrame = 32,         // after rendering
    };

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    // Drops every call left; their clean-ups run.
    ~DelayedCallManager() override;

    // A delay of 0 makes the call due at once, before the calls due now. A repeat rate other than 0 re-queues
    // the call after each run; the clean-up then runs only when the call is dropped.
    void CallDelayed(Callback callback, PPtr<Object> object, float delaySeconds, void* userData, float repeatRate,
                     CleanupCallback cleanup, int mode);
    // Runs the due calls whose mode shares a bit with the argument.
    void RunDueCalls(int mode);

    // Dropping a call erases it and runs its clean-up; its callback is not called.
    void CancelCalls(PPtr<Object> object, Callback callbackA, Callback callbackB);
    // Every call of the object with the callback for which the test answers true; all of them without a test.
    void CancelCallsMatching(PPtr<Object> object, Callback callback, MatchTest test, void* matchData);
    void CancelAllCallsOf(PPtr<Object> object);
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct DelayedCall
    {
        SInt32 earliestFrame; // -1: any frame
        float repeatRate;
        bool repeat;
        void* userData;
        Callback callback;
        CleanupCallback cleanup;
        SInt32 object;
        int mode;
        UInt32 registrationRun; // the run counter when the call was added
        bool dueAtOnce;         // added with delay 0: queued ahead, repeats from the time it runs
    };
    // Due time to call; equal times keep the order they were added in. Nodes come from the pool.
    typedef std::multimap<float, DelayedCall, std::less<float>,
                          MemoryPoolAllocator<std::pair<const float, DelayedCall>, kMemPoolAlloc>>
        CallQueue;

    // Erases the node (moving the run's cursor past it first), then runs the clean-up.
    void Drop(CallQueue::iterator node);
    void Erase(CallQueue::iterator node);
    template <class Predicate> void DropWhere(Predicate predicate);

    CallQueue m_Calls;
    CallQueue::iterator m_NextCall; // during a run, the node after the one being processed
    UInt32 m_RunCounter;            // incremented at the start of every run
};

// The manager at context index 9; null before the global managers are loaded.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& DelayedCallManagerInstance();

// Adds a call to the manager; without one the call is dropped (its clean-up runs) with an error.
void CallDelayed(DelayedCallManager::Callback callback, PPtr<Object> object, float delaySeconds, void* userData,
                 float repeatRate, DelayedCallManager::CleanupCallback cleanup, int mode);
