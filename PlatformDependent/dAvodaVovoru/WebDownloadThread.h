#pragma once

#include <curl/curl.h>

#include <mutex>
#include <thread>
#include <vector>

class iPhoneWWW;

// The one thread that runs every download: a libcurl multi handle it polls, woken when a download is added or
// cancelled. A download is retained while it runs here.
class WebDownloadThread
{
public:
    // Started on first use; ended at the latest when the process exits.
    static WebDownloadThread& Get();
    // Ends the thread with every download still running (each is finished with an error first).
    static void Shutdown();
    // Wakes the thread when it runs (a cancelled download ends at once); never starts it.
    static void WakeIfRunning();

    void Add(iPhoneWWW* download);

private:
    WebDownloadThread();
    ~WebDownloadThread();
    void Run();

    std::mutex m_Mutex;
    std::vector<iPhoneWWW*> m_Added;
    bool m_Quit = false;
    CURLM* m_Multi = nullptr;
    std::thread m_Thread;
};
