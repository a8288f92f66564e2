/*
 * Records SIGTSTP, SIGCONT, SIGINT and SIGTERM as flags from one handler. Install saves the
 * earlier handlers and clears the flags, Take reads and clears each flag on the caller's thread,
 * and Restore puts the saved handlers back. The flags and saved actions are file-wide, shared by
 * every instance.
 */
#include "Classes/ShellSignals.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t s_StopRequested = 0;
volatile std::sig_atomic_t s_ContinueRequested = 0;
volatile std::sig_atomic_t s_TerminateRequested = 0;
// Indexed in step with kHandledSignals; filled by Install and read back by Restore.
struct sigaction s_PreviousActions[4];
const int kHandledSignals[4] = {SIGTSTP, SIGCONT, SIGINT, SIGTERM};

// SIGINT and SIGTERM both fall to the terminate flag; the handler only writes sig_atomic_t values.
void OnSignal(int signal)
{
    if (signal == SIGTSTP)
        s_StopRequested = 1;
    else if (signal == SIGCONT)
        s_ContinueRequested = 1;
    else
        s_TerminateRequested = 1;
}
} // namespace

void ShellSignals::Install()
{
    if (m_Installed)
        return;
    s_StopRequested = 0;
    s_ContinueRequested = 0;
    s_TerminateRequested = 0;
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction(kHandledSignals[i], &action, &s_PreviousActions[i]);
    m_Installed = true;
}

void ShellSignals::Restore()
{
    if (!m_Installed)
        return;
    for (int i = 0; i < 4; ++i)
        sigaction(kHandledSignals[i], &s_PreviousActions[i], nullptr);
    m_Installed = false;
}

ShellSignalRequests ShellSignals::Take()
{
    ShellSignalRequests requests;
    if (s_StopRequested)
    {
        s_StopRequested = 0;
        requests.stop = true;
    }
    if (s_ContinueRequested)
    {
        s_ContinueRequested = 0;
        requests.resume = true;
    }
    if (s_TerminateRequested)
    {
        s_TerminateRequested = 0;
        requests.terminate = true;
    }
    return requests;
}

void ShellSignals::StopThisProcess()
{
    // SIGSTOP cannot be caught, so this stops the process whatever handlers are installed.
    std::raise(SIGSTOP);
}
