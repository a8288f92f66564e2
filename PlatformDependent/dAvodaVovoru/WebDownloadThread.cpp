/*
 * Runs downloads on one background thread around a libcurl multi handle: Add retains a download
 * and queues it under m_Mutex, and Run moves queued downloads into the multi handle, ends aborted
 * ones, performs transfers and finishes completed ones. Each retained download is completed and
 * released once, on whichever path ends it: done, aborted, running at quit or still queued at
 * destruction. The instance is made lazily by Get and destroyed by Shutdown, called directly or at
 * exit.
 */
#include "PlatformDependent/dAvodaVovoru/WebDownloadThread.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "PlatformDependent/dAvodaVovoru/iPhoneWWW.h"

namespace
{
std::mutex s_InstanceMutex;
WebDownloadThread* s_Instance = nullptr;
} // namespace

WebDownloadThread& WebDownloadThread::Get()
{
    // The lock makes concurrent first calls create a single instance.
    std::lock_guard<std::mutex> lock(s_InstanceMutex);
    if (s_Instance == nullptr)
    {
        s_Instance = new WebDownloadThread();
        // Registered after libcurl's start-up registered its own: ours runs first, so the thread never outlives
        // the libraries it uses.
        static bool s_Registered = false;
        // The flag keeps atexit registration to one, even when a Get after Shutdown makes a new
        // instance.
        if (!s_Registered)
            std::atexit(&WebDownloadThread::Shutdown);
        s_Registered = true;
    }
    return *s_Instance;
}

void WebDownloadThread::Shutdown()
{
    WebDownloadThread* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_InstanceMutex);
        // Swapped under the lock, so WakeIfRunning sees no instance from here on and a later Get
        // makes a fresh one.
        std::swap(instance, s_Instance);
    }
    // Outside the lock: the downloads it ends are cancelled, which wakes the thread if it runs.
    delete instance;
}

WebDownloadThread::WebDownloadThread()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_Multi = curl_multi_init();
    // The thread starts last, once the multi handle it uses exists.
    m_Thread = std::thread([this] { Run(); });
}

WebDownloadThread::~WebDownloadThread()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    // Wakes the thread from curl_multi_poll so it sees m_Quit at once rather than after its poll
    // timeout.
    curl_multi_wakeup(m_Multi);
    m_Thread.join();
    // Added after the thread's last pass.
    for (iPhoneWWW* download : m_Added)
    {
        // These never reached the multi handle, so they are only cancelled, completed and
        // released.
        download->Cancel();
        download->Complete(CURLE_ABORTED_BY_CALLBACK);
        download->Release();
    }
    curl_multi_cleanup(m_Multi);
}

void WebDownloadThread::Add(iPhoneWWW* download)
{
    // The Release on whichever path ends the download balances this retain.
    download->Retain();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Added.push_back(download);
    }
    curl_multi_wakeup(m_Multi);
}

void WebDownloadThread::WakeIfRunning()
{
    // Holding the instance lock keeps Shutdown from taking the instance between the check and the
    // wakeup.
    std::lock_guard<std::mutex> lock(s_InstanceMutex);
    if (s_Instance != nullptr)
        curl_multi_wakeup(s_Instance->m_Multi);
}

void WebDownloadThread::Run()
{
    std::vector<iPhoneWWW*> running;
    for (;;)
    {
        // The queue and the quit flag are read under one lock, so every download queued before
        // quit is handled in this pass.
        std::vector<iPhoneWWW*> added;
        bool quit = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            added.swap(m_Added);
            quit = m_Quit;
        }
        for (iPhoneWWW* download : added)
        {
            curl_multi_add_handle(m_Multi, download->GetHandle());
            running.push_back(download);
        }
        // Cancelled downloads end at once; quitting ends them all.
        for (size_t i = 0; i < running.size();)
        {
            iPhoneWWW* download = running[i];
            if (!quit && !download->IsAborted())
            {
                ++i;
                continue;
            }
            curl_multi_remove_handle(m_Multi, download->GetHandle());
            // A download ended by quitting is cancelled first; one that reported itself aborted is
            // not.
            if (quit)
                download->Cancel();
            download->Complete(CURLE_ABORTED_BY_CALLBACK);
            running.erase(running.begin() + long(i));
            download->Release();
        }
        // Quitting returns before perform, so no transfer moves on once shutdown has begun.
        if (quit)
            return;
        int active = 0;
        curl_multi_perform(m_Multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_Multi, &queued))
        {
            // Only finished transfers are handled.
            if (message->msg != CURLMSG_DONE)
                continue;
            void* owner = nullptr;
            // The download is found through its easy handle's private pointer, which must point at
            // the iPhoneWWW.
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            iPhoneWWW* download = static_cast<iPhoneWWW*>(owner);
            CURLcode result = message->data.result;
            curl_multi_remove_handle(m_Multi, download->GetHandle());
            download->Complete(result);
            running.erase(std::remove(running.begin(), running.end(), download), running.end());
            download->Release();
        }
        // Waits up to 100 ms for socket activity or a curl_multi_wakeup from Add, WakeIfRunning or
        // the destructor.
        curl_multi_poll(m_Multi, nullptr, 0, 100, nullptr);
    }
}
