/*
 * Keeps delayed calls in a multimap keyed by due time, a float on the time manager's clock, and
 * runs the due ones whenever RunDueCalls is called with the mode bits of the current point in the
 * frame. A run walks the queue from the front with the cursor m_NextCall, which Erase moves on
 * whenever it removes the cursor's node, so callbacks may add or cancel calls during the walk. The
 * run counter stamped into each new call keeps calls added during a run from running in that run.
 * Cancelling goes through DropWhere, which erases every match before running any clean-up. A
 * clean-up runs only when both it and the user data are non-null.
 */
#include "Runtime/GameCode/CallDelayed.h"

#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A clean-up and its data, collected by DropWhere so the clean-ups can run after the walk.
struct PendingCleanup
{
    DelayedCallManager::CleanupCallback cleanup;
    void* userData;
};
typedef std::vector<PendingCleanup, STLAllocator<PendingCleanup, kMemDefaultTemp>> PendingCleanups;

// Both clock readers give 0 when the time manager is not loaded.
double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NextCall(m_Calls.end())
    , m_RunCounter(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::CallDelayed(Callback callback, PPtr<Object> object, float delaySeconds, void* userData,
                                     float repeatRate, CleanupCallback cleanup, int mode)
{
    // Due at once, and ahead of the calls due now.
    const bool dueAtOnce = delaySeconds == 0.0F;
    // With now at 5.0, a delay of 0 gives a due time of 4.0, which sorts before a call added
    // earlier for 5.0.
    if (dueAtOnce)
        delaySeconds = -1.0F;
    // Summed in double and narrowed to float, the queue's key type.
    const float due = static_cast<float>(static_cast<double>(delaySeconds) + CurrentTime());
    DelayedCall call;
    // With kWaitForNextFrame the call can't run before the next frame; -1 lets it run in any
    // frame, this one included.
    call.earliestFrame = (mode & kWaitForNextFrame) != 0 ? CurrentFrame() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0F;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object.GetInstanceID();
    call.mode = mode;
    // A run in progress skips the calls it added.
    call.registrationRun = m_RunCounter;
    call.dueAtOnce = dueAtOnce;
    // After every call with the same due time.
    m_Calls.insert(std::make_pair(due, call));
}

void DelayedCallManager::RunDueCalls(int mode)
{
    const float now = static_cast<float>(CurrentTime());
    const int frame = CurrentFrame();
    // Incremented first, so calls added during this run carry its value: a call added in run 7 is
    // skipped by run 7 and can run in run 8 at the earliest.
    const UInt32 run = ++m_RunCounter;

    CallQueue::iterator node = m_Calls.begin();
    // The queue is sorted by due time, so the walk stops at the first call due after now.
    while (node != m_Calls.end() && node->first <= now)
    {
        // Erasing the cursor's node moves the cursor on, so callbacks may cancel any call.
        m_NextCall = std::next(node);
        const DelayedCall& queued = node->second;
        // Skipped calls stay queued for a later run.
        if ((queued.mode & mode) == 0 || queued.registrationRun == run || frame < queued.earliestFrame)
        {
            node = m_NextCall;
            continue;
        }

        Object* object = InstanceIDToObjectNoLock(queued.object);
        // A destroyed object drops the call: its clean-up runs and its callback does not.
        if (object == nullptr)
            Drop(node);
        else if (!queued.repeat)
        {
            // Copied because Erase frees the node the reference points into. A one-shot call is
            // not re-queued, so its clean-up runs once, after the callback.
            const DelayedCall call = queued;
            Erase(node);
            call.callback(object, call.userData);
            if (call.cleanup != nullptr && call.userData != nullptr)
                call.cleanup(call.userData);
        }
        else
        {
            // Re-queued before the callback runs, so the callback can cancel it. This run meets the copy
            // again only when it lands after the cursor.
            DelayedCall call = queued;
            if ((call.mode & kWaitForNextFrame) != 0)
                call.earliestFrame = frame + 1;
            // A call due at once repeats from the time it ran, not from its place ahead of the queue.
            const float due = (call.dueAtOnce ? now : node->first) + call.repeatRate;
            call.dueAtOnce = false;
            // No clean-up here: a repeating call keeps its user data until it is dropped.
            m_Calls.insert(std::make_pair(due, call));
            Erase(node);
            call.callback(object, call.userData);
        }
        node = m_NextCall;
    }
    // Outside a run the cursor is end(), which Erase never matches against a real node.
    m_NextCall = m_Calls.end();
}

void DelayedCallManager::Erase(CallQueue::iterator node)
{
    // Moving the cursor on before erasing keeps it on a live node.
    if (node == m_NextCall)
        ++m_NextCall;
    m_Calls.erase(node);
}

void DelayedCallManager::Drop(CallQueue::iterator node)
{
    // Copied because Erase frees the node.
    const DelayedCall call = node->second;
    Erase(node);
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}

// Erases first and runs the clean-ups after, so a clean-up that adds or cancels calls cannot
// disturb the walk.
template <class Predicate> void DelayedCallManager::DropWhere(Predicate predicate)
{
    PendingCleanups cleanups;
    for (CallQueue::iterator node = m_Calls.begin(); node != m_Calls.end();)
    {
        // The post-increment moves the walk on before Erase invalidates the current node.
        CallQueue::iterator current = node++;
        const DelayedCall& call = current->second;
        if (!predicate(call))
            continue;
        if (call.cleanup != nullptr && call.userData != nullptr)
            cleanups.push_back(PendingCleanup{call.cleanup, call.userData});
        Erase(current);
    }
    for (const PendingCleanup& pending : cleanups)
        pending.cleanup(pending.userData);
}

void DelayedCallManager::CancelCalls(PPtr<Object> object, Callback callbackA, Callback callbackB)
{
    const SInt32 instanceID = object.GetInstanceID();
    // Passing the same callback twice cancels only that callback's calls.
    DropWhere([&](const DelayedCall& call)
              { return call.object == instanceID && (call.callback == callbackA || call.callback == callbackB); });
}

void DelayedCallManager::CancelCallsMatching(PPtr<Object> object, Callback callback, MatchTest test, void* matchData)
{
    const SInt32 instanceID = object.GetInstanceID();
    DropWhere(
        [&](const DelayedCall& call)
        {
            // Without a test, every call of the object with this callback matches.
            return call.object == instanceID && call.callback == callback &&
                   (test == nullptr || test(call.userData, matchData));
        });
}

void DelayedCallManager::CancelAllCallsOf(PPtr<Object> object)
{
    const SInt32 instanceID = object.GetInstanceID();
    DropWhere([&](const DelayedCall& call) { return call.object == instanceID; });
}

void DelayedCallManager::ClearAll()
{
    DropWhere([](const DelayedCall&) { return true; });
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    // The cast relies on this context index holding the DelayedCallManager.
    return static_cast<DelayedCallManager*>(ManagerAtIndex(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& DelayedCallManagerInstance()
{
    // Valid only once the manager is loaded, since the pointer is dereferenced without a check.
    return *GetDelayedCallManagerPtr();
}

void CallDelayed(DelayedCallManager::Callback callback, PPtr<Object> object, float delaySeconds, void* userData,
                 float repeatRate, DelayedCallManager::CleanupCallback cleanup, int mode)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("A delayed call was dropped: the delayed-call manager is not loaded.");
        // The user data is released here, because no queued call will ever own it.
        if (cleanup != nullptr && userData != nullptr)
            cleanup(userData);
        return;
    }
    manager->CallDelayed(callback, object, delaySeconds, userData, repeatRate, cleanup, mode);
}

IMPLEMENT_OBJECT_CLASS(DelayedCallManager)
