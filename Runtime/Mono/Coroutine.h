#pragma once

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/Types.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

// One running coroutine: the enumerator a script method returned, stepped through the delayed calls of its
// behaviour. References are held by the step being run, each pending delayed call, a coroutine waiting for
// another (on the waiter, for the link) and an operation's completion callback. At zero references the
// coroutine is done; the record stays while a managed Coroutine object still points to it. Main thread only.
struct Coroutine
{
    MonoObject* m_CoroutineEnumerator = nullptr;
    UInt32 m_CoroutineEnumeratorGCHandle = 0;
    MonoMethod* m_CoroutineMethod = nullptr;
    MonoMethod* m_MoveNext = nullptr;
    MonoMethod* m_Current = nullptr;
    void* m_MoveNextEntryPoint = nullptr;
    void* m_CurrentEntryPoint = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    SInt32 m_RefCount = 1;
    bool m_IsReferencedByMono = false;
    UInt8 m_DoneRunning = 0;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
    ListNode<Coroutine> m_Node;

    Coroutine()
        : m_Node(this)
    {
    }

    // One step: MoveNext, then what the yielded object asks for.
    static void ProcessCoroutineCurrent(Coroutine* coroutine);
    // The delayed-call and operation callback: steps the coroutine when it still belongs to the behaviour.
    static void ContinueCoroutine(Object* behaviour, void* userData);
    // The operation callback: continues as above while the behaviour exists.
    static void ContinueCoroutineOfBehaviour(SInt32 behaviourInstanceID, void* userData);
    // The clean-up of every callback that holds a reference.
    static void CleanupCoroutine(void* userData);
};

// A new record with one reference, counted in GetLiveCoroutineCount.
Coroutine* NewCoroutineRecord();
void ReleaseCoroutineReference(Coroutine* coroutine);
// Its behaviour stopped the coroutine and took it off its list: it forgets the behaviour and gives back the
// reference held for the coroutine or operation it waits for.
void DetachStoppedCoroutine(Coroutine* coroutine);
// The managed Coroutine object is gone: frees a finished record, or leaves a running one to its last release.
void ReleaseCoroutine(Coroutine* coroutine);
// Any thread (the collector's finalizer): hands the record to the main thread's next release pass.
void QueueCoroutineRelease(Coroutine* coroutine);
// Main thread, once per frame: releases the records the finalizer queued.
void ReleaseFinalizedCoroutines();
// Null for null; else the managed Coroutine object that refers to the record.
MonoObject* CreateManagedCoroutine(Coroutine* coroutine);
// Records not yet freed.
int GetLiveCoroutineCount();
