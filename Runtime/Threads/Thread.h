#pragma once

#include <atomic>
#include <cstddef>
#include <pthread.h>

// The engine's thread. Every thread started through Run has its own temporary stack allocator.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);
    typedef pthread_t ThreadID;

    enum
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4,
    };

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Run(EntryFunction entry, void* userData, size_t stackSize = 0);
    void WaitForExit(bool signalQuit = false);
    // Best effort: under Linux's normal time-sharing policy the minimum, maximum and initial priorities
    // are all 0, so every priority maps to the same scheduling value there.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetName(const char* name);
    const char* GetName() const { return m_Name; }

    pthread_t GetHandle() const { return m_Thread; }
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }

    static void Sleep(double seconds);
    // What Sleep asks nanosleep for: whole seconds rounded down, the fraction cut to whole microseconds.
    struct SleepTime
    {
        long seconds;
        long nanoseconds;
    };
    static SleepTime SecondsToSleepTime(double seconds);
    static ThreadID GetCurrentThreadID();
    static bool IsCurrentThread(ThreadID id);
    static ThreadID GetMainThreadID() { return s_MainThreadID; }
    static void SetMainThreadID(ThreadID id) { s_MainThreadID = id; }
    static bool CurrentThreadIsMainThread() { return IsCurrentThread(s_MainThreadID); }

    // The temporary stack allocator each thread started through Run is given.
    static constexpr size_t kThreadTempAllocatorSize = 0x20000;

private:
    static void* ThreadEntry(void* thread);
    void ApplyPriority(int priority);

    pthread_t m_Thread;
    bool m_HasThread;
    int m_InitialPriority;
    void* m_UserData;
    EntryFunction m_EntryFunction;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int m_Priority;
    char m_Name[32];

    static ThreadID s_MainThreadID;
};
