/*
 * Implements ByteBuilder's appenders and SerializedFileBuilder's layout. Wider integers are split
 * into halves, high half first in big-endian order and low half first otherwise, down to single
 * bytes. Build makes the metadata twice: once with zero object starts to learn its size, then with
 * the real starts. The header is always big-endian, while the metadata follows the endianness
 * byte. Each set optional replaces the value it would otherwise compute, so tests can write
 * inconsistent files.
 */
#include "Testing/SerializedFileBuilder.h"

#include <cstring>

ByteBuilder& ByteBuilder::U8(UInt8 value)
{
    m_Bytes.push_back(value);
    return *this;
}

ByteBuilder& ByteBuilder::U16(UInt16 value)
{
    // For example 0x1234 gives 12 34 in big-endian order and 34 12 otherwise.
    if (m_BigEndian)
        return U8(UInt8(value >> 8)).U8(UInt8(value));
    return U8(UInt8(value)).U8(UInt8(value >> 8));
}

ByteBuilder& ByteBuilder::U32(UInt32 value)
{
    if (m_BigEndian)
        return U16(UInt16(value >> 16)).U16(UInt16(value));
    return U16(UInt16(value)).U16(UInt16(value >> 16));
}

ByteBuilder& ByteBuilder::U64(UInt64 value)
{
    if (m_BigEndian)
        return U32(UInt32(value >> 32)).U32(UInt32(value));
    return U32(UInt32(value)).U32(UInt32(value >> 32));
}

ByteBuilder& ByteBuilder::F32(float value)
{
    UInt32 bits;
    // Copies the float's bit pattern so it goes out as a UInt32 in the chosen byte order.
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

ByteBuilder& ByteBuilder::CString(const std::string& text)
{
    Bytes(text.data(), text.size());
    return U8(0);
}

ByteBuilder& ByteBuilder::Bytes(const void* data, size_t size)
{
    const UInt8* bytes = static_cast<const UInt8*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    return *this;
}

ByteBuilder& ByteBuilder::String(const std::string& text)
{
    S32(SInt32(text.size()));
    Bytes(text.data(), text.size());
    // Padding is to a multiple of 4 of the whole buffer; from an aligned start "abc" gives length
    // 3, three bytes and one zero, 8 bytes in all.
    return Align4();
}

ByteBuilder& ByteBuilder::Align4()
{
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
    return *this;
}

ByteBuilder& ByteBuilder::Zeros(size_t count)
{
    m_Bytes.insert(m_Bytes.end(), count, 0);
    return *this;
}

SerializedFileBuilder::ObjectEntry& SerializedFileBuilder::AddObject(UInt64 pathID, SInt16 classID,
                                                                     std::vector<UInt8> data)
{
    ObjectEntry entry;
    entry.pathID = pathID;
    entry.classID = classID;
    // The type ID defaults to the class ID; the returned reference lets a test change it, but only
    // until the next AddObject may move the vector.
    entry.typeID = UInt32(classID);
    entry.data = std::move(data);
    objects.push_back(std::move(entry));
    return objects.back();
}

std::vector<UInt8> SerializedFileBuilder::BuildMetadata(const std::vector<UInt32>& starts) const
{
    // An endianness byte of 1 makes the metadata big-endian.
    ByteBuilder out(endianness == 1);
    if (version >= 7)
        out.CString(engineVersion);
    if (version >= 8)
        out.U32(targetPlatform);
    out.U32(typeTreeCount);
    if (version >= 7)
        out.U32(longPathIDs ? 1 : 0);
    out.U32(objectCount.value_or(UInt32(objects.size())));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectEntry& entry = objects[i];
        if (longPathIDs)
            out.U64(entry.pathID);
        else
            out.U32(UInt32(entry.pathID));
        // byteStart, when set, replaces the computed start, so an object can be made to point
        // anywhere.
        out.U32(entry.byteStart.value_or(starts[i]));
        out.U32(entry.byteSize.value_or(UInt32(entry.data.size())));
        out.U32(entry.typeID);
        out.S16(entry.classID);
        out.U16(entry.isDestroyed);
    }
    out.U32(UInt32(externals.size()));
    for (const ExternalEntry& external : externals)
    {
        if (version >= 6)
            out.CString(external.extraPath);
        if (version >= 5)
        {
            for (UInt32 word : external.guid)
                out.U32(word);
            out.S32(external.type);
        }
        out.CString(external.pathName);
    }
    if (version >= 5)
        out.CString(trailing);
    return out.Get();
}

std::vector<UInt8> SerializedFileBuilder::Build() const
{
    std::vector<UInt32> starts(objects.size(), 0);
    // The start fields are fixed-width UInt32s, so this first pass already has the final metadata
    // size that dataStart needs.
    std::vector<UInt8> metadata = BuildMetadata(starts);

    // Object data, 4-aligned relative to the data start.
    size_t dataStart = version >= 9 ? ((20 + metadata.size() + 3) & ~size_t(3)) : 20;
    ByteBuilder data;
    // In version 9 starts count from the data start; older versions count from the file start,
    // past the 20-byte header.
    size_t relativeBase = version >= 9 ? 0 : 20;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Each object begins on a 4-byte boundary of the data block; with a 5-byte first object
        // the second starts at 8.
        data.Align4();
        starts[i] = UInt32(relativeBase + data.Size());
        data.Bytes(objects[i].data);
    }
    metadata = BuildMetadata(starts);

    ByteBuilder file(true);
    file.Zeros(baseOffset);
    std::vector<UInt8> body;
    UInt32 headerMetadataSize;
    UInt32 headerFileSize;
    UInt32 headerDataOffset;
    if (version >= 9)
    {
        headerMetadataSize = UInt32(metadata.size());
        headerDataOffset = UInt32(dataStart);
        headerFileSize = UInt32(dataStart + data.Size());
    }
    else
    {
        // The older metadata size counts one extra byte: the endianness byte written just before
        // the metadata.
        headerMetadataSize = UInt32(metadata.size() + 1);
        headerDataOffset = 0;
        // Example: 40 data bytes and 30 metadata bytes give 20 + 40 + 31 = 91.
        headerFileSize = UInt32(20 + data.Size() + headerMetadataSize);
    }
    file.U32(metadataSize.value_or(headerMetadataSize));
    file.U32(fileSize.value_or(headerFileSize));
    file.U32(version);
    file.U32(dataOffset.value_or(headerDataOffset));
    file.U8(endianness).Zeros(3);
    if (version >= 9)
    {
        file.Bytes(metadata);
        // Zeros from the metadata's end up to dataStart; baseOffset is added because the file size
        // includes the leading zeros. With 45 metadata bytes dataStart is 68, so 3 zeros.
        file.Zeros(baseOffset + dataStart - file.Size());
        file.Bytes(data.Get());
    }
    else
    {
        file.Bytes(data.Get());
        file.U8(endianness);
        file.Bytes(metadata);
    }
    file.Zeros(trailingPadding);
    return file.Get();
}
