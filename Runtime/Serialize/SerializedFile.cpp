/*
 * Reads a serialized file's header and metadata from a file cache or from memory blocks, then
 * builds the file's object table and external references. OpenFile or OpenMemory replaces the
 * reader, BeginReading sets the open flags, and ReadHeader finds the metadata and hands it to
 * ReadMetadata. The table is kept sorted by path ID with unique IDs, because FindRecord,
 * IsAvailable, GetClassIDOfPathID and DestroyObject all rely on binary search.
 * ProduceSerializedObject creates or reuses an object and reads its byte range with a
 * BinaryReadTransfer, using the byte order found in the header. RegisterBuiltinTypeRenames
 * registers a fixed list of type renames once.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Header fields are read big-endian whatever the file's byte-order flag says.
UInt32 ReadBigEndian32(const UInt8* bytes)
{
    return UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | UInt32(bytes[3]);
}

// Reads the metadata block; every read is bounded by the block's end and a read past it fails the parse.
class MetadataReader
{
public:
    // When swapped is set, every multi-byte Read reverses its bytes.
    MetadataReader(const UInt8* data, size_t size, bool swapped)
        : m_Cursor(data)
        , m_End(data + size)
        , m_Swapped(swapped)
    {
    }

    size_t Remaining() const { return size_t(m_End - m_Cursor); }
    bool Failed() const { return m_Failed; }

    // A read that does not fit returns 0, sets Failed and moves the cursor to the end, so every
    // later read also fails. Callers therefore check Failed only at a few points. Example: with 3
    // bytes left, Read<UInt32> fails.
    template <class T> T Read()
    {
        T value = 0;
        if (Remaining() < sizeof(T))
        {
            m_Failed = true;
            m_Cursor = m_End;
            return value;
        }
        UInt8 bytes[sizeof(T)];
        std::memcpy(bytes, m_Cursor, sizeof(T));
        // The bytes are reversed in a local copy before being assembled into the value.
        if (m_Swapped)
            std::reverse(bytes, bytes + sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
        m_Cursor += sizeof(T);
        return value;
    }

    // Up to the NUL or the end of the block; the cursor moves past the terminator.
    std::string ReadString()
    {
        // At the end of the block an empty string is returned without setting Failed; strings
        // never fail the parse.
        if (m_Cursor == m_End)
            return std::string();
        const UInt8* nul = static_cast<const UInt8*>(std::memchr(m_Cursor, 0, Remaining()));
        const UInt8* stop = nul != nullptr ? nul : m_End;
        std::string text(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        // Without a NUL the rest of the block becomes the string and the cursor ends at the
        // block's end.
        m_Cursor = nul != nullptr ? nul + 1 : m_End;
        return text;
    }

private:
    const UInt8* m_Cursor;
    const UInt8* m_End;
    bool m_Swapped;
    bool m_Failed = false;
};

// Without a newline the whole string must equal kEngineVersion. With one, only the text after the
// first newline is compared and must be exactly "1"; for example "x\n1" matches.
bool EngineVersionMatches(const std::string& version)
{
    size_t newline = version.find('\n');
    if (newline == std::string::npos)
        return version == kEngineVersion;
    return version.compare(newline + 1, std::string::npos, "1") == 0;
}

// Orders records by path ID only, for both sorting and lower_bound.
bool RecordLess(const ObjectRecord& a, const ObjectRecord& b)
{
    return a.pathID < b.pathID;
}
} // namespace

SerializedFile::~SerializedFile()
{
    DeleteReader();
}

void SerializedFile::DeleteReader()
{
    // Resetting to null lets DeleteReader run again safely from the destructor or a reopen.
    if (m_Reader != nullptr)
        VezudDelete(m_Reader, kMemSerialization);
    m_Reader = nullptr;
}

bool SerializedFile::OpenFile(const std::string& path, ResourceImage* const* resourceImages, size_t cacheBlockSize,
                              size_t maxCacheBlocks, TransferInstructionFlags openFlags, size_t baseOffset)
{
    // Any previous reader is deleted first, so a SerializedFile can be reopened.
    DeleteReader();
    m_BaseOffset = baseOffset;
    m_Reader = VEZUD_NEW(FileCacherRead, kMemSerialization)(path, cacheBlockSize, maxCacheBlocks);
    // kResourceImageCount image pointers are copied from the caller's array; with no array every
    // slot is null.
    for (int i = 0; i < ResourceImage::kResourceImageCount; ++i)
        m_ResourceImages[i] = resourceImages != nullptr ? resourceImages[i] : nullptr;
    return BeginReading(openFlags);
}

bool SerializedFile::OpenMemory(UInt8** blocks, size_t totalSize, size_t baseOffset, TransferInstructionFlags openFlags)
{
    DeleteReader();
    // Memory-backed files leave the resource image slots as they were.
    m_MemoryBacked = true;
    m_BaseOffset = baseOffset;
    m_Reader = VEZUD_NEW(MemoryCacherReadBlocks, kMemSerialization)(blocks, totalSize, kMemoryBlockSize);
    return BeginReading(openFlags);
}

bool SerializedFile::BeginReading(TransferInstructionFlags openFlags)
{
    // The flags must be set before ReadHeader, because ReadMetadata tests
    // kFileFlagBuiltinResources in them.
    m_OpenFlags = openFlags | kFileFlagOpened;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    UInt64 streamLength = m_Reader->GetFileLength();
    UInt64 base = m_BaseOffset;
    // The header must fit in the stream past the base offset, otherwise the open fails quietly.
    if (streamLength < base + kSerializedFileHeaderSize)
        return false;
    UInt8 header[kSerializedFileHeaderSize];
    ReadFromCacheReader(*m_Reader, header, m_BaseOffset, kSerializedFileHeaderSize);
    // Four 32-bit fields: metadata size, file size, format version and data offset.
    UInt64 metadataSize = ReadBigEndian32(header + 0);
    UInt64 fileSize = ReadBigEndian32(header + 4);
    UInt32 version = ReadBigEndian32(header + 8);
    UInt64 dataOffset = ReadBigEndian32(header + 12);

    // An all-ones metadata size, version 1 and versions newer than supported are rejected without
    // a message.
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kSerializedFileVersion)
        return false;

    UInt64 metadataPosition;
    UInt64 metadataLength;
    UInt64 dataStart;
    UInt64 dataBound;
    UInt8 byteOrder;
    // Version 9 puts the metadata right after the header and the object data at dataOffset, with
    // object offsets relative to it; the byte-order byte is in the header.
    if (version == 9)
    {
        // The file must fit in the stream and the data offset must lie inside the file.
        if (fileSize + base > streamLength || dataOffset > fileSize)
            return false;
        // The sizes come from outside: the metadata must lie between the header and the data.
        if (kSerializedFileHeaderSize + metadataSize > dataOffset)
        {
            ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_Reader->GetPathName().c_str()));
            return false;
        }
        metadataPosition = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        dataStart = dataOffset;
        dataBound = fileSize;
        byteOrder = header[kSerializedFileHeaderByteOrderOffset];
    }
    else
    {
        // Older versions keep the metadata at the end of the file. Its first byte is the byte
        // order, so the rest starts one byte later. Example: fileSize 1000 and metadataSize 50
        // give byte order at 950, 49 bytes of metadata at 951, data bounded by 950, and offsets
        // counted from 0.
        if (metadataSize == 0 || fileSize + base > streamLength || metadataSize > fileSize)
            return false;
        ReadFromCacheReader(*m_Reader, &byteOrder, size_t(base + fileSize - metadataSize), 1);
        metadataPosition = fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        dataStart = 0;
        dataBound = fileSize - metadataSize;
    }
    // Only 0 (as stored) and 1 (swapped) are accepted.
    if (byteOrder > 1)
        return false;

    SerializeBuffer metadata;
    metadata.resize(size_t(metadataLength));
    // A zero-length block is not read; ReadMetadata then fails on its first required field.
    if (metadataLength > 0)
        ReadFromCacheReader(*m_Reader, metadata.data(), size_t(base + metadataPosition), size_t(metadataLength));
    // The byte order is kept, because ProduceSerializedObject also consults it.
    m_Swapped = byteOrder == 1;
    if (!ReadMetadata(metadata.data(), metadata.size(), version, m_Swapped, dataStart, dataBound))
    {
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_Reader->GetPathName().c_str()));
        return false;
    }
    return true;
}

bool SerializedFile::ReadMetadata(const UInt8* data, size_t size, UInt32 version, bool swapped, UInt64 dataStart,
                                  UInt64 dataBound)
{
    MetadataReader reader(data, size, swapped);
    std::string engineVersion;
    // Fields are present only from the versions that introduced them: the engine version from 7,
    // the target platform from 8.
    if (version >= 7)
        engineVersion = reader.ReadString();
    if (version >= 8)
    {
        m_TargetPlatform = reader.Read<UInt32>();
        if (reader.Failed())
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is "
                               "not compatible with this platform.\nPlease make sure to build asset bundles using the "
                               "build target platform that it is used by.\nFile's Build target is: %d\n",
                               int(m_TargetPlatform)));
            return false;
        }
    }
    // Non-zero type tree counts are reported and the parse continues.
    UInt32 typeTreeCount = reader.Read<UInt32>();
    if (typeTreeCount != 0)
        ErrorString("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.");
    UInt32 longPathIDs = version >= 7 ? reader.Read<UInt32>() : 0;

    UInt32 objectCount = reader.Read<UInt32>();
    // Each record is 20 bytes, or 24 with 8-byte path IDs. Capping the count by the remaining
    // bytes bounds the reserve below; with 100 bytes left and 4-byte IDs, at most 5 records.
    size_t recordSize = (longPathIDs != 0 ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    if (reader.Failed() || objectCount > reader.Remaining() / recordSize)
        return false;
    m_Objects.clear();
    m_Objects.reserve(objectCount);
    bool sorted = true;
    for (UInt32 i = 0; i < objectCount; ++i)
    {
        ObjectRecord record;
        // Of an 8-byte path ID only the low 32 bits are kept.
        record.pathID = longPathIDs != 0 ? SInt32(UInt32(reader.Read<UInt64>())) : SInt32(reader.Read<UInt32>());
        // Offsets are relative to dataStart and widened to 64 bits so the bound checks below
        // cannot overflow.
        UInt64 start = UInt64(reader.Read<UInt32>()) + dataStart;
        record.byteSize = reader.Read<UInt32>();
        record.typeID = reader.Read<UInt32>();
        record.classID = reader.Read<SInt16>();
        record.isDestroyed = reader.Read<UInt16>();
        // The start must fit a signed 32-bit offset, the size must be non-negative as signed, and
        // the end must lie within dataBound.
        if (start > 0x7FFFFFFFu || SInt32(record.byteSize) < 0 || start + record.byteSize > dataBound)
            return false;
        record.byteStart = UInt32(start);
        // The check is strict, so a repeated path ID also marks the table unsorted and is caught
        // after the sort.
        if (!m_Objects.empty() && record.pathID <= m_Objects.back().pathID)
            sorted = false;
        m_Objects.push_back(record);
    }
    // Look-ups are binary searches: the table must be ordered, with each path ID once.
    if (!sorted)
    {
        std::stable_sort(m_Objects.begin(), m_Objects.end(), RecordLess);
        // After sorting, equal path IDs are adjacent; any pair fails the whole parse.
        for (size_t i = 1; i < m_Objects.size(); ++i)
            if (m_Objects[i].pathID == m_Objects[i - 1].pathID)
                return false;
    }

    // The engine version is checked only for files with objects, no type trees and no built-in
    // resources flag.
    if (!m_Objects.empty() && typeTreeCount == 0 && (m_OpenFlags & kFileFlagBuiltinResources) == 0 &&
        !EngineVersionMatches(engineVersion))
    {
        ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                           m_Reader->GetPathName().c_str(), kEngineVersion, engineVersion.c_str()));
        return false;
    }

    UInt32 externalsCount = reader.Read<UInt32>();
    // Each reference takes at least its path's terminator, plus the extra path's and the GUID and type.
    size_t minimumExternal = 1 + (version >= 6 ? 1 : 0) + (version >= 5 ? 20 : 0);
    if (reader.Failed() || externalsCount > reader.Remaining() / minimumExternal)
        return false;
    m_Externals.clear();
    m_Externals.resize(externalsCount);
    for (ExternalFileRef& external : m_Externals)
    {
        if (version >= 6)
            external.extraPath = reader.ReadString();
        if (version >= 5)
        {
            for (UInt32& word : external.guid.data)
                word = reader.Read<UInt32>();
            external.type = reader.Read<SInt32>();
        }
        external.pathName = reader.ReadString();
    }
    // A trailing string is read and discarded from version 5.
    if (version >= 5)
        reader.ReadString();
    // A short read anywhere in the externals or the trailing string fails the parse only here.
    return !reader.Failed();
}

const ObjectRecord* SerializedFile::FindRecord(SInt32 pathID) const
{
    ObjectRecord key;
    key.pathID = pathID;
    // Binary search on the sorted table; null when the path ID is absent.
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), key, RecordLess);
    return it != m_Objects.end() && it->pathID == pathID ? &*it : nullptr;
}

bool SerializedFile::IsAvailable(SInt32 pathID) const
{
    const ObjectRecord* record = FindRecord(pathID);
    // False both for unknown path IDs and for records marked destroyed.
    return record != nullptr && record->isDestroyed == 0;
}

int SerializedFile::GetClassIDOfPathID(SInt32 pathID) const
{
    const ObjectRecord* record = FindRecord(pathID);
    // -1 for an unknown path ID; destroyed records still report their class.
    return record != nullptr ? record->classID : -1;
}

// Appends to out without clearing it, in path-ID order.
void SerializedFile::GetAllLoadablePathIDs(std::vector<SInt32>& out) const
{
    for (const ObjectRecord& record : m_Objects)
    {
        if (record.isDestroyed != 0)
            continue;
        const ClassRecord* classRecord = ClassIDToClassRecord(record.classID);
        // Only records whose class is registered with a factory count as loadable.
        if (classRecord != nullptr && classRecord->factory != nullptr)
            out.push_back(record.pathID);
    }
}

bool SerializedFile::DestroyObject(SInt32 pathID)
{
    ObjectRecord key;
    key.pathID = pathID;
    // Binary search, so it needs the sorted, unique table that ReadMetadata leaves.
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), key, RecordLess);
    if (it != m_Objects.end() && it->pathID == pathID)
    {
        // An existing record is marked destroyed and kept, and true is returned.
        it->isDestroyed = 1;
        return true;
    }
    key.isDestroyed = 1;
    // An unknown path ID gets a destroyed record at its sorted position, so the order holds and
    // later lookups report it unavailable; false is returned.
    m_Objects.insert(it, key);
    return false;
}

void SerializedFile::AddExternal(const ExternalFileRef& external)
{
    m_Externals.push_back(external);
}

void SerializedFile::ProduceSerializedObject(SInt32 pathID, SInt32 instanceID, ObjectCreationMode mode, bool persistent,
                                             Object*& object)
{
    // Nothing happens for unknown or destroyed records, and a caller's object stays untouched.
    const ObjectRecord* record = FindRecord(pathID);
    if (record == nullptr || record->isDestroyed != 0)
        return;
    if (object == nullptr)
    {
        // Only when the caller passed null is a new object produced from the record's class ID; a
        // passed object is reused as is.
        object = ProduceObject(record->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorString(Format("Could not produce class with ID %d", int(record->classID)));
            return;
        }
    }
    object->SetPersistentBit(persistent);

    // Object data is little-endian; a byte-swapped file keeps its objects in their default state.
    if (!m_Swapped)
    {
        // File reads always carry the open flags plus kReadWriteFromSerializedFile, and
        // kThreadedSerialization when produced off the main thread.
        TransferInstructionFlags flags = m_OpenFlags | kReadWriteFromSerializedFile;
        if (mode == kCreateObjectFromNonMainThread)
            flags |= kThreadedSerialization;
        BinaryReadTransfer transfer(flags);
        // The object's bytes start at the base offset plus the record's offset within the data.
        size_t start = m_BaseOffset + record->byteStart;
        transfer.GetCachedReader().InitRead(*m_Reader, start, record->byteSize);
        transfer.SetResourceImages(m_ResourceImages);
        object->ReadBinary(transfer);
        // The bytes actually consumed are compared with the record's size; a mismatch is only
        // reported and the object is kept.
        size_t read = transfer.GetCachedReader().EndReading() - start;
        if (read != record->byteSize)
        {
            // For class ID 114 the message speaks of script serialization layout; every other
            // class is named in a generic mismatch message.
            if (record->classID == 114)
                ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d "
                                   "bytes but expected %d bytes)\nDid you #ifdef VEZUD_EDITOR a section of your "
                                   "serialized properties in any of your scripts?",
                                   int(read), int(record->byteSize)));
            else
                ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                                   "%d bytes)",
                                   ClassIDToName(record->classID).c_str(), int(read), int(record->byteSize)));
        }
    }

    // Objects of files opened with the built-in resources flag get hide flags 0xF.
    if ((m_OpenFlags & kFileFlagBuiltinResources) != 0)
        object->SetHideFlags(0xF);
}

void RegisterBuiltinTypeRenames()
{
    // A static flag limits registration to the first call.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Pairs of old and new type name; one old name can map to several new ones, as the FileTexture
    // and Vector3f entries do.
    static const char* const renames[][2] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>"},
        {"PPtr<FileTexture>", "PPtr<Texture2D>"},
        {"PPtr<FileTexture>", "PPtr<Texture>"},
        {"PPtr<Animation>", "PPtr<AnimationClip>"},
        {"PPtr<GOComponent>", "PPtr<Component>"},
        {"PPtr<Script>", "PPtr<TextAsset>"},
        {"UniqueIdentifier", "GUID"},
        {"Vector3f", "Vector2f"},
        {"Vector3f", "Vector4f"},
        {"vector_set", "set"},
        {"vector_map", "map"},
        {"map", "vector"},
        {"set", "vector"},
        {"list", "vector"},
        {"deque", "vector"},
        {"dynamic_array", "vector"},
        {"TypelessData", "dynamic_array"},
        {"tricky_vector", "vector"},
        {"PPtr<DataTemplate>", "PPtr<Prefab>"},
        {"PPtr<EditorExtension>", "PPtr<Object>"},
    };
    for (const auto& rename : renames)
        RegisterTypeRename(rename[0], rename[1]);
}
