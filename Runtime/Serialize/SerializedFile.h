#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Serialize/TransferFunctions/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/SerializationMetaFlags.h"
#include "Runtime/Utilities/GUID.h"

// One object of a serialized file; byteStart already includes the data start.
struct ObjectRecord
{
    SInt32 pathID = 0;
    UInt32 byteStart = 0;
    UInt32 byteSize = 0;
    UInt32 typeID = 0;
    SInt16 classID = 0;
    UInt16 isDestroyed = 0;
};

// A file that objects of this file refer to; reference k (from 1) is file ID k.
struct ExternalFileRef
{
    std::string pathName;
    SInt32 type = 0;
    GUID guid;
    std::string extraPath;
};

// Reads a serialized file: header, metadata (object table and external references) and, on request,
// one object at a time through its class's transfer. SerializedFileWriter writes them.
class SerializedFile
{
public:
    enum
    {
        kFileCacheBlockSize = 7168,
        kFileCacheBlockCount = 2,
        kMemoryBlockSize = 102400,
    };

    SerializedFile() = default;
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // resourceImages: three images (or null entries) that the file does not own; may be null.
    bool OpenFile(const std::string& path, ResourceImage* const* resourceImages, size_t cacheBlockSize,
                  size_t maxCacheBlocks, TransferInstructionFlags openFlags, size_t baseOffset = 0);
    // blocks: caller-owned blocks of kMemoryBlockSize bytes holding totalSize bytes.
    bool OpenMemory(UInt8** blocks, size_t totalSize, size_t baseOffset, TransferInstructionFlags openFlags);

    // Produces (when object is null) and reads the object of a path ID. Unknown or destroyed records
    // leave the pointer unchanged.
    void ProduceSerializedObject(SInt32 pathID, SInt32 instanceID, ObjectCreationMode mode, bool persistent,
                                 Object*& object);

    bool IsAvailable(SInt32 pathID) const;
    int GetClassIDOfPathID(SInt32 pathID) const;
    void GetAllLoadablePathIDs(std::vector<SInt32>& out) const;
    bool DestroyObject(SInt32 pathID);
    void AddExternal(const ExternalFileRef& external);
    const ExternalFileRef& GetExternal(size_t index) const { return m_Externals[index]; }
    size_t GetExternalCount() const { return m_Externals.size(); }
    const ObjectRecord* FindRecord(SInt32 pathID) const;
    size_t GetObjectCount() const { return m_Objects.size(); }
    // Every record, destroyed ones included, in path ID order.
    void GetAllRecords(std::vector<ObjectRecord>& out) const { out.assign(m_Objects.begin(), m_Objects.end()); }

    bool IsSwapped() const { return m_Swapped; }
    bool IsMemoryBacked() const { return m_MemoryBacked; }
    TransferInstructionFlags GetOpenFlags() const { return m_OpenFlags; }
    UInt32 GetTargetPlatform() const { return m_TargetPlatform; }
    CacheReaderBase* GetReader() const { return m_Reader; }

private:
    bool BeginReading(TransferInstructionFlags openFlags);
    bool ReadHeader();
    bool ReadMetadata(const UInt8* data, size_t size, UInt32 version, bool swapped, UInt64 dataStart, UInt64 dataBound);
    void DeleteReader();

    typedef std::vector<ObjectRecord, STLAllocator<ObjectRecord, kMemSerialization>> ObjectTable;
    typedef std::vector<ExternalFileRef, STLAllocator<ExternalFileRef, kMemSerialization>> ExternalTable;

    size_t m_BaseOffset = 0;
    ObjectTable m_Objects;
    ExternalTable m_Externals;
    bool m_Swapped = false;
    bool m_MemoryBacked = false;
    TransferInstructionFlags m_OpenFlags = 0;
    UInt32 m_TargetPlatform = 0;
    CacheReaderBase* m_Reader = nullptr;
    ResourceImage* m_ResourceImages[ResourceImage::kResourceImageCount] = {nullptr, nullptr, nullptr};
};

// Old type names and the names that replace them, registered once.
void RegisterBuiltinTypeRenames();
