#pragma once

#include <atomic>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBlocks.h"

// The stored data of a "VezudRaw" file, kept in memory blocks.
class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream() = default;

    void AddFile(const std::string& name, UInt64 start, UInt64 end) override;
    void ProcessData(const UInt8* bytes, size_t length) override;
    int GetType() const override { return kUncompressedMemory; }
    UInt64 GetTotalSize() const override { return m_ExpectedLength; }
    UInt64 GetProcessedSize() const override { return m_Received.load(std::memory_order_acquire); }
    const UInt8* GetFirstBlock(size_t* validBytes) const override;

    // The stored data's length (the complete file size minus the header size); a length above the decoded
    // size limit fails the stream.
    void SetExpectedLength(UInt64 length);

protected:
    // Counts bytes past the expected length once, with the message.
    bool CountReceived(size_t length, size_t* accepted);

    UInt64 m_ExpectedLength = 0;
    std::atomic<UInt64> m_Received{0};

private:
    WebStreamBlocks m_Blocks;
    bool m_ReportedExcess = false;
};
