/*
 * Decodes an LZMA stream that arrives in chunks through ProcessData. The first call must carry the
 * whole 13-byte header. From it the code reads the decoded length, sizes the dictionary, and
 * allocates the decoder and a 256 KiB aligned output buffer. Only then does PrepareStorage let the
 * subclass set up storage. Each later pass fills the output buffer, hands it to
 * ProcessDecompressedData, and advances the atomic decoded count that other threads read through
 * GetProcessedSize. Once an error is set, nothing more is processed, and Finish or the destructor
 * releases the decoder and buffer.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

#include <LzmaDec.h>

namespace
{
void* LzmaAlloc(void*, size_t size)
{
    // A zero-byte request gets null rather than an allocation.
    return size == 0 ? nullptr : VEZUD_MALLOC(kMemFile, size);
}

void LzmaFree(void*, void* address)
{
    if (address != nullptr)
        VEZUD_FREE(kMemFile, address);
}

ISzAlloc s_LzmaAllocator = {LzmaAlloc, LzmaFree};
} // namespace

struct CompressedFileStream::Decoder
{
    CLzmaDec state;
    // Set only after LzmaDec_Allocate succeeds, so ReleaseDecoder frees the decoder's tables only
    // when they exist.
    bool allocated = false;
};

CompressedFileStream::CompressedFileStream()
    : m_Decoder(new Decoder)
{
    // Constructing clears the decoder's pointers, so freeing it before any allocation does
    // nothing.
    LzmaDec_Construct(&m_Decoder->state);
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

void CompressedFileStream::ReleaseDecoder()
{
    // Runs from Finish and again from the destructor; clearing the flag and nulling the buffer
    // make the second run do nothing.
    if (m_Decoder != nullptr && m_Decoder->allocated)
    {
        LzmaDec_Free(&m_Decoder->state, &s_LzmaAllocator);
        m_Decoder->allocated = false;
    }
    if (m_Output != nullptr)
    {
        VEZUD_FREE(kMemFile, m_Output);
        m_Output = nullptr;
    }
}

void CompressedFileStream::Finish()
{
    ReleaseDecoder();
}

void CompressedFileStream::ProcessData(const UInt8* bytes, size_t length)
{
    if (HasError())
        return;
    if (!m_HeaderRead)
    {
        if (length < kLzmaHeaderSize)
        {
            SetError(Format("Invalid Vezud Web File (LZMA header to short, got %d, needed %d).", int(length),
                            int(kLzmaHeaderSize)));
            return;
        }
        // Only the low four bytes of the eight-byte length count.
        m_TotalSize = UInt64(bytes[5]) | (UInt64(bytes[6]) << 8) | (UInt64(bytes[7]) << 16) | (UInt64(bytes[8]) << 24);
        m_HeaderRead = true;
        // Checked before anything is allocated, so an oversized length fails without reserving
        // storage.
        if (m_TotalSize > GetWebStreamDecodedSizeLimit())
        {
            SetError(kWebStreamHeaderError);
            return;
        }
        // No match reaches further back than the decoded length: a larger dictionary the properties ask for
        // is never allocated.
        UInt8 properties[LZMA_PROPS_SIZE];
        std::memcpy(properties, bytes, LZMA_PROPS_SIZE);
        UInt32 dictionary = UInt32(properties[1]) | (UInt32(properties[2]) << 8) | (UInt32(properties[3]) << 16) |
                            (UInt32(properties[4]) << 24);
        // Example: a decoded length of 1000 with properties asking for an 8 MiB dictionary gives
        // 4096 bytes; a length of 1 MiB gives 1 MiB.
        UInt64 needed = m_TotalSize < 4096 ? 4096 : m_TotalSize;
        if (dictionary > needed)
        {
            dictionary = UInt32(needed);
            for (int i = 0; i < 4; ++i)
                properties[1 + i] = UInt8(dictionary >> (8 * i));
        }
        SRes result = LzmaDec_Allocate(&m_Decoder->state, properties, LZMA_PROPS_SIZE, &s_LzmaAllocator);
        if (result != SZ_OK)
        {
            // The printed properties are the bytes as received, before the dictionary was clamped.
            SetError(Format("Invalid Vezud Web File (Couldn't Decode LZMA Header, Error %d, props: "
                            "%02x%02x%02x%02x%02x)",
                            int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
            return;
        }
        m_Decoder->allocated = true;
        LzmaDec_Init(&m_Decoder->state);
        m_Output = static_cast<UInt8*>(VEZUD_MALLOC_ALIGNED(kMemFile, kOutputBufferSize, 16));
        // PrepareStorage runs here because GetTotalSize is now known; the subclass may already
        // have set an error of its own.
        if (m_Output == nullptr || !PrepareStorage())
        {
            SetError(kWebStreamHeaderError);
            return;
        }
        // The rest of this first chunk is compressed data, decoded by the loop below.
        bytes += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    while (length > 0 && !HasError())
    {
        // Decoding stops at the header's length even when input remains.
        UInt64 left = m_TotalSize - m_Decoded.load(std::memory_order_relaxed);
        if (left == 0)
            break;
        SizeT outputSize = kOutputBufferSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        // The last buffer holds only the bytes left and must end the stream. For example, with
        // 300000 bytes left the first pass yields 262144 and the second 37856 with
        // LZMA_FINISH_END.
        if (left <= kOutputBufferSize)
        {
            outputSize = SizeT(left);
            mode = LZMA_FINISH_END;
        }
        SizeT inputSize = length;
        ELzmaStatus status;
        SRes result = LzmaDec_DecodeToBuf(&m_Decoder->state, m_Output, &outputSize, bytes, &inputSize, mode, &status);
        if (result != SZ_OK)
        {
            SetError("Invalid Vezud Web File (Decompression Failure).");
            return;
        }
        if (outputSize > 0)
        {
            // The subclass consumes the buffer before the count advances, so GetProcessedSize
            // still gives this piece's offset.
            ProcessDecompressedData(outputSize);
            // Release ordering pairs with the acquire load in GetProcessedSize, so a reader that
            // sees the new count also sees the stored bytes.
            m_Decoded.fetch_add(outputSize, std::memory_order_release);
        }
        bytes += inputSize;
        length -= inputSize;
        // Without this break, a pass that neither reads nor writes would loop forever.
        if (outputSize == 0 && inputSize == 0)
            break;
    }
}
