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
    static WebDownloadThread& Get();
    // Ends the thread with every download still running (each is finished with an error first).
    static void Shutdown();

    void Add(iPhoneWWW* download);
    void Wake();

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
