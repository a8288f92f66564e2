/*
 * Packs named members into one stream file. `BuildWebStreamData` lays out a directory followed by
 * the member bytes. `WriteWebStream` checks the layout, works out where each level ends in the
 * data and either stores the data or compresses it through `Compress`. It then puts a header in
 * front that carries the sizes and the end of every level in both forms. The memory stream
 * adapters feed the LZMA encoder from one vector and collect its output in another, and
 * `LevelProgress` turns the encoder's progress callbacks into compressed level ends.
 */
#include "Tools/DataBuilder/WebStreamWriter.h"

#include <cstring>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/Word.h"

#include <LzmaEnc.h>

namespace
{
// The directory must lie in the first storage block of the reader.
const size_t kDirectoryLimit = 102400;

void* EncoderAlloc(void*, size_t size)
{
    // A zero-size request gets null. Otherwise `operator new` is used, which throws rather than
    // returning null.
    return size == 0 ? nullptr : ::operator new(size);
}

void EncoderFree(void*, void* address)
{
    ::operator delete(address);
}

// Used by `Compress` both as the encoder's allocator and as both of the allocators
// `LzmaEnc_Encode` takes.
ISzAlloc s_EncoderAllocator = {EncoderAlloc, EncoderFree};

// `stream` must be the first member: the encoder hands back the address of the `ISeqInStream`, and
// `ReadInput` casts it straight to `MemoryInput`.
struct MemoryInput
{
    ISeqInStream stream;
    const UInt8* data;
    size_t size;
    size_t position;
};

SRes ReadInput(void* p, void* buffer, size_t* size)
{
    MemoryInput* input = static_cast<MemoryInput*>(p);
    // At most `*size` bytes are copied and the count returned in `*size`. A count of zero tells
    // the encoder the input has ended.
    size_t part = input->size - input->position;
    if (part > *size)
        part = *size;
    std::memcpy(buffer, input->data + input->position, part);
    input->position += part;
    *size = part;
    return SZ_OK;
}

struct MemoryOutput
{
    ISeqOutStream stream;
    std::vector<UInt8>* bytes;
};

size_t WriteOutput(void* p, const void* data, size_t size)
{
    MemoryOutput* output = static_cast<MemoryOutput*>(p);
    const UInt8* bytes = static_cast<const UInt8*>(data);
    output->bytes->insert(output->bytes->end(), bytes, bytes + size);
    // Returning the full size tells the encoder that every byte was written.
    return size;
}

// Records, per level, the compressed size when the encoder has read past the level's decoded end.
struct LevelProgress
{
    ICompressProgress progress;
    const std::vector<UInt64>* decodedEnds;
    std::vector<UInt64> compressedEnds;
};

// `inSize` is the input the encoder has consumed and `outSize` the output it has made so far. One
// callback may close several levels. For example, with `decodedEnds` {100, 5000} a call with
// `inSize` 4096 and `outSize` 900 records 900 for the first level only.
SRes OnProgress(void* p, UInt64 inSize, UInt64 outSize)
{
    LevelProgress* levels = static_cast<LevelProgress*>(p);
    while (levels->compressedEnds.size() < levels->decodedEnds->size() &&
           (*levels->decodedEnds)[levels->compressedEnds.size()] <= inSize)
        levels->compressedEnds.push_back(outSize);
    return SZ_OK;
}

bool Compress(const std::vector<UInt8>& data, int level, const std::vector<UInt64>& decodedEnds,
              std::vector<UInt8>& stream, std::vector<UInt64>& compressedEnds)
{
    CLzmaEncHandle encoder = LzmaEnc_Create(&s_EncoderAllocator);
    if (encoder == nullptr)
        return false;
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    // The level is clamped to 0..9, and the dictionary is 4 MiB.
    properties.level = level < 0 ? 0 : level > 9 ? 9 : level;
    properties.dictSize = 1 << 22;
    // The header holds the encoder's properties followed by the decoded length as 8 little-endian
    // bytes. A length of 300, for example, gives 2C 01 and then six zeros.
    Byte header[LZMA_PROPS_SIZE + 8];
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    // If the properties fail, the header is still written and encoding is skipped, so the function
    // returns false.
    bool encoded = LzmaEnc_SetProps(encoder, &properties) == SZ_OK &&
                   LzmaEnc_WriteProperties(encoder, header, &propertiesSize) == SZ_OK;
    UInt64 length = data.size();
    for (int i = 0; i < 8; ++i)
        header[LZMA_PROPS_SIZE + i] = Byte(length >> (8 * i));
    stream.assign(header, header + sizeof(header));
    MemoryInput input = {{&ReadInput}, data.data(), data.size(), 0};
    MemoryOutput output = {{&WriteOutput}, &stream};
    LevelProgress progress = {{&OnProgress}, &decodedEnds, {}};
    if (encoded)
        encoded = LzmaEnc_Encode(encoder, &output.stream, &input.stream, &progress.progress, &s_EncoderAllocator,
                                 &s_EncoderAllocator) == SZ_OK;
    LzmaEnc_Destroy(encoder, &s_EncoderAllocator, &s_EncoderAllocator);
    // Levels the progress did not reach end with the stream; the others count the LZMA header too.
    compressedEnds.clear();
    // Progress sizes leave out the header, so a recorded 900 becomes 913 with the 13-byte header.
    for (size_t i = 0; i < decodedEnds.size(); ++i)
        compressedEnds.push_back(i < progress.compressedEnds.size() ? progress.compressedEnds[i] + sizeof(header)
                                                                    : stream.size());
    return encoded;
}
} // namespace

std::vector<UInt8> BuildWebStreamData(const std::vector<WebStreamMember>& members)
{
    // The directory is a 4-byte count plus, per member, the name, its NUL and two 4-byte numbers.
    // Members "a" and "bc" give 4 + 10 + 11 = 25, so the first member starts at offset 25.
    size_t directorySize = 4;
    for (const WebStreamMember& member : members)
        directorySize += member.name.size() + 1 + 8;
    ByteBuilder data(true);
    data.U32(UInt32(members.size()));
    UInt64 offset = directorySize;
    for (const WebStreamMember& member : members)
    {
        // Offsets and sizes are written as 32 bits. `WriteWebStream` refuses data over 0xffffffff
        // bytes, so through it they fit.
        data.CString(member.name).U32(UInt32(offset)).U32(UInt32(member.bytes.size()));
        offset += member.bytes.size();
    }
    for (const WebStreamMember& member : members)
        data.Bytes(member.bytes);
    return data.Get();
}

bool WriteWebStream(const WebStreamLayout& layout, const std::vector<WebStreamMember>& members,
                    std::vector<UInt8>& output, std::string& error)
{
    if (layout.streamVersion < 1 || layout.streamVersion > 3)
    {
        error = Format("stream version %u: only 1 to 3 are written", layout.streamVersion);
        return false;
    }
    // A stored stream needs version 2 or later because only then does the header carry the total
    // size.
    if (!layout.compressed && layout.streamVersion < 2)
    {
        error = "a stored stream needs stream version 2 or 3 (its size is in the header)";
        return false;
    }
    UInt64 counted = 0;
    // Summed in 64 bits so large counts cannot wrap. The sum must equal the member count, and
    // there must be at least one level.
    for (UInt32 count : layout.levelMemberCounts)
        counted += count;
    if (layout.levelMemberCounts.empty() || counted != members.size())
    {
        error =
            Format("the levels count %llu members, the stream has %zu", (unsigned long long)counted, members.size());
        return false;
    }
    if (layout.levelsBeforeStreaming > layout.levelMemberCounts.size())
    {
        error = "more levels before streaming than levels";
        return false;
    }
    std::vector<UInt8> data = BuildWebStreamData(members);
    // The directory size is recovered by subtracting every member's bytes from the total.
    size_t directorySize = data.size();
    for (const WebStreamMember& member : members)
        directorySize -= member.bytes.size();
    if (directorySize > kDirectoryLimit)
    {
        error = "the directory does not fit the first 102400 bytes";
        return false;
    }
    if (data.size() > 0xffffffffull)
    {
        error = "the stream's data exceeds 4 GiB";
        return false;
    }

    // Decoded level ends: the end of each level's last member.
    std::vector<UInt64> decodedEnds;
    // With a directory of 25 bytes, members of 10 and 20 bytes and levels [1, 1], the ends are 35
    // and 55.
    UInt64 end = directorySize;
    size_t member = 0;
    for (UInt32 count : layout.levelMemberCounts)
    {
        for (UInt32 i = 0; i < count; ++i)
            end += members[member++].bytes.size();
        decodedEnds.push_back(end);
    }

    std::vector<UInt8> stored;
    std::vector<UInt64> storedEnds;
    if (layout.compressed)
    {
        if (!Compress(data, layout.compressionLevel, decodedEnds, stored, storedEnds))
        {
            error = "the LZMA encoder failed";
            return false;
        }
    }
    else
    {
        // Stored data is the decoded data, so its level ends are the decoded ends.
        stored = data;
        storedEnds = decodedEnds;
    }

    const std::string& engineVersion =
        layout.engineVersion.empty() ? std::string(kEngineVersion) : layout.engineVersion;
    // The sum must match the fields written below. It is 9 bytes for the signature and its NUL,
    // the version, both version strings with their NULs, four words, 8 per level, and one word
    // each from versions 2 and 3. Version 3 with one level, "3.x.x" and a 5-character engine
    // version gives 9+4+6+6+16+8+4+4 = 57.
    UInt32 headerSize = UInt32(9 + 4 + layout.playerVersion.size() + 1 + engineVersion.size() + 1 + 4 + 4 + 4 + 4 +
                               8 * layout.levelMemberCounts.size() + (layout.streamVersion >= 2 ? 4 : 0) +
                               (layout.streamVersion >= 3 ? 4 : 0));
    ByteBuilder header(true);
    header.CString(layout.compressed ? "VezudWeb" : "VezudRaw")
        .U32(layout.streamVersion)
        .CString(layout.playerVersion)
        .CString(engineVersion)
        .U32(0)
        .U32(headerSize)
        .U32(layout.levelsBeforeStreaming)
        .U32(UInt32(layout.levelMemberCounts.size()));
    // For each level: where its stored data ends in the whole file (`headerSize` added), then its
    // decoded end.
    for (size_t i = 0; i < decodedEnds.size(); ++i)
        header.U32(UInt32(headerSize + storedEnds[i])).U32(UInt32(decodedEnds[i]));
    // In version 2 and later, the size of the whole file.
    if (layout.streamVersion >= 2)
        header.U32(UInt32(headerSize + stored.size()));
    if (layout.streamVersion >= 3)
        header.U32(0);
    // The output is the header followed by the stored or compressed data.
    output = header.Get();
    output.insert(output.end(), stored.begin(), stored.end());
    return true;
}
