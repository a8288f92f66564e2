/*
 * Wraps a pthread. Run stores the entry and its user data, marks the thread running and starts
 * ThreadEntry, which gives the thread a temporary allocator around the entry call and clears the
 * running flag when the entry returns. WaitForExit joins the thread and resets the state; the
 * destructor only reports a thread that was never joined. Priorities are engine levels mapped onto
 * the range of the thread's scheduling policy, measured from the value the thread had when it
 * started.
 */
#include "Runtime/Threads/Thread.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Set during static initialisation, so it is the thread that ran the static initialisers unless
// SetMainThreadID replaces it.
Thread::ThreadID Thread::s_MainThreadID = pthread_self();

Thread::Thread()
    : m_Thread()
    , m_HasThread(false)
    , m_InitialPriority(0)
    , m_UserData(nullptr)
    , m_EntryFunction(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
{
    m_Name[0] = '\0';
}

Thread::~Thread()
{
    if (IsRunning() || m_HasThread)
        ErrorString("***Thread was not cleaned up!***");
}

void Thread::SetName(const char* name)
{
    // strncpy leaves no terminator when the name fills the buffer, so the next line adds one;
    // names longer than 31 characters are cut.
    std::strncpy(m_Name, name != nullptr ? name : "", sizeof(m_Name) - 1);
    m_Name[sizeof(m_Name) - 1] = '\0';
}

void* Thread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().CreateThreadTempAllocator(kThreadTempAllocatorSize);
    void* result = thread->m_EntryFunction(thread->m_UserData);
    // The flag drops as soon as the entry returns, while the allocator is still being torn down;
    // WaitForExit joins the thread, so it still waits for that.
    thread->m_Running.store(false, std::memory_order_release);
    GetMemoryManager().DestroyThreadTempAllocator();
    return result;
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize)
{
    m_UserData = userData;
    m_EntryFunction = entry;
    // Both flags are set before pthread_create, so IsRunning is already true when Run returns and
    // the new thread sees no stale quit request.
    m_QuitRequested.store(false, std::memory_order_release);
    m_Running.store(true, std::memory_order_release);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    int error = pthread_create(&m_Thread, &attributes, &ThreadEntry, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        ErrorString(Format("Failed to create thread (errno:%d)", error));
        m_Running.store(false, std::memory_order_release);
        return;
    }
    // Set only on success, so WaitForExit never joins a handle that was not created.
    m_HasThread = true;

    int policy = 0;
    sched_param parameter = {};
    // The starting value is the base that the normal and below-normal levels map to.
    if (pthread_getschedparam(m_Thread, &policy, &parameter) == 0)
        m_InitialPriority = parameter.sched_priority;

    // A level stored by SetPriority before the start is applied now that a handle exists.
    if (m_Priority != kNormalPriority)
    {
        int requested = m_Priority;
        m_Priority = kNormalPriority;
        ApplyPriority(requested);
    }
}

void Thread::SetPriority(int priority)
{
    if (!IsRunning())
    {
        // Stored now, applied when the thread starts.
        m_Priority = priority;
        return;
    }
    // Asking again for the current level makes no system calls.
    if (priority == m_Priority)
        return;
    ApplyPriority(priority);
}

void Thread::ApplyPriority(int priority)
{
    int policy = 0;
    sched_param parameter = {};
    if (pthread_getschedparam(m_Thread, &policy, &parameter) != 0)
    {
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        // The level is recorded even though it could not be applied.
        m_Priority = priority;
        return;
    }
    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    switch (priority)
    {
    case kLowPriority:
        parameter.sched_priority = minimum;
        break;
    case kBelowNormalPriority:
        // Halfway between the minimum and the starting value: with a minimum of 1 and a start of
        // 50 this gives 1 + 49 / 2 = 25.
        parameter.sched_priority = minimum + (m_InitialPriority - minimum) / 2;
        break;
    case kNormalPriority:
        parameter.sched_priority = m_InitialPriority;
        break;
    case kHighPriority:
        parameter.sched_priority = maximum;
        break;
    // Values outside the known levels, such as 3, get the policy's minimum.
    default:
        parameter.sched_priority = minimum;
        break;
    }
    if (pthread_setschedparam(m_Thread, policy, &parameter) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
    m_Priority = priority;
}

// signalQuit only raises the flag; the join then blocks until the entry polls IsQuitSignaled and
// returns.
void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true, std::memory_order_release);
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            ErrorString(Format("Error joining threads: %d", error));
        if (IsRunning())
            ErrorString("Thread shouldn't be running anymore");
    }
    m_HasThread = false;
    m_Running.store(false, std::memory_order_release);
}

Thread::SleepTime Thread::SecondsToSleepTime(double seconds)
{
    double whole = std::floor(seconds);
    SleepTime time;
    time.seconds = static_cast<long>(whole);
    // The fraction is cut to whole microseconds before it is scaled: 1.0000004 gives 0.4 µs, cut
    // to 0 ns. For -0.5 the floor is -1, so the fraction is 0.5 and gives 500000000.
    time.nanoseconds = static_cast<long>((seconds - whole) * 1000000.0) * 1000;
    return time;
}

void Thread::Sleep(double seconds)
{
    SleepTime time = SecondsToSleepTime(seconds);
    // Negative durations return at once, because their whole seconds are below 0.
    if (time.seconds < 0)
        return;
    timespec request;
    request.tv_sec = static_cast<time_t>(time.seconds);
    request.tv_nsec = time.nanoseconds;
    nanosleep(&request, nullptr);
}

Thread::ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::IsCurrentThread(ThreadID id)
{
    return pthread_equal(pthread_self(), id) != 0;
}
