#pragma once

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBlocks.h"

// Compressed data decoded into memory blocks, which the persistent manager opens as files.
class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory() = default;

    void AddFile(const std::string& name, UInt64 start, UInt64 end) override;
    int GetType() const override { return kCompressedMemory; }
    const UInt8* GetFirstBlock(size_t* validBytes) const override;

protected:
    bool PrepareStorage() override;
    void ProcessDecompressedData(size_t count) override;

private:
    WebStreamBlocks m_Blocks;
};
