// A reference-counted operation that scripts hold and wait for: level loads, unused-asset unloads and
// user-authorization requests derive from it.
#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Types.h"

class AsyncOperation
{
public:
    // The waiting coroutine's behaviour by instance ID: the callback resumes it only while the behaviour exists.
    typedef void CoroutineCallback(SInt32 behaviourInstanceID, void* userData);
    typedef void CoroutineCleanup(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain()
    {
        Mutex::AutoLock lock(m_Mutex);
        ++m_Counter;
    }
    // Deletes the operation when the last reference goes.
    void Release()
    {
        bool last;
        {
            Mutex::AutoLock lock(m_Mutex);
            last = --m_Counter == 0;
        }
        if (last)
            delete this;
    }
    int GetReferenceCount()
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Counter;
    }

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    // The asset bundle a bundle creation made (its instance ID); 0 for every other operation.
    virtual SInt32 GetAssetBundleInstanceID() { return 0; }
    virtual void SetPriority(int) {}

    // The coroutine waiting for this operation: resumed once the operation is done.
    void SetCoroutineCallback(CoroutineCallback* callback, SInt32 behaviourInstanceID, void* userData,
                              CoroutineCleanup* cleanup)
    {
        m_CoroutineCallback = callback;
        m_CoroutineBehaviour = behaviourInstanceID;
        m_CoroutineUserData = userData;
        m_CoroutineCleanup = cleanup;
    }
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Hands the waiting coroutine to its callback (main thread), then releases the coroutine's record in every
    // case. Nothing of the operation is touched once the callback starts: the resumed
    // coroutine may release it.
    void InvokeCoroutine()
    {
        CoroutineCallback* callback = m_CoroutineCallback;
        if (callback == nullptr)
            return;
        CoroutineCleanup* cleanup = m_CoroutineCleanup;
        void* userData = m_CoroutineUserData;
        const SInt32 behaviour = m_CoroutineBehaviour;
        m_CoroutineCallback = nullptr;
        m_CoroutineCleanup = nullptr;
        m_CoroutineUserData = nullptr;
        m_CoroutineBehaviour = 0;
        callback(behaviour, userData);
        if (cleanup != nullptr)
            cleanup(userData);
    }
    // Releases the waiting coroutine's record without resuming it (the operation was dropped).
    void CleanupCoroutine()
    {
        if (m_CoroutineCallback != nullptr)
            CleanupCoroutine(m_CoroutineUserData);
    }

protected:
    virtual ~AsyncOperation()
    {
        if (m_CoroutineCleanup != nullptr)
            m_CoroutineCleanup(m_CoroutineUserData);
    }

private:
    void CleanupCoroutine(void* userData)
    {
        CoroutineCleanup* cleanup = m_CoroutineCleanup;
        m_CoroutineCallback = nullptr;
        m_CoroutineCleanup = nullptr;
        m_CoroutineUserData = nullptr;
        m_CoroutineBehaviour = 0;
        if (cleanup != nullptr)
            cleanup(userData);
    }

    int m_Counter = 1;
    Mutex m_Mutex;
    CoroutineCallback* m_CoroutineCallback = nullptr;
    CoroutineCleanup* m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    SInt32 m_CoroutineBehaviour = 0;
};
