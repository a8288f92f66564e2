// The process signals the shell answers: SIGTSTP (stop), SIGCONT (continue), SIGINT and SIGTERM (terminate).
// The handlers only record a request; the main thread takes the requests on its own turn.
#pragma once

struct ShellSignalRequests
{
    bool stop = false;
    bool resume = false;
    bool terminate = false;
};

class ShellSignals
{
public:
    ShellSignals() = default;
    ~ShellSignals() { Restore(); }
    ShellSignals(const ShellSignals&) = delete;
    ShellSignals& operator=(const ShellSignals&) = delete;

    // Installs the handlers once and forgets earlier requests.
    void Install();
    // Puts back the handlers that were there before Install.
    void Restore();
    // The requests since the last call; each is taken once.
    ShellSignalRequests Take();
    // Stops the process (SIGSTOP); the shell's default answer to SIGTSTP once the player is paused.
    static void StopThisProcess();

private:
    bool m_Installed = false;
};
