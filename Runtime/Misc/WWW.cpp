#include "Runtime/Misc/WWW.h"

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"

WWW::WWW(const std::string& url, bool cached, int cacheVersion)
    : m_Cached(cached)
    , m_CacheVersion(cacheVersion)
    , m_Url(url)
{
}

WWW::~WWW()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

void WWW::SetThreadPriority(int priority)
{
    m_ThreadPriority = priority;
}

void WWW::FeedVezudWebStream(bool done)
{
    if (!m_HeaderSeen)
    {
        LockPartialData();
        const UInt8* data = GetPartialData();
        UInt64 size = GetPartialSize();
        VezudWebStreamHeader header;
        int result = data != nullptr ? VezudWebStreamHeader::Read(header, data, data + size)
                                     : int(VezudWebStreamHeader::kHeaderNeedsMoreData);
        if (result == VezudWebStreamHeader::kHeaderComplete)
        {
            // Set under the data lock: the main thread asks the stream whether the download is done.
            m_WebStream = new VezudWebStream(m_Cached ? GetCacheUrl() : std::string(), m_Cached ? m_CacheVersion : 0);
            m_HeaderSeen = true;
        }
        UnlockPartialData();
        if (result == VezudWebStreamHeader::kHeaderInvalid || done)
            m_HeaderSeen = true;
    }
    if (m_WebStream == nullptr)
        return;
    // Only this thread grows the data: the bytes stay where they are while the stream copies them, without the
    // lock, so that its back-pressure never holds a reader of the partial data.
    LockPartialData();
    const UInt8* data = GetPartialData();
    UInt64 size = GetPartialSize();
    UnlockPartialData();
    if (size > m_FedBytes || done)
        m_WebStream->FeedData(data + m_FedBytes, size_t(size - m_FedBytes), done);
    m_FedBytes = size;
}

UInt64 WWW::GetVezudWebStreamSize() const
{
    if (m_WebStream == nullptr || !m_WebStream->IsHeaderRead())
        return 0;
    return m_WebStream->GetHeader().completeFileSize;
}

float EstimateTimeRemaining(UInt64 received, UInt64 expected, double startTime, double now)
{
    double elapsed = now - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    float speed = float(double(received) / elapsed);
    SInt64 remaining = SInt64(expected) - SInt64(received);
    if (remaining < 0)
        remaining = 0;
    return float(remaining) / speed;
}
