/*
 * Decodes a downloaded web stream across three threads. The download thread's FeedData packs bytes
 * into pooled 128 KiB buffers on a queue, and the stream's decoding thread takes full buffers (or
 * the partial last one once the download is done) into ProcessBuffer. ProcessBuffer reads the
 * header, creates the file stream chosen by compression and cache URL, and forwards the data. Once
 * per frame the main thread calls UpdateAllWebStreams, and each stream publishes the levels whose
 * end offset the file stream has reached. One process-wide mutex guards the live list and
 * reference counts, and every condition notify is sent under the queue mutex.
 */
#include "PlatformDependent/CommonWebPlugin/WebStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Every condition wait is bounded by this step, so the abort and failure flags are rechecked at
// least this often.
const std::chrono::milliseconds kWaitStep(50);

// The live streams, their reference counts and the per-frame update.
Mutex& StreamsMutex()
{
    // Function-local statics are built on first use, so a stream constructed during static
    // initialisation still finds the mutex and list.
    static Mutex mutex;
    return mutex;
}

std::list<VezudWebStream*>& LiveStreams()
{
    static std::list<VezudWebStream*> streams;
    return streams;
}

// Free buffers shared by every stream; kept to the end of the process (never destroyed before the streams).
std::mutex s_PoolMutex;
std::vector<UInt8*>& s_Pool = *new std::vector<UInt8*>();
// While true, every decoding thread sleeps in 1 ms steps instead of taking a buffer.
std::atomic<bool> s_DecodingHeld{false};

// True only for a non-empty range of ASCII digits: from 5, "level12" gives true, while "level"
// gives false because begin equals end.
bool IsDigits(const std::string& text, size_t begin, size_t end)
{
    if (begin >= end)
        return false;
    for (size_t i = begin; i < end; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}
} // namespace

// Matching ignores case: a lowercased copy is compared with the literals. Example:
// "SharedAssets3.assets" lowers to 20 characters, more than the 19 of prefix plus suffix, and its
// middle "3" is digits, so it is build-owned; "sharedassets.assets" fails the length test.
bool IsBuildOwnedFileName(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = ToLower(c);
    if (lower == "maindata" || lower == "vezud default resources" || StrICmp(name.c_str(), kBuiltinResourcesPath) == 0)
        return true;
    // "Level0" matches; "level" and "level1a" do not, since the characters after the prefix must
    // all be digits.
    if (lower.compare(0, 5, "level") == 0 && IsDigits(lower, 5, lower.size()))
        return true;
    const std::string prefix = "sharedassets";
    const std::string suffix = ".assets";
    return lower.size() > prefix.size() + suffix.size() && lower.compare(0, prefix.size(), prefix) == 0 &&
           lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           IsDigits(lower, prefix.size(), lower.size() - suffix.size());
}

void UpdateAllWebStreams()
{
    Mutex::AutoLock lock(StreamsMutex());
    // A stream whose levels are all ready leaves the list while it updates.
    std::vector<VezudWebStream*> streams(LiveStreams().begin(), LiveStreams().end());
    for (VezudWebStream* stream : streams)
        stream->UpdateReadyLevels();
}

size_t GetLiveWebStreamCount()
{
    Mutex::AutoLock lock(StreamsMutex());
    return LiveStreams().size();
}

size_t VezudWebStream::GetPooledBufferCount()
{
    std::lock_guard<std::mutex> lock(s_PoolMutex);
    return s_Pool.size();
}

void VezudWebStream::SetDecodingHeldForTests(bool held)
{
    s_DecodingHeld.store(held);
}

// The creator's reference is the initial count of 1. The stream joins the live list before its
// decoding thread starts, and that thread then waits on the empty queue.
VezudWebStream::VezudWebStream(const std::string& cacheUrl, int cacheVersion)
    : m_CacheUrl(cacheUrl)
    , m_CacheVersion(cacheVersion)
{
    {
        Mutex::AutoLock lock(StreamsMutex());
        LiveStreams().push_back(this);
    }
    m_Thread.SetName("WebStreamDecode");
    m_Thread.Run(&VezudWebStream::DecodeThreadEntry, this);
}

// Sets abort and wakes both waits before joining, so a decoder or feeder blocked in a timed wait
// returns promptly.
VezudWebStream::~VezudWebStream()
{
    m_Abort.store(true);
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_QueueChanged.notify_all();
        m_BufferReturned.notify_all();
    }
    // The thread is joined before anything it uses is torn down.
    m_Thread.WaitForExit(true);
    // The files opened on this stream's blocks close with it.
    if (PersistentManager* manager = PersistentManagerInstance())
        for (const std::string& name : m_RegisteredNames)
            manager->CloseStream(name);
    // Clearing the pointer as it is deleted makes later GetFileStream calls return null.
    delete m_FileStream.exchange(nullptr);
    std::list<std::pair<size_t, UInt8*>> queue;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        queue.swap(m_Queue);
    }
    // Queued buffers go back through GiveBackBuffer, which also brings the outstanding count back
    // down.
    for (std::pair<size_t, UInt8*>& buffer : queue)
        GiveBackBuffer(buffer.second);
    Mutex::AutoLock lock(StreamsMutex());
    LiveStreams().remove(this);
}

void VezudWebStream::Retain()
{
    Mutex::AutoLock lock(StreamsMutex());
    ++m_ReferenceCount;
}

// The count drops under the stream mutex, but the delete runs outside it, because the destructor
// takes that same mutex to leave the live list.
void VezudWebStream::Release()
{
    bool last = false;
    {
        Mutex::AutoLock lock(StreamsMutex());
        last = --m_ReferenceCount == 0;
    }
    if (last)
        delete this;
}

std::string VezudWebStream::GetError() const
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    return m_Error;
}

// The first error wins: once failed, later calls leave m_Error unchanged.
void VezudWebStream::Fail(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        if (m_Failed.load())
            return;
        m_Error = error;
        m_Failed.store(true);
    }
    // A feeder waiting for buffers gives up.
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    // Waking m_BufferReturned makes a TakeBuffer wait see m_Failed and return null.
    m_BufferReturned.notify_all();
}

// A slot is reserved by incrementing the count first and undone when over the limit. Example: with
// 9 outstanding, fetch_add returns 9, so outstanding is 10, above kMaxOutstandingBuffers; it drops
// back to 9 and waits for a returned buffer.
UInt8* VezudWebStream::TakeBuffer()
{
    {
        // Checked under the queue mutex, which a returned buffer's notice takes: no notice is missed.
        std::unique_lock<std::mutex> lock(m_QueueMutex);
        for (;;)
        {
            int outstanding = m_OutstandingBuffers.fetch_add(1) + 1;
            if (outstanding <= kMaxOutstandingBuffers)
            {
                int most = m_MostOutstanding.load();
                // On failure compare_exchange_weak reloads most, so the loop ends once the stored
                // high-water mark is at least outstanding; the mark never decreases.
                while (outstanding > most && !m_MostOutstanding.compare_exchange_weak(most, outstanding))
                {
                }
                break;
            }
            m_OutstandingBuffers.fetch_sub(1);
            if (m_Failed.load() || m_Abort.load())
                return nullptr;
            m_BufferReturned.wait_for(lock, kWaitStep);
        }
    }
    {
        std::lock_guard<std::mutex> lock(s_PoolMutex);
        // A pooled buffer is reused before a new one is allocated.
        if (!s_Pool.empty())
        {
            UInt8* buffer = s_Pool.back();
            s_Pool.pop_back();
            return buffer;
        }
    }
    UInt8* buffer = static_cast<UInt8*>(VEZUD_MALLOC(kMemFile, kBufferSize));
    // On allocation failure the reserved slot is released, and FeedData stops on the null return
    // as it does for a failed stream.
    if (buffer == nullptr)
        m_OutstandingBuffers.fetch_sub(1);
    return buffer;
}

void VezudWebStream::GiveBackBuffer(UInt8* buffer)
{
    m_OutstandingBuffers.fetch_sub(1);
    {
        std::lock_guard<std::mutex> lock(s_PoolMutex);
        // At most kMaxPooledBuffers free buffers are kept; any extra is freed.
        if (s_Pool.size() >= kMaxPooledBuffers)
            VEZUD_FREE(kMemFile, buffer);
        else
            s_Pool.push_back(buffer);
    }
    // The notify is sent under the queue mutex, which TakeBuffer holds from its check until it
    // waits, so the notice cannot fall between the two.
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_BufferReturned.notify_all();
}

// Tops up a partly used last buffer before taking a new one. Example: the back buffer holds 100000
// bytes and 50000 arrive; 31072 fill it to 131072, and a fresh buffer gets the other 18928.
void VezudWebStream::FeedData(const UInt8* bytes, size_t length, bool done)
{
    while (length > 0 && bytes != nullptr)
    {
        UInt8* buffer = nullptr;
        size_t used = 0;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            // The partial buffer leaves the queue while it is filled, so the decoder never takes
            // it mid-copy.
            if (!m_Queue.empty() && m_Queue.back().first < kBufferSize)
            {
                used = m_Queue.back().first;
                buffer = m_Queue.back().second;
                m_Queue.pop_back();
            }
        }
        if (buffer == nullptr)
        {
            buffer = TakeBuffer();
            // A failed stream takes nothing more.
            if (buffer == nullptr)
                break;
        }
        size_t part = std::min(kBufferSize - used, length);
        std::memcpy(buffer + used, bytes, part);
        bytes += part;
        length -= part;
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.emplace_back(used + part, buffer);
        m_QueueChanged.notify_all();
    }
    // The completion flag is set even when the loop stopped early or length was 0. The decoder
    // then drains what is queued and finishes on the empty queue.
    if (done)
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_DownloadComplete.store(true);
        m_QueueChanged.notify_all();
    }
}

void* VezudWebStream::DecodeThreadEntry(void* stream)
{
    static_cast<VezudWebStream*>(stream)->DecodeThread();
    return nullptr;
}

void VezudWebStream::DecodeThread()
{
    // An empty queue on a complete download leaves buffer.second null, which ends the thread
    // through FinishStream.
    while (!m_Abort.load())
    {
        if (s_DecodingHeld.load())
        {
            Thread::Sleep(0.001);
            continue;
        }
        std::pair<size_t, UInt8*> buffer(0, nullptr);
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            // Read with the queue: once complete, every buffer is queued.
            bool complete = m_DownloadComplete.load();
            if (m_Queue.empty())
            {
                if (!complete)
                {
                    m_QueueChanged.wait_for(lock, kWaitStep);
                    continue;
                }
            }
            else if (m_Queue.front().first < kBufferSize && !complete)
            {
                // A partly filled front buffer waits for more bytes unless the download is
                // complete, so only the last buffer handed on can be short of kBufferSize.
                m_QueueChanged.wait_for(lock, kWaitStep);
                continue;
            }
            else
            {
                buffer = m_Queue.front();
                m_Queue.pop_front();
            }
        }
        if (buffer.second == nullptr)
        {
            FinishStream();
            return;
        }
        // The buffer goes back to the pool whether or not processing succeeded. On failure the
        // thread exits without FinishStream, so m_Finished stays false.
        bool processed = ProcessBuffer(buffer.second, buffer.first);
        GiveBackBuffer(buffer.second);
        if (!processed)
            return;
    }
}

bool VezudWebStream::ProcessBuffer(const UInt8* bytes, size_t length)
{
    size_t headerBytes = 0;
    if (!m_HeaderRead.load())
    {
        // The whole header must be in the first buffer handed on. If Read does not report it
        // complete there, the stream fails and aborts.
        if (VezudWebStreamHeader::Read(m_Header, bytes, bytes + length) != VezudWebStreamHeader::kHeaderComplete)
        {
            Fail(kWebStreamHeaderError);
            m_Abort.store(true);
            return false;
        }
        // headerBytes is non-zero only for the first buffer, so the header is skipped once.
        headerBytes = m_Header.headerSize;
        m_HeaderRead.store(true);
    }
    FileStream* fileStream = m_FileStream.load(std::memory_order_relaxed);
    // The file stream is created with the first buffer: compressed or not picks the family, and an
    // empty cache URL picks memory over the disk cache.
    if (fileStream == nullptr)
    {
        if (m_Header.compressed)
        {
            if (m_CacheUrl.empty())
                fileStream = new CompressedFileStreamMemory();
            else
                fileStream = new CompressedFileStreamDiskCache(m_CacheUrl, m_CacheVersion);
        }
        else
        {
            UncompressedFileStream* uncompressed = nullptr;
            if (m_CacheUrl.empty())
                uncompressed = new UncompressedFileStream();
            else
                uncompressed = new UncompressedFileStreamDiskCache(m_CacheUrl, m_CacheVersion);
            // The data length excludes the header. Example: completeFileSize 1000000 with a
            // 64-byte headerSize expects 999936 bytes.
            uncompressed->SetExpectedLength(UInt64(m_Header.completeFileSize) - m_Header.headerSize);
            fileStream = uncompressed;
        }
        // This release store pairs with the acquire load in GetFileStream, so the main thread sees
        // a fully constructed object.
        m_FileStream.store(fileStream, std::memory_order_release);
    }
    if (length > headerBytes)
    {
        fileStream->ProcessData(bytes + headerBytes, length - headerBytes);
        m_DataBytes += length - headerBytes;
    }
    if (fileStream->HasError())
    {
        Fail(fileStream->GetError());
        return false;
    }
    // The count includes header bytes.
    m_ProcessedBytes.fetch_add(length);
    return true;
}

void VezudWebStream::FinishStream()
{
    FileStream* fileStream = m_FileStream.load(std::memory_order_relaxed);
    if (fileStream == nullptr)
    {
        // The download ended before a whole header arrived.
        Fail(kWebStreamHeaderError);
        m_Finished.store(true);
        return;
    }
    // A compressed stream that delivered no data after its header is refused even if the sizes
    // agree.
    bool shortData = m_Header.compressed && m_DataBytes == 0;
    // The length check is skipped when an error is already recorded; in that case Finish still
    // runs.
    if ((shortData || fileStream->GetProcessedSize() != fileStream->GetTotalSize()) && !m_Failed.load())
    {
        Fail("Bad file length.");
        m_Finished.store(true);
        return;
    }
    fileStream->Finish();
    if (fileStream->HasError())
        Fail(fileStream->GetError());
    // m_Finished is set on every path, so a waiter can tell the thread is done whether or not it
    // failed.
    m_Finished.store(true);
}

void VezudWebStream::WaitAndUpdate()
{
    m_Thread.WaitForExit(false);
    UpdateReadyLevels();
}

// Levels are counted onward from m_ReadyLevels while a level's end offset is within the processed
// size, so the value only grows. Example: level ends 500, 2000 and 9000 with 2500 processed and 0
// ready give count 2.
void VezudWebStream::UpdateReadyLevels()
{
    Mutex::AutoLock lock(StreamsMutex());
    FileStream* fileStream = GetFileStream();
    if (m_Failed.load() || fileStream == nullptr || !m_HeaderRead.load())
        return;
    bool finished = m_Finished.load();
    UInt64 processed = fileStream->GetProcessedSize();
    size_t ready = size_t(m_ReadyLevels.load());
    size_t count = ready;
    while (count < m_Header.levels.size() && m_Header.levels[count].second <= processed)
        ++count;
    if (count == ready)
        return;
    int type = fileStream->GetType();
    if (type == FileStream::kCompressedDiskCache || type == FileStream::kUncompressedDiskCache)
    {
        // Cached files are usable once the folder is complete.
        if (!finished)
            return;
    }
    else
    {
        size_t valid = 0;
        const UInt8* first = fileStream->GetFirstBlock(&valid);
        UInt64 total = fileStream->GetTotalSize();
        // Once the first block is whole, a directory that does not read never will.
        bool blockWhole = valid == (total < FileStream::kBlockSize ? total : FileStream::kBlockSize);
        // Memory streams need a readable directory. Once the first block holds min(total,
        // kBlockSize) bytes, a failed read is final; before then it may be retried next frame.
        if (!fileStream->ReadDirectory(first, valid, !blockWhole))
        {
            if (fileStream->HasError())
                Fail(fileStream->GetError());
            return;
        }
        // Files are registered up to the end offset of the last newly complete level.
        if (m_RegisterFiles)
            RegisterReadyFiles(m_Header.levels[count - 1].second);
    }
    m_ReadyLevels.store(int(count));
    // Playable once the ready count reaches levelsBeforeStreaming.
    if (count >= m_Header.levelsBeforeStreaming)
        m_Playable.store(true);
    // With every level ready the stream leaves the live list, so later frames no longer update it.
    if (count == m_Header.levels.size())
        LiveStreams().remove(this);
}

// Runs under the persistent manager's lock. Each name is handled once, even if refused or if
// opening fails. Refused names are build-owned or not accepted; names already loaded are skipped.
// Only names the manager opened are recorded, and the destructor closes them.
void VezudWebStream::RegisterReadyFiles(UInt64 levelsEnd)
{
    PersistentManager* manager = PersistentManagerInstance();
    FileStream* fileStream = GetFileStream();
    if (manager == nullptr || fileStream == nullptr)
        return;
    manager->Lock();
    for (const FileStream::Entry& entry : fileStream->GetFiles())
    {
        // Only the files of complete levels.
        if (entry.end > levelsEnd || m_HandledNames.count(entry.name) != 0)
            continue;
        m_HandledNames.insert(entry.name);
        if (IsBuildOwnedFileName(entry.name) || !IsAcceptedExternalFileName(entry.name))
        {
            ErrorString(Format("The web stream file '%s' has the name of a file of the player's data; it is not "
                               "opened.",
                               entry.name.c_str()));
            continue;
        }
        if (!manager->IsStreamLoaded(entry.name) &&
            manager->OpenStreamFromMemory(entry.name, entry.data, size_t(entry.start), size_t(entry.end)))
            m_RegisteredNames.push_back(entry.name);
    }
    manager->Unlock();
}
