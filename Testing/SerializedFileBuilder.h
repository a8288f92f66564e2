#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Appends integers in a chosen byte order, texts and padding: hand-made binary fixtures.
class ByteBuilder
{
public:
    explicit ByteBuilder(bool bigEndian = false)
        : m_BigEndian(bigEndian)
    {
    }

    ByteBuilder& U8(UInt8 value);
    ByteBuilder& U16(UInt16 value);
    ByteBuilder& U32(UInt32 value);
    ByteBuilder& U64(UInt64 value);
    ByteBuilder& S16(SInt16 value) { return U16(UInt16(value)); }
    ByteBuilder& S32(SInt32 value) { return U32(UInt32(value)); }
    ByteBuilder& F32(float value);
    // The text and its terminating NUL.
    ByteBuilder& CString(const std::string& text);
    ByteBuilder& Bytes(const void* data, size_t size);
    ByteBuilder& Bytes(const std::vector<UInt8>& data) { return Bytes(data.data(), data.size()); }
    // A string as the binary transfer writes it: SInt32 length, bytes, zero padding to 4.
    ByteBuilder& String(const std::string& text);
    ByteBuilder& Align4();
    ByteBuilder& Zeros(size_t count);

    size_t Size() const { return m_Bytes.size(); }
    const std::vector<UInt8>& Get() const { return m_Bytes; }

private:
    std::vector<UInt8> m_Bytes;
    bool m_BigEndian;
};

// Builds a serialized file from its parts, every size and position overridable so tests can make
// broken files. Object data is laid out 4-aligned: after the metadata in version 9, after the
// 20-byte header in older versions (whose metadata block ends the file).
struct SerializedFileBuilder
{
    struct ObjectEntry
    {
        UInt64 pathID = 0;
        SInt16 classID = 0;
        UInt16 isDestroyed = 0;
        UInt32 typeID = 0;
        std::vector<UInt8> data;
        std::optional<UInt32> byteStart; // relative to the data start
        std::optional<UInt32> byteSize;
    };
    struct ExternalEntry
    {
        std::string extraPath;
        UInt32 guid[4] = {0, 0, 0, 0};
        SInt32 type = 0;
        std::string pathName;
    };

    UInt32 version = 9;
    UInt8 endianness = 0;
    std::string engineVersion = "3.5.2f2";
    UInt32 targetPlatform = 9;
    UInt32 typeTreeCount = 0;
    bool longPathIDs = false;
    std::vector<ObjectEntry> objects;
    std::vector<ExternalEntry> externals;
    std::string trailing;

    std::optional<UInt32> metadataSize;
    std::optional<UInt32> fileSize;
    std::optional<UInt32> dataOffset;
    std::optional<UInt32> objectCount;
    // Bytes placed before the header (a base offset inside a larger stream).
    size_t baseOffset = 0;
    // Extra bytes after the file.
    size_t trailingPadding = 0;

    ObjectEntry& AddObject(UInt64 pathID, SInt16 classID, std::vector<UInt8> data);
    std::vector<UInt8> Build() const;

private:
    std::vector<UInt8> BuildMetadata(const std::vector<UInt32>& starts) const;
};
