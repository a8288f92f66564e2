#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/Types.h"

// Writes a serialized file from its parts: the header, the metadata (object table and external references)
// and the objects' bytes as the write transfer made them. The defaults give the file this engine reads: version
// 9, little-endian, this engine's version and build target, no type trees, 4-byte path IDs. Object data is laid
// out 4-aligned: after the metadata in version 9, after the 20-byte header in older versions (whose metadata
// block ends the file).
//
// Every size and position can be overridden, and older versions written, so tests can make broken and old files.
struct SerializedFileWriter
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

    UInt32 version = kSerializedFileVersion;
    UInt8 endianness = 0;
    std::string engineVersion = kEngineVersion;
    UInt32 targetPlatform = kSerializedFileTargetPlatform;
    UInt32 typeTreeCount = 0;
    bool longPathIDs = false;
    // Written in this order: the reader wants ascending path IDs.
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

    // The type ID is the class ID.
    ObjectEntry& AddObject(UInt64 pathID, SInt16 classID, std::vector<UInt8> data);
    // An external reference by path name alone.
    ExternalEntry& AddExternal(const std::string& pathName);
    std::vector<UInt8> Build() const;

private:
    std::vector<UInt8> BuildMetadata(const std::vector<UInt32>& starts) const;
};
