#pragma once

#include <atomic>
#include <memory>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

// The LZMA-compressed data of a "VezudWeb" file: a 13-byte LZMA header (5 property bytes, the decoded length
// little-endian in bytes 5 to 8) and the stream, decoded at most 256 KiB at a time into the output buffer,
// which each kind then stores.
class CompressedFileStream : public FileStream
{
public:
    static constexpr size_t kLzmaHeaderSize = 13;
    static constexpr size_t kOutputBufferSize = 262144;

    ~CompressedFileStream() override;

    void Finish() override;
    void ProcessData(const UInt8* bytes, size_t length) override;
    UInt64 GetTotalSize() const override { return m_TotalSize; }
    UInt64 GetProcessedSize() const override { return m_Decoded.load(std::memory_order_acquire); }

protected:
    CompressedFileStream();
    // The decoded bytes waiting in the output buffer, at decoded offset GetProcessedSize().
    virtual void ProcessDecompressedData(size_t count) = 0;
    // Called once the decoded length is known, before anything is decoded; false fails the stream.
    virtual bool PrepareStorage() { return true; }
    const UInt8* GetOutput() const { return m_Output; }

private:
    void ReleaseDecoder();

    struct Decoder;
    std::unique_ptr<Decoder> m_Decoder;
    bool m_HeaderRead = false;
    UInt64 m_TotalSize = 0;
    std::atomic<UInt64> m_Decoded{0};
    UInt8* m_Output = nullptr;
};
