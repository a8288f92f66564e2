/*
 * Native records that drive managed coroutine enumerators. ProcessCoroutineCurrent calls MoveNext,
 * reads Current and picks how to continue from the yielded object's class: a delayed call, another
 * coroutine, a download or an asynchronous operation. Every pending way of continuing holds one
 * count in m_RefCount, and its callback or clean-up gives it back. When the count reaches zero,
 * ReleaseCoroutineReference unlinks waiters, the list node, the operation and the enumerator
 * handle, and frees the record unless a managed Coroutine object still points at it. That managed
 * side lets go through ReleaseCoroutine, or through the queue that ReleaseFinalizedCoroutines
 * drains on the main thread.
 */
#include "Runtime/Mono/Coroutine.h"

#include <type_traits>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/CallDelayedUntilDone.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Threads/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Delayed-call modes of the yield instructions.
constexpr int kNextFrameModes = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

// Records allocated and not yet freed; it rises in NewCoroutineRecord and falls in FreeCoroutine.
int s_LiveCoroutines = 0;

typedef std::vector<Coroutine*, STLAllocator<Coroutine*, kMemMono>> CoroutineList;

// Records whose managed object the collector finalized, waiting for the main thread.
struct FinalizedCoroutines
{
    // Guards the list: QueueCoroutineRelease pushes under it and ReleaseFinalizedCoroutines swaps
    // it out under it.
    Mutex mutex;
    CoroutineList records;
};

FinalizedCoroutines& GetFinalizedCoroutines()
{
    static FinalizedCoroutines s_Finalized;
    return s_Finalized;
}

void FreeCoroutine(Coroutine* coroutine)
{
    --s_LiveCoroutines;
    VezudDelete(coroutine, kMemMono);
}

SInt32 LogIDOf(const Coroutine* coroutine)
{
    // 0 when the coroutine is detached from its behaviour, so the message is logged without an
    // object.
    return coroutine->m_Behaviour != nullptr ? coroutine->m_Behaviour->GetInstanceID() : 0;
}

// Calls a parameterless instance method of the enumerator, through its compiled thunk when there is one.
template <class Result>
Result CallEnumerator(MonoObject* enumerator, MonoMethod* method, void* entryPoint, MonoException** exception)
{
    *exception = nullptr;
    // With a thunk, the method is called directly and reports an exception through the
    // out-parameter.
    if (entryPoint != nullptr)
        return reinterpret_cast<Result (*)(MonoObject*, MonoException**)>(entryPoint)(enumerator, exception);
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(method, enumerator, nullptr, &thrown);
    *exception = reinterpret_cast<MonoException*>(thrown);
    // A thrown exception or a null result yields the default value, for example false from
    // MoveNext, which ends the coroutine.
    if (thrown != nullptr || result == nullptr)
        return Result{};
    if constexpr (std::is_same_v<Result, MonoObject*>)
        return result;
    else
        return *static_cast<Result*>(mono_object_unbox(result));
}

// Takes a reference for the delayed call, which its clean-up gives back.
void ScheduleContinuation(Coroutine* coroutine, float delay, int mode)
{
    // Matched by CleanupCoroutine, which the delayed call manager passes the same record.
    ++coroutine->m_RefCount;
    // The call is tied to the behaviour; ContinueCoroutine later checks that the record still
    // names that behaviour.
    CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_Behaviour), delay, coroutine, 0.0F,
                &Coroutine::CleanupCoroutine, mode);
}

float WaitForSecondsValue(MonoObject* instruction, MonoClass* klass)
{
    static MonoClassField* s_Seconds = nullptr;
    static MonoClass* s_Class = nullptr;
    // The field handle is cached per class and looked up again only when a different class is
    // passed.
    if (s_Class != klass)
    {
        s_Seconds = mono_class_get_field_from_name(klass, "m_Seconds");
        s_Class = klass;
    }
    float seconds = 0.0F;
    // A class without m_Seconds gives a delay of 0.
    if (s_Seconds != nullptr)
        mono_field_get_value(instruction, s_Seconds, &seconds);
    return seconds;
}

// Drops the operation a resumed or stopped coroutine waited for; its callback is gone or removed here.
void ForgetAsyncOperation(Coroutine* coroutine, bool removeCallback)
{
    AsyncOperation* operation = coroutine->m_AsyncOperation;
    if (operation == nullptr)
        return;
    coroutine->m_AsyncOperation = nullptr;
    // True when the operation could still call back; ContinueCoroutine passes false because its
    // callback has already fired.
    if (removeCallback)
        operation->SetCoroutineCallback(nullptr, 0, nullptr, nullptr);
    operation->Release();
}

void WaitForCoroutine(Coroutine* coroutine, MonoObject* yielded)
{
    // CreateManagedCoroutine stored the native record in the managed object's first field; null
    // means the engine did not make the object.
    Coroutine* other = static_cast<Coroutine*>(GetFirstFieldPointer(yielded));
    if (other == nullptr)
    {
        // Not made by the engine: there is nothing to wait for.
        ScheduleContinuation(coroutine, 0.0F, kNextFrameModes);
        return;
    }
    // The awaited coroutine has already finished, so the waiter takes its next step now instead of
    // waiting for a frame.
    if (other->m_DoneRunning != 0)
    {
        Coroutine::ProcessCoroutineCurrent(coroutine);
        return;
    }
    // Only one waiter is allowed; the second one gets no continuation and stays where it is.
    if (other->m_ContinueWhenFinished != nullptr)
    {
        VEZUD_LOG_AT("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
                     "for another coroutine!",
                     LogMode::kLog, LogIDOf(coroutine));
        return;
    }
    other->m_ContinueWhenFinished = coroutine;
    coroutine->m_WaitingFor = other;
    // This count belongs to the waiting link and is given back when the awaited coroutine finishes
    // or is released.
    ++coroutine->m_RefCount;
}

void WaitForAsyncOperation(Coroutine* coroutine, AsyncOperation* operation)
{
    // A finished operation would never call back, so the coroutine just goes on next frame.
    if (operation->IsDone())
    {
        ScheduleContinuation(coroutine, 0.0F, kNextFrameModes);
        return;
    }
    // The callback slot is taken; rather than wait, the coroutine goes on next frame.
    if (operation->HasCoroutineCallback())
    {
        VEZUD_LOG_AT("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                     "operation can only be yielded once.",
                     LogMode::kError, LogIDOf(coroutine));
        ScheduleContinuation(coroutine, 0.0F, kNextFrameModes);
        return;
    }
    // Drops any operation left from an earlier wait before this one is recorded.
    ForgetAsyncOperation(coroutine, false);
    ++coroutine->m_RefCount;
    operation->SetCoroutineCallback(&Coroutine::ContinueCoroutineOfBehaviour,
                                    coroutine->m_Behaviour != nullptr ? coroutine->m_Behaviour->GetInstanceID() : 0,
                                    coroutine, &Coroutine::CleanupCoroutine);
    coroutine->m_AsyncOperation = operation;
    // Keeps the operation alive while the coroutine waits; ForgetAsyncOperation releases it.
    operation->Retain();
}

// A download: the coroutine goes on once it is done. One whose native side is gone ends the coroutine.
void WaitForDownload(Coroutine* coroutine, MonoObject* yielded)
{
    DelayedOperation* download = static_cast<DelayedOperation*>(GetFirstFieldPointer(yielded));
    // No native download: nothing is scheduled and the coroutine stops here.
    if (download == nullptr)
        return;
    // The count the until-done call holds, given back by CleanupCoroutine.
    ++coroutine->m_RefCount;
    CallDelayedUntilDone(download, &Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_Behaviour), coroutine,
                         &Coroutine::CleanupCoroutine);
}

} // namespace

Coroutine* NewCoroutineRecord()
{
    ++s_LiveCoroutines;
    return VEZUD_NEW(Coroutine, kMemMono)();
}

int GetLiveCoroutineCount()
{
    return s_LiveCoroutines;
}

void Coroutine::ProcessCoroutineCurrent(Coroutine* coroutine)
{
    // The step holds its own count, so the record survives if MoveNext stops the coroutine.
    ++coroutine->m_RefCount;
    MonoException* exception = nullptr;
    const bool more = CallEnumerator<MonoBoolean>(coroutine->m_CoroutineEnumerator, coroutine->m_MoveNext,
                                                  coroutine->m_MoveNextEntryPoint, &exception) != 0;
    // Read before the release: a count of 1 means every other holder let go during MoveNext, and
    // the release below tore the record down and may have freed it.
    const int count = coroutine->m_RefCount;
    ReleaseCoroutineReference(coroutine);
    // The step held the last reference: the record is gone.
    if (count == 1)
        return;
    // An exception ends the coroutine; no continuation is scheduled.
    if (exception != nullptr)
    {
        LogScriptException(exception, LogIDOf(coroutine));
        return;
    }
    if (!more)
    {
        // On finishing, the waiter resumes in this same call, and the count its waiting link held
        // is given back.
        if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
        {
            waiter->m_WaitingFor = nullptr;
            coroutine->m_ContinueWhenFinished = nullptr;
            // A waiter detached from its behaviour is not stepped, only released.
            if (waiter->m_Behaviour != nullptr)
                ProcessCoroutineCurrent(waiter);
            ReleaseCoroutineReference(waiter);
        }
        return;
    }
    // The coroutine was stopped during MoveNext, so Current is not read.
    if (coroutine->m_Behaviour == nullptr)
        return;

    MonoObject* yielded = CallEnumerator<MonoObject*>(coroutine->m_CoroutineEnumerator, coroutine->m_Current,
                                                      coroutine->m_CurrentEntryPoint, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception, LogIDOf(coroutine));
        return;
    }
    // yield null goes on next frame.
    if (yielded == nullptr)
    {
        ScheduleContinuation(coroutine, 0.0F, kNextFrameModes);
        return;
    }
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();
    MonoClass* klass = mono_object_get_class(yielded);
    auto is = [klass](MonoClass* candidate)
    { return candidate != nullptr && mono_class_is_subclass_of(klass, candidate, true); };
    // The first matching class wins. Anything else goes on next frame, including an AsyncOperation
    // object without a native pointer.
    if (is(common.waitForSeconds))
        ScheduleContinuation(coroutine, WaitForSecondsValue(yielded, common.waitForSeconds), kNextFrameModes);
    else if (is(common.waitForFixedUpdate))
        ScheduleContinuation(coroutine, 0.0F, DelayedCallManager::kRunFixedFrameRate);
    else if (is(common.waitForEndOfFrame))
        ScheduleContinuation(coroutine, 0.0F, DelayedCallManager::kEndOfFrame);
    else if (is(common.coroutine))
        WaitForCoroutine(coroutine, yielded);
    else if (is(common.www))
        WaitForDownload(coroutine, yielded);
    else if (is(common.asyncOperation) && GetFirstFieldPointer(yielded) != nullptr)
        WaitForAsyncOperation(coroutine, static_cast<AsyncOperation*>(GetFirstFieldPointer(yielded)));
    else
        ScheduleContinuation(coroutine, 0.0F, kNextFrameModes);
}

void Coroutine::ContinueCoroutineOfBehaviour(SInt32 behaviourInstanceID, void* userData)
{
    // A destroyed behaviour does not resolve, so its coroutine is not resumed.
    if (Object* behaviour = PPtr<Object>(behaviourInstanceID))
        ContinueCoroutine(behaviour, userData);
}

void Coroutine::ContinueCoroutine(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // An operation resumes its coroutine once; its callback is already cleared.
    ForgetAsyncOperation(coroutine, false);
    // A stopped coroutine has a null behaviour, so a call still pending for it ends here with the
    // logged error.
    if (behaviour != nullptr && coroutine->m_Behaviour == behaviour)
        ProcessCoroutineCurrent(coroutine);
    else
        ErrorString("Coroutine continue failure");
}

void Coroutine::CleanupCoroutine(void* userData)
{
    ReleaseCoroutineReference(static_cast<Coroutine*>(userData));
}

void ReleaseCoroutineReference(Coroutine* coroutine)
{
    // Only the release that brings the count to zero tears the record down.
    if (--coroutine->m_RefCount > 0)
        return;
    // Marks the record as finished, which WaitForCoroutine checks through a managed handle that
    // may outlive the run.
    coroutine->m_DoneRunning = 1;
    // Links are cleared before the waiter is released, so its own release cannot reach back here.
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        ReleaseCoroutineReference(waiter);
    }
    // Unlinks from the coroutine it waited for, so that one will not resume this record later.
    if (Coroutine* waited = coroutine->m_WaitingFor)
    {
        waited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_Node.RemoveFromList();
    ForgetAsyncOperation(coroutine, true);
    // Freeing the handle lets the collector reclaim the enumerator.
    if (coroutine->m_CoroutineEnumeratorGCHandle != 0)
        mono_gchandle_free(coroutine->m_CoroutineEnumeratorGCHandle);
    coroutine->m_CoroutineEnumeratorGCHandle = 0;
    coroutine->m_CoroutineEnumerator = nullptr;
    // A managed Coroutine still points here; ReleaseCoroutine frees the record later.
    if (!coroutine->m_IsReferencedByMono)
        FreeCoroutine(coroutine);
}

void ReleaseCoroutine(Coroutine* coroutine)
{
    // Native counts remain, so only the managed claim is dropped; the last native release then
    // frees the record.
    if (coroutine->m_RefCount > 0)
    {
        // Still running: the last native release frees it.
        coroutine->m_IsReferencedByMono = false;
        return;
    }
    // At this point the record is expected to be off every list; if it is not, the error is logged
    // and it is unlinked before being freed.
    if (coroutine->m_Node.IsInList())
    {
        ErrorString("coroutine->m_Node.is_attached()");
        coroutine->m_Node.RemoveFromList();
    }
    FreeCoroutine(coroutine);
}

void QueueCoroutineRelease(Coroutine* coroutine)
{
    FinalizedCoroutines& finalized = GetFinalizedCoroutines();
    Mutex::AutoLock lock(finalized.mutex);
    finalized.records.push_back(coroutine);
}

void ReleaseFinalizedCoroutines()
{
    FinalizedCoroutines& finalized = GetFinalizedCoroutines();
    CoroutineList records;
    {
        Mutex::AutoLock lock(finalized.mutex);
        // Swapped out under the lock and released after it, so the releases run without holding
        // the mutex.
        records.swap(finalized.records);
    }
    for (Coroutine* coroutine : records)
        ReleaseCoroutine(coroutine);
}

MonoObject* CreateManagedCoroutine(Coroutine* coroutine)
{
    ScriptingManager* manager = GetScriptingManager();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().coroutine : nullptr;
    // Null for a missing record, manager or managed class; the record is then left unmarked.
    if (coroutine == nullptr || klass == nullptr)
        return nullptr;
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object == nullptr)
        return nullptr;
    // From here on the last native release keeps the record for this managed object.
    coroutine->m_IsReferencedByMono = true;
    SetFirstFieldPointer(object, coroutine);
    return object;
}

// Stopping clears the behaviour, so a continuation that is still pending fails the behaviour check
// in ContinueCoroutine.
void DetachStoppedCoroutine(Coroutine* coroutine)
{
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* waited = coroutine->m_WaitingFor)
    {
        waited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
        // Gives back the count that the waiting link took in WaitForCoroutine.
        ReleaseCoroutineReference(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr)
    {
        // The callback goes with its reference, so the operation cannot resume a stopped coroutine.
        ForgetAsyncOperation(coroutine, true);
        // Gives back the count WaitForAsyncOperation took for the callback that was just removed.
        ReleaseCoroutineReference(coroutine);
    }
}
