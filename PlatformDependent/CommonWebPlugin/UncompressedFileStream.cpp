/*
 * Keeps a raw stream's data in memory blocks sized from the expected length and allocated on the
 * first data. ProcessData counts each piece, writes the part within the expected length at the
 * received offset, then advances the received count. AddFile and GetFirstBlock clamp that count to
 * the expected length before deciding what is available.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void UncompressedFileStream::SetExpectedLength(UInt64 length)
{
    m_ExpectedLength = length;
    if (length > GetWebStreamDecodedSizeLimit())
        SetError(kWebStreamHeaderError);
}

// For example, with 1000 expected, 900 received and a 300-byte piece: after is 1200, 100 bytes are
// accepted and the message is logged once. It returns false when nothing is accepted.
bool UncompressedFileStream::CountReceived(size_t length, size_t* accepted)
{
    UInt64 before = m_Received.load(std::memory_order_relaxed);
    UInt64 after = before + length;
    *accepted = length;
    if (after > m_ExpectedLength)
    {
        *accepted = before >= m_ExpectedLength ? 0 : size_t(m_ExpectedLength - before);
        if (!m_ReportedExcess)
        {
            m_ReportedExcess = true;
            ErrorString(Format("Processing more than expected, %llu < %llu", (unsigned long long)after,
                               (unsigned long long)m_ExpectedLength));
        }
    }
    return *accepted > 0;
}

void UncompressedFileStream::ProcessData(const UInt8* bytes, size_t length)
{
    if (HasError())
        return;
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(m_ExpectedLength))
    {
        SetError(kWebStreamHeaderError);
        return;
    }
    size_t accepted = 0;
    // The bytes past the expected length are dropped; what came before stays.
    if (CountReceived(length, &accepted) &&
        !m_Blocks.Write(m_Received.load(std::memory_order_relaxed), bytes, accepted))
    {
        SetError(kWebStreamHeaderError);
        return;
    }
    // The whole length is counted, excess included. The release pairs with the acquire in
    // GetProcessedSize.
    m_Received.fetch_add(length, std::memory_order_release);
}

void UncompressedFileStream::AddFile(const std::string& name, UInt64 start, UInt64 end)
{
    UInt64 stored = GetProcessedSize();
    if (stored > m_ExpectedLength)
        stored = m_ExpectedLength;
    // A file is listed only once all its bytes are stored.
    if (stored == 0 || end > stored || !m_Blocks.IsAllocated())
        return;
    Entry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entry.data = m_Blocks.Get();
    m_Files.push_back(entry);
}

const UInt8* UncompressedFileStream::GetFirstBlock(size_t* validBytes) const
{
    UInt64 stored = GetProcessedSize();
    if (stored > m_ExpectedLength)
        stored = m_ExpectedLength;
    if (validBytes != nullptr)
        *validBytes = size_t(stored < kBlockSize ? stored : kBlockSize);
    return m_Blocks.IsAllocated() && stored > 0 ? m_Blocks.Get()[0] : nullptr;
}
