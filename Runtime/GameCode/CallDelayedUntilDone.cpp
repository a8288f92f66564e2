/*
 * Waits for a DelayedOperation by wrapping it in a heap record that rides the delayed-call queue
 * as user data, with rate -1 in the dynamic, next-frame modes, so it is polled once per frame.
 * Each poll checks IsDone; when done it calls the user callback, then cancels its own queue entry,
 * whose clean-up frees the record: it releases the operation, runs the user clean-up and deletes
 * the record. A cancel from inside the callback only marks the record, and the poll frees it after
 * the callback returns, so the user clean-up runs once. Cancelling by user data goes through
 * UserDataMatches, which applies the caller's test to the inner user data.
 */
#include "Runtime/GameCode/CallDelayedUntilDone.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
struct DelayedOperationCall
{
    DelayedOperation* operation;
    DelayedCallManager::Callback callback;
    void* userData;
    DelayedCallManager::CleanupCallback cleanup;
    // The callback is running: a cancel from inside it leaves the record to the run.
    bool calling = false;
    bool cancelledWhileCalling = false;
};

constexpr int kUntilDoneModes = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

void FreeDelayedOperationCall(DelayedOperationCall* call)
{
    // Balances the Retain in CallDelayedUntilDone.
    call->operation->Release();
    if (call->cleanup != nullptr)
        call->cleanup(call->userData);
    VezudDelete(call, kMemUtility);
}

void CleanupDelayedOperationCall(void* userData)
{
    DelayedOperationCall* call = static_cast<DelayedOperationCall*>(userData);
    if (call->calling)
    {
        call->cancelledWhileCalling = true;
        return;
    }
    FreeDelayedOperationCall(call);
}

bool IsThisCall(void* userData, void* call)
{
    return userData == call;
}

void RunDelayedOperationCall(Object* behaviour, void* userData)
{
    DelayedOperationCall* call = static_cast<DelayedOperationCall*>(userData);
    if (!call->operation->IsDone())
        return;
    call->calling = true;
    call->callback(behaviour, call->userData);
    call->calling = false;
    if (call->cancelledWhileCalling)
    {
        FreeDelayedOperationCall(call);
        return;
    }
    // IsThisCall compares record pointers, so only this wait is cancelled, not other waits of the
    // behaviour; calling is false again, so the cancel's clean-up frees the record.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallsMatching(PPtr<Object>(behaviour), &RunDelayedOperationCall, &IsThisCall, call);
}

struct UserDataTest
{
    DelayedCallManager::MatchTest test;
    void* matchData;
};

bool UserDataMatches(void* userData, void* matchData)
{
    const UserDataTest& match = *static_cast<UserDataTest*>(matchData);
    // A null test accepts every wait of the behaviour.
    return match.test == nullptr || match.test(static_cast<DelayedOperationCall*>(userData)->userData, match.matchData);
}
} // namespace

void CallDelayedUntilDone(DelayedOperation* operation, DelayedCallManager::Callback callback, PPtr<Object> behaviour,
                          void* userData, DelayedCallManager::CleanupCallback cleanup)
{
    DelayedOperationCall* call = VEZUD_NEW(DelayedOperationCall, kMemUtility)();
    call->operation = operation;
    call->callback = callback;
    call->userData = userData;
    call->cleanup = cleanup;
    operation->Retain();
    // Repeats every run until the callback cancels it.
    CallDelayed(&RunDelayedOperationCall, behaviour, 0.0F, call, -1.0F, &CleanupDelayedOperationCall, kUntilDoneModes);
}

void CancelCallsDelayedUntilDone(PPtr<Object> behaviour, DelayedCallManager::MatchTest test, void* matchData)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    UserDataTest match = {test, matchData};
    manager->CancelCallsMatching(behaviour, &RunDelayedOperationCall, &UserDataMatches, &match);
}
