/*
 * Fetches one address with libcurl on a worker thread. Transfer links the write and progress
 * callbacks to the Result being filled, its byte cap and the owner's cancel flag. Run sets the
 * options, performs the transfer, turns the outcome into a single error text and publishes the
 * Result with a release store that IsDone reads with acquire. The destructor raises the cancel
 * flag and joins the thread.
 */
#include "Platform/Services/ServiceDownload.h"

#include <curl/curl.h>
#include <mutex>

namespace
{
struct Transfer
{
    // Points at the bytes of the Result that Run is building.
    std::string* body;
    size_t maxBytes;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
};

// A return value below the offered size makes curl stop with a write error. A body exactly at the
// cap is accepted: with a cap of 100 and 80 held, 20 more bytes pass but 30 set tooLarge.
size_t Write(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer.body->size() + bytes > transfer.maxBytes)
    {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body->append(data, bytes);
    return bytes;
}

// A nonzero return aborts the transfer, so the destructor's join waits only until the next
// progress callback, not for the deadline.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}
} // namespace

ServiceDownload::ServiceDownload(const std::string& url, double timeoutSeconds, size_t maxBytes)
{
    m_Thread = std::thread([this, url, timeoutSeconds, maxBytes] { Run(url, timeoutSeconds, maxBytes); });
}

ServiceDownload::~ServiceDownload()
{
    m_Cancel.store(true);
    if (m_Thread.joinable())
        m_Thread.join();
}

void ServiceDownload::Run(std::string url, double timeoutSeconds, size_t maxBytes)
{
    static std::once_flag s_Global;
    // Global curl initialisation runs once per process, whichever download starts first.
    std::call_once(s_Global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Result result;
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        result.error = "the download could not be set up";
    }
    else
    {
        Transfer transfer{&result.bytes, maxBytes, false, &m_Cancel};
        char message[CURL_ERROR_SIZE] = {};
        // A non-positive timeout means 10 s; 2.5 s becomes 2500 ms.
        const long timeout = timeoutSeconds > 0 ? long(timeoutSeconds * 1000) : 10000;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
        // Keeps libcurl from using signals for its timeouts, as libcurl requires on a thread of
        // its own.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        // The size check comes first because the aborted write also shows up as a curl error code,
        // and its text would hide the real reason.
        if (transfer.tooLarge)
            result.error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
        else if (code != CURLE_OK)
            result.error = message[0] != '\0' ? message : curl_easy_strerror(code);
        else if (result.status >= 400)
            result.error = "the server answered " + std::to_string(result.status);
        else
            result.succeeded = true;
        curl_easy_cleanup(curl);
    }
    // A failed download never exposes a partial body.
    if (!result.succeeded)
        result.bytes.clear();
    m_Result = std::move(result);
    // Released only after m_Result is fully written, so a reader who sees IsDone true also sees
    // the result.
    m_Done.store(true, std::memory_order_release);
}
