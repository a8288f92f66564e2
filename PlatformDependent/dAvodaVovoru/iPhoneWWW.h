#pragma once

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "Runtime/Misc/WWW.h"

// A download over libcurl, run by the download thread (WebDownloadThread). The body grows in one buffer; the
// download thread writes it and the fields below under the data lock, the main thread reads them under it.
class iPhoneWWW : public WWW
{
public:
    // Starts the download at once; returns with one reference, the caller's.
    iPhoneWWW(const std::string& url, const UInt8* postData, int postLength, const Headers& headers, bool cached,
              int cacheVersion);

    int Retain() override;
    int Release() override;
    const UInt8* GetData() override { return m_Data; }
    const UInt8* GetPartialData() override { return m_Data; }
    UInt64 GetSize() override;
    UInt64 GetPartialSize() override { return m_Size; }
    double GetETA() override;
    void LockPartialData() override { m_DataMutex.lock(); }
    void UnlockPartialData() override { m_DataMutex.unlock(); }
    void Cancel() override;
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    std::string GetError() override;
    std::string GetUrl() override { return m_Url; }
    bool IsDownloadingDone() override;
    bool IsStreamReady() override;
    UInt64 GetExpectedSize() override;

    // The user name and password from the URL's authority (between "://" and the first "/", "?" or "#"), each
    // at most 255 characters, and the URL without them; other URLs stay as they are.
    static std::string SplitCredentials(const std::string& url, std::string* user, std::string* password);

    // A download that never starts: the caller hands over its bytes (Receive, then Complete) in libcurl's place.
    // For the fuzzers.
    static iPhoneWWW* CreateForFeeding(const std::string& url);

    // Download thread.
    CURL* GetHandle() const { return m_Handle; }
    bool IsAborted();
    // A piece of the body; false ends the download (cancelled, or past the size cap).
    bool Receive(const UInt8* bytes, size_t count);
    void Complete(CURLcode result);

private:
    struct Unstarted
    {
    };
    iPhoneWWW(const std::string& url, Unstarted);
    iPhoneWWW(const std::string& url, bool cached, int cacheVersion);
    ~iPhoneWWW() override;
    static size_t OnWrite(char* bytes, size_t size, size_t count, void* download);
    static size_t OnHeader(char* bytes, size_t size, size_t count, void* download);
    void Fail(const std::string& error);
    bool Configure(const UInt8* postData, int postLength, const Headers& headers);

    std::mutex m_CounterMutex;
    int m_Counter = 1;

    std::mutex m_DataMutex;
    CURL* m_Handle = nullptr;
    curl_slist* m_HeaderList = nullptr;
    std::string m_PostData;
    std::string m_User;
    std::string m_Password;
    bool m_Finished = false;
    bool m_UploadFinished = false;
    bool m_Aborted = false;
    UInt8* m_Data = nullptr;
    std::string m_Error;
    double m_Eta;
    UInt64 m_EstimatedSize = 0;
    UInt64 m_AllocSize = 0;
    UInt64 m_Size = 0;
    double m_StartTime;
    char m_CurlError[CURL_ERROR_SIZE] = {};
};

// The most bytes one download keeps (default 512 MiB); past it the download fails with "WWW: out of memory".
void SetWWWDownloadLimit(UInt64 bytes);
// Certificate authorities in a file of their own in place of the system's store (tests); empty restores it.
void SetWWWCertificateAuthorityFile(const std::string& path);
// A file URL's path, decoded and with its links resolved, when it lies in the data folder, the persistent data
// path or the temporary cache; empty otherwise.
std::string ResolveSandboxedFileUrl(const std::string& url);
