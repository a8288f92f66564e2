/*
 * Assembles a complete serialized file image from objects and external references collected by
 * AddObject and AddExternal. Build lays out the header, metadata and object data, and fills any
 * size or offset left unset with a computed value. The metadata has to be serialized twice: once
 * with zero starts only to learn its size, then again with the real object starts. From version 9
 * the metadata follows the header and the data comes after it, padded to alignment. Older versions
 * put the data right after the header and end the file with an endianness byte and the metadata.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Utilities/EngineVersion.h"

SerializedFileWriter::ObjectEntry& SerializedFileWriter::AddObject(UInt64 pathID, SInt16 classID,
                                                                   std::vector<UInt8> data)
{
    ObjectEntry entry;
    entry.pathID = pathID;
    entry.classID = classID;
    // The type ID is the class ID widened to 32 bits; callers can overwrite it through the
    // returned reference.
    entry.typeID = UInt32(classID);
    entry.data = std::move(data);
    objects.push_back(std::move(entry));
    // The reference points into the vector, so it is invalidated by the next AddObject.
    return objects.back();
}

SerializedFileWriter::ExternalEntry& SerializedFileWriter::AddExternal(const std::string& pathName)
{
    ExternalEntry entry;
    entry.pathName = pathName;
    externals.push_back(std::move(entry));
    return externals.back();
}

std::vector<UInt8> SerializedFileWriter::BuildMetadata(const std::vector<UInt32>& starts) const
{
    // The metadata byte order follows the endianness field, while the header builder in Build
    // always gets true.
    ByteBuilder out(endianness == 1);
    if (version >= 7)
        out.CString(engineVersion);
    if (version >= 8)
        out.U32(targetPlatform);
    out.U32(typeTreeCount);
    if (version >= 7)
        out.U32(longPathIDs ? 1 : 0);
    // An objectCount override is written as is, even if it disagrees with the number of entries
    // that follow.
    out.U32(objectCount.value_or(UInt32(objects.size())));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectEntry& entry = objects[i];
        if (longPathIDs)
            out.U64(entry.pathID);
        else
            out.U32(UInt32(entry.pathID));
        // A byteStart override replaces the start Build computed for this entry, which lets a test
        // point an object anywhere.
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

std::vector<UInt8> SerializedFileWriter::Build() const
{
    std::vector<UInt32> starts(objects.size(), 0);
    // Every metadata field has a width that does not depend on its value, so this pass with zero
    // starts already has the final size.
    std::vector<UInt8> metadata = BuildMetadata(starts);

    // Object data, 4-aligned relative to the data start.
    const size_t align = kSerializedFileObjectAlignment;
    static_assert(kSerializedFileObjectAlignment == 4, "the objects are padded with ByteBuilder::Align4");
    // With the 20-byte header and 37 bytes of metadata, this gives (20 + 37 + 3) / 4 * 4 = 60.
    size_t dataStart = version >= 9 ? (kSerializedFileHeaderSize + metadata.size() + align - 1) / align * align
                                    : kSerializedFileHeaderSize;
    ByteBuilder data;
    // Starts are relative to the data start from version 9. Before that they count from the
    // beginning of the header, because the data directly follows it.
    size_t relativeBase = version >= 9 ? 0 : kSerializedFileHeaderSize;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Padding goes before each object, never after the last, so the data block ends with the
        // last object's final byte.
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
        // The old-format metadata size also counts the endianness byte written just before the
        // metadata.
        headerMetadataSize = UInt32(metadata.size() + 1);
        headerDataOffset = 0;
        headerFileSize = UInt32(kSerializedFileHeaderSize + data.Size() + headerMetadataSize);
    }
    file.U32(metadataSize.value_or(headerMetadataSize));
    file.U32(fileSize.value_or(headerFileSize));
    file.U32(version);
    file.U32(dataOffset.value_or(headerDataOffset));
    file.U8(endianness).Zeros(3);
    if (version >= 9)
    {
        file.Bytes(metadata);
        // file.Size() includes the baseOffset zeros, so this pads from the end of the metadata up
        // to dataStart.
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
