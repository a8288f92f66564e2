// The headless frame clock: without a display link a thread asks the main thread for a repaint, waits until it
// is done, then sleeps out the rest of the frame at the current rate. It only asks; the main thread repaints.
#pragma once

#include <atomic>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// The sleep after a repaint that took `elapsed` seconds: 1 / fps - elapsed, where an overrun of more than 1 ms
// still sleeps 1 ms; 0 or less means no sleep.
double TimerThreadSleepTime(int fps, double elapsed);

class FrameTimerThread
{
public:
    FrameTimerThread() = default;
    ~FrameTimerThread() { Stop(); }
    FrameTimerThread(const FrameTimerThread&) = delete;
    FrameTimerThread& operator=(const FrameTimerThread&) = delete;

    // paced false: the next repaint is asked for as soon as one is done (a stepped game clock).
    void Start(int fps, bool paced);
    // Answers a request already made, so the thread sees the stop, and waits for it.
    void Stop();
    bool IsRunning() { return m_Thread.IsRunning(); }
    // Read again for every frame.
    void SetFrameRate(int fps) { m_FrameRate = fps; }

    // Main thread: true when a repaint is asked for; RepaintDone answers it.
    bool TakeRepaintRequest() { return m_RepaintRequested.TryWaitForSignal(); }
    void RepaintDone() { m_RepaintDone.Signal(); }

private:
    static void* ThreadMain(void* timer);

    Thread m_Thread;
    Semaphore m_RepaintRequested;
    Semaphore m_RepaintDone;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_FrameRate{30};
    bool m_Paced = true;
};
