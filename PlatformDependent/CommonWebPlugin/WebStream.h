#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamHeader.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Types.h"

// One downloaded web stream file. The download feeds the bytes on its own thread (never the main thread: feeding
// waits while nine buffers of the stream are in flight); the stream's decoding thread hands full 128 KiB
// buffers to its file stream; once per frame the main thread publishes the levels whose data is complete.
// Streams are reference counted: the creator holds the first reference, the last release destroys the stream.
class VezudWebStream
{
public:
    static constexpr size_t kBufferSize = 131072;
    static constexpr int kMaxOutstandingBuffers = 9;
    static constexpr size_t kMaxPooledBuffers = 4;

    // An empty cache URL keeps the files in memory; otherwise they go into the download cache.
    VezudWebStream(const std::string& cacheUrl, int cacheVersion);

    void Retain();
    void Release();

    // Download thread: the bytes received since the last call; done with the last piece.
    void FeedData(const UInt8* bytes, size_t length, bool done);
    // Main thread: publishes the levels whose data is complete.
    void UpdateReadyLevels();
    // Waits for the decoding thread to end, then publishes what is ready.
    void WaitAndUpdate();

    // Complete levels' files are opened by the persistent manager (in-memory streams).
    void SetRegisterFiles(bool registerFiles) { m_RegisterFiles = registerFiles; }

    FileStream* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }
    int GetReadyLevels() const { return m_ReadyLevels.load(); }
    UInt64 GetProcessedBytes() const { return m_ProcessedBytes.load(); }
    bool IsHeaderRead() const { return m_HeaderRead.load(); }
    // Valid once the header has been read.
    const VezudWebStreamHeader& GetHeader() const { return m_Header; }
    bool IsPlayable() const { return m_Playable.load(); }
    bool IsDownloadComplete() const { return m_DownloadComplete.load(); }
    bool IsFinished() const { return m_Finished.load(); }
    bool IsFailed() const { return m_Failed.load(); }
    std::string GetError() const;
    // The asset bundle made from the stream, 0 until then (main thread).
    SInt32 GetAssetBundleID() const { return m_AssetBundleID; }
    void SetAssetBundleID(SInt32 instanceID) { m_AssetBundleID = instanceID; }

    // Test hooks: the most buffers of this stream in flight at once; the free buffers kept by the pool; holding
    // every decoding thread before it takes a buffer.
    int GetMostOutstandingBuffers() const { return m_MostOutstanding.load(); }
    int GetOutstandingBuffers() const { return m_OutstandingBuffers.load(); }
    static size_t GetPooledBufferCount();
    static void SetDecodingHeldForTests(bool held);

private:
    ~VezudWebStream();
    VezudWebStream(const VezudWebStream&) = delete;
    VezudWebStream& operator=(const VezudWebStream&) = delete;

    static void* DecodeThreadEntry(void* stream);
    void DecodeThread();
    bool ProcessBuffer(const UInt8* bytes, size_t length);
    void FinishStream();
    void Fail(const std::string& error);
    UInt8* TakeBuffer();
    void GiveBackBuffer(UInt8* buffer);
    void RegisterReadyFiles(UInt64 levelsEnd);

    std::atomic<int> m_OutstandingBuffers{0};
    std::atomic<int> m_MostOutstanding{0};
    std::string m_CacheUrl;
    int m_CacheVersion;
    std::atomic<int> m_ReadyLevels{0};
    std::atomic<UInt64> m_ProcessedBytes{0};
    UInt64 m_DataBytes = 0; // bytes after the header handed to the file stream (decoding thread)
    bool m_RegisterFiles = false;
    std::atomic<bool> m_Playable{false};
    std::atomic<bool> m_HeaderRead{false};
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Failed{false};
    mutable std::mutex m_ErrorMutex;
    std::string m_Error;
    VezudWebStreamHeader m_Header;
    Thread m_Thread;
    std::atomic<FileStream*> m_FileStream{nullptr};
    std::list<std::pair<size_t, UInt8*>> m_Queue; // (used length, buffer)
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    std::condition_variable m_BufferReturned;
    SInt32 m_AssetBundleID = 0;
    int m_ReferenceCount = 1;                   // under the global stream mutex
    std::set<std::string> m_HandledNames;       // files registered or refused (main thread)
    std::vector<std::string> m_RegisteredNames; // files the persistent manager opened on this stream's blocks
};

// Main thread, once per frame: every live stream publishes its ready levels.
void UpdateAllWebStreams();
// The live streams (tests).
size_t GetLiveWebStreamCount();
// A name the built data owns ("mainData", "level%d", "sharedassets%d.assets", the built-in resources): a
// stream's file of that name is never opened.
bool IsBuildOwnedFileName(const std::string& name);
