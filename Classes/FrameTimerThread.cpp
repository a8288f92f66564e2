/*
 * A clock thread asks the main thread for a repaint and blocks until it answers. When paced, it
 * then sleeps out the rest of the frame. Stop keeps answering requests until the thread exits.
 */
#include "Classes/FrameTimerThread.h"

#include <chrono>

namespace
{
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

double TimerThreadSleepTime(int fps, double elapsed)
{
    // A frame rate of zero or less falls back to 30. For example, fps 60 with 10 ms elapsed leaves
    // about 6.7 ms, while an overrun of 0 to 1 ms gives no sleep.
    double remaining = 1.0 / (fps > 0 ? fps : 30) - elapsed;
    if (remaining < -0.001)
        remaining = 0.001;
    return remaining > 0 ? remaining : 0;
}

void FrameTimerThread::Start(int fps, bool paced)
{
    m_Stop = false;
    m_FrameRate = fps;
    m_Paced = paced;
    m_Thread.SetName("VezudFrameClock");
    m_Thread.Run(&ThreadMain, this);
}

void FrameTimerThread::Stop()
{
    if (!m_Thread.IsRunning())
        return;
    m_Stop = true;
    while (m_Thread.IsRunning())
    {
        // This answers a request the thread may be blocked on, so the thread gets back to its stop
        // check.
        if (m_RepaintRequested.TryWaitForSignal())
            m_RepaintDone.Signal();
        Thread::Sleep(0.0002);
    }
    m_Thread.WaitForExit();
}

void* FrameTimerThread::ThreadMain(void* userData)
{
    FrameTimerThread& timer = *static_cast<FrameTimerThread*>(userData);
    while (!timer.m_Stop.load())
    {
        const int fps = timer.m_FrameRate.load();
        const double start = Now();
        timer.m_RepaintRequested.Signal();
        timer.m_RepaintDone.WaitForSignal();
        if (!timer.m_Paced)
            continue;
        const double sleep = TimerThreadSleepTime(fps, Now() - start);
        if (sleep > 0)
            Thread::Sleep(sleep);
    }
    return nullptr;
}
