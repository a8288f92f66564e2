#pragma once

#include "Runtime/GameCode/CallDelayed.h"

// Something a script can wait for: reference counted, asked once a frame whether it is done.
class DelayedOperation
{
public:
    virtual ~DelayedOperation() = default;
    virtual int Retain() = 0;
    virtual int Release() = 0;
    virtual bool IsDone() = 0;
};

// Calls the callback with the behaviour and the user data once, on the first run of the delayed calls after
// Update or LateUpdate (never in the frame it was asked in) that finds the operation done. The operation is
// retained meanwhile; the clean-up runs with the user data when the wait ends: after the callback, or when the
// wait is cancelled or the behaviour is gone.
void CallDelayedUntilDone(DelayedOperation* operation, DelayedCallManager::Callback callback, PPtr<Object> behaviour,
                          void* userData, DelayedCallManager::CleanupCallback cleanup);
// Cancels the behaviour's waits whose user data the test accepts (every wait without a test).
void CancelCallsDelayedUntilDone(PPtr<Object> behaviour, DelayedCallManager::MatchTest test, void* matchData);
