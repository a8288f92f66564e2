#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

// One http or https address fetched with libcurl on a thread of its own: certificates checked, redirects only to
// http and https (at most 5), a deadline and a size cap. The owner polls IsDone on its thread; destroying the
// download cancels it and waits for the thread.
class ServiceDownload
{
public:
    struct Result
    {
        bool succeeded = false;
        long status = 0;   // the HTTP status, 0 without an answer
        std::string bytes; // the body
        std::string error; // why it failed
    };

    ServiceDownload(const std::string& url, double timeoutSeconds, size_t maxBytes);
    ~ServiceDownload();
    ServiceDownload(const ServiceDownload&) = delete;
    ServiceDownload& operator=(const ServiceDownload&) = delete;

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // Valid once IsDone.
    const Result& GetResult() const { return m_Result; }

private:
    void Run(std::string url, double timeoutSeconds, size_t maxBytes);

    Result m_Result;
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Cancel{false};
    std::thread m_Thread;
};
