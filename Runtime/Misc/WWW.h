#pragma once

#include <map>
#include <string>

#include "Runtime/GameCode/CallDelayedUntilDone.h"
#include "Runtime/Utilities/Types.h"

class VezudWebStream;

// A download a script started: the platform subclass fetches the URL; the base keeps the URL, hands the bytes to
// a web stream decoder when they start a web stream file and estimates the time left. Reference counted: the
// last release deletes it.
class WWW : public DelayedOperation
{
public:
    typedef std::map<std::string, std::string> Headers;

    ~WWW() override;
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    int Retain() override = 0;
    int Release() override = 0;
    // The bytes received; complete once IsDownloadingDone. The partial forms are read under the data lock.
    virtual const UInt8* GetData() = 0;
    virtual const UInt8* GetPartialData() = 0;
    virtual UInt64 GetSize() = 0;
    virtual UInt64 GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    bool IsDone() override = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Empty while there is no error.
    virtual std::string GetError() = 0;
    virtual std::string GetCacheUrl() { return m_Url; }
    virtual std::string GetUrl() { return m_Url; }
    virtual std::string GetResponseHeaders() { return std::string(); }
    virtual bool IsDownloadingDone() = 0;
    virtual bool IsStreamReady() = 0;
    virtual int GetSecurityPolicy() { return 1; }
    // 1: a plain download.
    virtual int GetDownloadKind() { return 1; }
    virtual UInt64 GetExpectedSize() = 0;
    VezudWebStream* GetVezudWebStream() const { return m_WebStream; }
    void SetThreadPriority(int priority);

    // The download thread, whenever bytes arrived and once more when the download ends: recognises a web
    // stream file and passes it the new bytes.
    void FeedVezudWebStream(bool done);
    // The whole file's size the stream header announces; 0 before it.
    UInt64 GetVezudWebStreamSize() const;

    // A platform download started at once; postLength below 0 or no data make a GET.
    static WWW* Create(const std::string& url, const UInt8* postData, int postLength, const Headers& headers,
                       bool cached, int cacheVersion);

protected:
    WWW(const std::string& url, bool cached, int cacheVersion);

    VezudWebStream* m_WebStream = nullptr;
    UInt64 m_FedBytes = 0;
    bool m_HeaderSeen = false;
    bool m_Cached;
    int m_CacheVersion;
    int m_ThreadPriority = 2;
    std::string m_Url;
};

// Seconds left: the bytes still expected over the rate so far, the elapsed time counting at least 0.1 s.
float EstimateTimeRemaining(UInt64 received, UInt64 expected, double startTime, double now);
