/*
 * Decodes a compressed stream into WebStreamBlocks sized for the whole decoded length, each piece
 * written at its decoded offset.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"

bool CompressedFileStreamMemory::PrepareStorage()
{
    return m_Blocks.Allocate(GetTotalSize());
}

void CompressedFileStreamMemory::ProcessDecompressedData(size_t count)
{
    if (!m_Blocks.Write(GetProcessedSize(), GetOutput(), count))
        SetError("Invalid Vezud Web File (Decompression Failure).");
}

void CompressedFileStreamMemory::AddFile(const std::string& name, UInt64 start, UInt64 end)
{
    // Only files whose bytes are all stored already.
    UInt64 processed = GetProcessedSize();
    // Files that end past the decoded bytes, or arrive before storage exists, are dropped rather
    // than kept for later.
    if (processed == 0 || end > processed || !m_Blocks.IsAllocated())
        return;
    Entry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entry.data = m_Blocks.Get();
    m_Files.push_back(entry);
}

const UInt8* CompressedFileStreamMemory::GetFirstBlock(size_t* validBytes) const
{
    UInt64 processed = GetProcessedSize();
    if (validBytes != nullptr)
        *validBytes = size_t(processed < kBlockSize ? processed : kBlockSize);
    // Null until storage exists and at least one byte has been decoded.
    return m_Blocks.IsAllocated() && processed > 0 ? m_Blocks.Get()[0] : nullptr;
}
