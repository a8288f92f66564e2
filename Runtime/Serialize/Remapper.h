#pragma once

#include <map>
#include <vector>

#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

// A (file index, path ID) pair: an object of one of the persistent manager's files.
struct SerializedObjectIdentifier
{
    SInt32 serializedFileIndex = -1;
    SInt32 localIdentifierInFile = 0;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
};

// Hands out the instance IDs of file objects: positive and even, one per (file index, path ID) on first
// mention, and maps them back. During a whole-file load a file can take a contiguous block of IDs instead,
// first + 2 x path ID, with no map entries. Not locked: the persistent manager's main mutex guards it.
class Remapper
{
public:
    // Largest ID handed out so far.
    SInt32 GetHighestID() const { return m_HighestID; }
    void SetHighestID(SInt32 highest) { m_HighestID = highest; }

    // 0 for file index -1 and when no ID is left below the signed 32-bit limit.
    SInt32 FileAndPathIDToID(SInt32 fileIndex, SInt32 pathID);
    bool IDToFileAndPathID(SInt32 instanceID, SInt32* fileIndex, SInt32* pathID) const;
    bool IsKnownID(SInt32 instanceID) const;

    // Removes every pair of the file and appends their IDs.
    void RemoveFile(SInt32 fileIndex, std::vector<SInt32>* removedIDs = nullptr);
    void RemoveID(SInt32 instanceID);
    // The IDs of one file's pairs.
    void GetIDsOfFile(SInt32 fileIndex, std::vector<SInt32>& out) const;

    // Reserves first = highest + 2 ... highest + 2 + 2 x maxPathID for the file; false (nothing reserved)
    // when the block would pass the largest signed 32-bit ID, so the caller names objects one by one.
    bool PreallocateIDs(SInt32 fileIndex, SInt32 maxPathID);
    void ClearPreallocatedRange();
    bool IsInPreallocatedRange(SInt32 instanceID) const
    {
        return m_PreallocatedFileIndex != -1 && instanceID >= m_FirstPreallocated && instanceID <= m_LastPreallocated;
    }
    SInt32 GetFirstPreallocated() const { return m_FirstPreallocated; }
    SInt32 GetLastPreallocated() const { return m_LastPreallocated; }
    SInt32 GetPreallocatedFileIndex() const { return m_PreallocatedFileIndex; }

    size_t GetMappingCount() const { return m_ToInstanceID.size(); }

private:
    typedef std::map<SerializedObjectIdentifier, SInt32, std::less<SerializedObjectIdentifier>,
                     MemoryPoolAllocator<std::pair<const SerializedObjectIdentifier, SInt32>, kMemSerialization>>
        ToInstanceIDMap;
    typedef std::map<SInt32, SerializedObjectIdentifier, std::less<SInt32>,
                     MemoryPoolAllocator<std::pair<const SInt32, SerializedObjectIdentifier>, kMemSerialization>>
        ToIdentifierMap;

    ToInstanceIDMap m_ToInstanceID;
    ToIdentifierMap m_ToIdentifier;
    SInt32 m_HighestID = 0;
    SInt32 m_FirstPreallocated = 0;
    SInt32 m_LastPreallocated = 0;
    SInt32 m_PreallocatedFileIndex = -1;
};
