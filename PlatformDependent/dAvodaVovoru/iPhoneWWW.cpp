#include "PlatformDependent/dAvodaVovoru/iPhoneWWW.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "PlatformDependent/dAvodaVovoru/WebDownloadThread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::atomic<UInt64> s_DownloadLimit{UInt64(512) << 20};
std::mutex s_SettingsMutex;
std::string s_CertificateAuthorityFile;

const size_t kMaxCredentialLength = 255;

bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() >= length && StrICmp(text.substr(0, length).c_str(), prefix) == 0;
}

bool HasLineBreakOrNul(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The real path of a folder, "" when it does not exist.
std::string RealPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool IsInside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}
} // namespace

void SetWWWDownloadLimit(UInt64 bytes)
{
    s_DownloadLimit.store(bytes);
}

void SetWWWCertificateAuthorityFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_SettingsMutex);
    s_CertificateAuthorityFile = path;
}

std::string ResolveSandboxedFileUrl(const std::string& url)
{
    if (!StartsWithIgnoringCase(url, "file://"))
        return std::string();
    std::string rest = url.substr(7);
    // "file://localhost/path" names the same file as "file:///path".
    if (StartsWithIgnoringCase(rest, "localhost/"))
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return std::string();
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, rest.c_str(), int(rest.size()), &length);
    if (decoded == nullptr)
        return std::string();
    std::string path(decoded, size_t(length));
    curl_free(decoded);
    if (path.find('\0') != std::string::npos)
        return std::string();
    std::string real = RealPath(path);
    for (const std::string& folder : {GetDataPath(), GetPersistentDataPath(), GetTemporaryCachePath()})
        if (IsInside(real, RealPath(folder)))
            return real;
    return std::string();
}

std::string iPhoneWWW::SplitCredentials(const std::string& url, std::string* user, std::string* password)
{
    user->clear();
    password->clear();
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    size_t begin = scheme + 3;
    size_t end = url.find_first_of("/?#", begin);
    if (end == std::string::npos)
        end = url.size();
    size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < begin)
        return url;
    std::string userInfo = url.substr(begin, at - begin);
    size_t colon = userInfo.find(':');
    *user = userInfo.substr(0, std::min(colon, kMaxCredentialLength));
    if (colon != std::string::npos)
        *password = userInfo.substr(colon + 1, kMaxCredentialLength);
    return url.substr(0, begin) + url.substr(at + 1);
}

WWW* WWW::Create(const std::string& url, const UInt8* postData, int postLength, const Headers& headers, bool cached,
                 int cacheVersion)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion);
}

iPhoneWWW::iPhoneWWW(const std::string& url, const UInt8* postData, int postLength, const Headers& headers, bool cached,
                     int cacheVersion)
    : iPhoneWWW(url, cached, cacheVersion)
{
    if (Configure(postData, postLength, headers))
        WebDownloadThread::Get().Add(this);
}

iPhoneWWW::iPhoneWWW(const std::string& url, Unstarted)
    : iPhoneWWW(url, false, 0)
{
    m_Handle = curl_easy_init();
}

// What every download starts with; the URL is kept without its credentials.
iPhoneWWW::iPhoneWWW(const std::string& url, bool cached, int cacheVersion)
    : WWW(url, cached, cacheVersion)
    , m_Eta(INFINITY)
    , m_StartTime(GetTimeSinceStartup())
{
    m_Url = SplitCredentials(url, &m_User, &m_Password);
    m_AllocSize = 2;
    m_Data = static_cast<UInt8*>(VEZUD_MALLOC(kMemFile, 2));
    std::memset(m_Data, 0, 2);
}

iPhoneWWW* iPhoneWWW::CreateForFeeding(const std::string& url)
{
    return new iPhoneWWW(url, Unstarted());
}

iPhoneWWW::~iPhoneWWW()
{
    if (m_Handle != nullptr)
        curl_easy_cleanup(m_Handle);
    if (m_HeaderList != nullptr)
        curl_slist_free_all(m_HeaderList);
    VEZUD_FREE(kMemFile, m_Data);
}

bool iPhoneWWW::Configure(const UInt8* postData, int postLength, const Headers& headers)
{
    for (const Headers::value_type& header : headers)
        if (header.first.empty() || header.first.find(':') != std::string::npos || HasLineBreakOrNul(header.first) ||
            HasLineBreakOrNul(header.second))
        {
            Fail("WWW: a request header name or value holds a line break, a NUL or a colon in its name");
            return false;
        }
    std::string target = m_Url;
    if (StartsWithIgnoringCase(m_Url, "file:"))
    {
        std::string path = ResolveSandboxedFileUrl(m_Url);
        if (path.empty())
        {
            Fail("WWW: file URLs may only name files in the data folder, the persistent data path or the cache");
            return false;
        }
        char* escaped = curl_easy_escape(nullptr, path.c_str(), int(path.size()));
        std::string encoded = escaped != nullptr ? escaped : "";
        curl_free(escaped);
        // The path's separators stay.
        std::string unescapedSlashes;
        for (size_t i = 0; i < encoded.size(); ++i)
        {
            if (encoded.compare(i, 3, "%2F") == 0)
            {
                unescapedSlashes += '/';
                i += 2;
            }
            else
                unescapedSlashes += encoded[i];
        }
        target = "file://" + unescapedSlashes;
    }

    m_Handle = curl_easy_init();
    if (m_Handle == nullptr)
    {
        Fail("WWW: could not start the download");
        return false;
    }
    curl_easy_setopt(m_Handle, CURLOPT_URL, target.c_str());
    curl_easy_setopt(m_Handle, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_Handle, CURLOPT_ERRORBUFFER, m_CurlError);
    curl_easy_setopt(m_Handle, CURLOPT_WRITEFUNCTION, &iPhoneWWW::OnWrite);
    curl_easy_setopt(m_Handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_Handle, CURLOPT_HEADERFUNCTION, &iPhoneWWW::OnHeader);
    curl_easy_setopt(m_Handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_Handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_Handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(m_Handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_Handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_Handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(m_Handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_Handle, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        std::lock_guard<std::mutex> lock(s_SettingsMutex);
        if (!s_CertificateAuthorityFile.empty())
            curl_easy_setopt(m_Handle, CURLOPT_CAINFO, s_CertificateAuthorityFile.c_str());
    }
    curl_easy_setopt(m_Handle, CURLOPT_CONNECTTIMEOUT, 30L);
    // Abort after 60 s without a byte.
    curl_easy_setopt(m_Handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_Handle, CURLOPT_LOW_SPEED_TIME, 60L);
    if (!m_User.empty() || !m_Password.empty())
    {
        curl_easy_setopt(m_Handle, CURLOPT_USERNAME, m_User.c_str());
        curl_easy_setopt(m_Handle, CURLOPT_PASSWORD, m_Password.c_str());
        curl_easy_setopt(m_Handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        // Credentials go to the URL's own host and port only, never along a redirect.
        curl_easy_setopt(m_Handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    if (postData != nullptr && postLength > 0)
    {
        m_PostData.assign(reinterpret_cast<const char*>(postData), size_t(postLength));
        curl_easy_setopt(m_Handle, CURLOPT_POST, 1L);
        curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDS, m_PostData.data());
        curl_easy_setopt(m_Handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_PostData.size()));
        // Content-Length first, then the custom headers by name; a custom one of the same name replaces it.
        std::map<std::string, std::string> sent;
        std::string lengthName = "Content-Length";
        std::string lengthValue = Format("%d", postLength);
        bool customLength = false;
        for (const Headers::value_type& header : headers)
            if (StrICmp(header.first.c_str(), "Content-Length") == 0)
            {
                lengthName = header.first;
                lengthValue = header.second;
                customLength = true;
            }
        m_HeaderList = curl_slist_append(m_HeaderList, (lengthName + ": " + lengthValue).c_str());
        for (const Headers::value_type& header : headers)
            if (!customLength || StrICmp(header.first.c_str(), "Content-Length") != 0)
                m_HeaderList = curl_slist_append(m_HeaderList, (header.first + ": " + header.second).c_str());
        m_HeaderList = curl_slist_append(m_HeaderList, "Expect:");
        curl_easy_setopt(m_Handle, CURLOPT_HTTPHEADER, m_HeaderList);
    }
    return true;
}

int iPhoneWWW::Retain()
{
    std::lock_guard<std::mutex> lock(m_CounterMutex);
    return ++m_Counter;
}

int iPhoneWWW::Release()
{
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_CounterMutex);
        count = --m_Counter;
    }
    if (count < 1)
        delete this;
    return count;
}

void iPhoneWWW::Fail(const std::string& error)
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    if (m_Error.empty())
        m_Error = error;
    m_Finished = true;
}

UInt64 iPhoneWWW::GetSize()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_Size;
}

double iPhoneWWW::GetETA()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_Finished ? 0.0 : m_Eta;
}

void iPhoneWWW::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_DataMutex);
        if (m_Finished)
            return;
        m_Aborted = true;
        m_Finished = true;
        m_Error = "aborted";
    }
    WebDownloadThread::WakeIfRunning();
}

bool iPhoneWWW::IsAborted()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_Aborted;
}

bool iPhoneWWW::IsDownloadingDone()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_Finished;
}

bool iPhoneWWW::IsDone()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    // A failed download is done, stream or not.
    if (m_WebStream == nullptr || !m_Error.empty())
        return m_Finished;
    return m_WebStream->IsFinished() || m_WebStream->IsFailed();
}

bool iPhoneWWW::IsStreamReady()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_WebStream != nullptr && m_WebStream->IsPlayable();
}

float iPhoneWWW::GetProgress()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_EstimatedSize != 0 ? float(m_Size) / float(m_EstimatedSize) : 0.0f;
}

float iPhoneWWW::GetUploadProgress()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_UploadFinished ? 1.0f : 0.0f;
}

std::string iPhoneWWW::GetError()
{
    std::lock_guard<std::mutex> lock(m_DataMutex);
    return m_Error;
}

UInt64 iPhoneWWW::GetExpectedSize()
{
    {
        std::lock_guard<std::mutex> lock(m_DataMutex);
        if (m_EstimatedSize != 0)
            return m_EstimatedSize;
    }
    return GetVezudWebStreamSize();
}

size_t iPhoneWWW::OnHeader(char* bytes, size_t size, size_t count, void* download)
{
    iPhoneWWW* self = static_cast<iPhoneWWW*>(download);
    size_t length = size * count;
    // The blank line ends a response's headers; a redirect's response is followed by the next one.
    if (length <= 2 && (length == 0 || bytes[0] == '\r' || bytes[0] == '\n'))
    {
        long status = 0;
        curl_easy_getinfo(self->m_Handle, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t expected = -1;
        curl_easy_getinfo(self->m_Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        std::lock_guard<std::mutex> lock(self->m_DataMutex);
        if (status < 300 || status >= 400)
        {
            self->m_UploadFinished = true;
            self->m_EstimatedSize = expected > 0 ? UInt64(expected) : 0;
        }
    }
    return self->IsAborted() ? 0 : length;
}

size_t iPhoneWWW::OnWrite(char* bytes, size_t size, size_t count, void* download)
{
    iPhoneWWW* self = static_cast<iPhoneWWW*>(download);
    size_t length = size * count;
    return self->Receive(reinterpret_cast<const UInt8*>(bytes), length) ? length : 0;
}

bool iPhoneWWW::Receive(const UInt8* bytes, size_t count)
{
    if (bytes == nullptr || count == 0)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_DataMutex);
        if (m_Aborted)
            return false;
        m_UploadFinished = true;
        UInt64 limit = s_DownloadLimit.load();
        if (m_Size + count > limit)
        {
            ErrorString("WWW: out of memory");
            m_Error = "WWW: out of memory";
            m_Finished = true;
            return false;
        }
        if (m_Size + count > m_AllocSize)
        {
            UInt64 capacity = m_EstimatedSize;
            if (capacity < m_AllocSize + count)
                capacity = UInt64(double(count) + 1.5 * double(m_AllocSize));
            if (capacity > limit)
                capacity = limit;
            if (capacity < m_Size + count)
                capacity = m_Size + count;
            UInt8* grown = static_cast<UInt8*>(VEZUD_REALLOC(kMemFile, m_Data, size_t(capacity)));
            if (grown == nullptr)
            {
                // The bytes received so far stay readable.
                ErrorString("WWW: out of memory");
                m_Error = "WWW: out of memory";
                m_Finished = true;
                return false;
            }
            m_Data = grown;
            m_AllocSize = capacity;
        }
        std::memcpy(m_Data + m_Size, bytes, count);
        m_Size += count;
        m_Eta = EstimateTimeRemaining(m_Size, m_EstimatedSize, m_StartTime, GetTimeSinceStartup());
    }
    FeedVezudWebStream(false);
    return !IsAborted();
}

void iPhoneWWW::Complete(CURLcode result)
{
    {
        std::lock_guard<std::mutex> lock(m_DataMutex);
        if (!m_Finished)
        {
            long status = 0;
            if (m_Handle != nullptr)
                curl_easy_getinfo(m_Handle, CURLINFO_RESPONSE_CODE, &status);
            if (result != CURLE_OK)
                m_Error = m_CurlError[0] != '\0' ? std::string(m_CurlError) : std::string(curl_easy_strerror(result));
            else if (status == 401 && (!m_User.empty() || !m_Password.empty()))
                m_Error = "WWW: the server refused the user name and password";
            m_Finished = true;
        }
    }
    // A stream ends with the download, completed or cut short.
    FeedVezudWebStream(true);
}
