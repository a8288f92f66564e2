/*
 * Maps each (file index, path ID) pair to an even instance ID in two maps, one for each direction.
 * A new pair gets the highest ID plus 2. One file at a time may hold a preallocated block, where a
 * path ID p maps to first + 2p. Those IDs are never entered into the maps, and only the block's
 * bounds are stored. IDs never pass 0x7FFFFFFE. Running out gives 0 with a logged error, and a
 * block that would not fit is refused.
 */
#include "Runtime/Serialize/Remapper.h"

#include <limits>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// This is 2147483646, so every ID stays even and positive.
constexpr SInt64 kLargestID = std::numeric_limits<SInt32>::max() - 1; // the largest even positive ID
} // namespace

SInt32 Remapper::FileAndPathIDToID(SInt32 fileIndex, SInt32 pathID)
{
    // File index -1 always maps to 0.
    if (fileIndex == -1)
        return 0;
    // Negative path IDs, and path IDs past the block's end, fall through to the maps. For example,
    // with first 4 and last 10, path 3 gives 10 and path 4 goes to the maps.
    if (fileIndex == m_PreallocatedFileIndex && pathID >= 0)
    {
        SInt64 id = SInt64(m_FirstPreallocated) + 2 * SInt64(pathID);
        if (id <= m_LastPreallocated)
            return SInt32(id);
    }
    SerializedObjectIdentifier key;
    key.serializedFileIndex = fileIndex;
    key.localIdentifierInFile = pathID;
    ToInstanceIDMap::iterator found = m_ToInstanceID.find(key);
    if (found != m_ToInstanceID.end())
        return found->second;
    // No new pair is recorded once adding 2 would pass the limit.
    if (SInt64(m_HighestID) + 2 > kLargestID)
    {
        ErrorString("No instance IDs are left for objects of serialized files.");
        return 0;
    }
    m_HighestID += 2;
    m_ToInstanceID.insert(std::make_pair(key, m_HighestID));
    m_ToIdentifier.insert(std::make_pair(m_HighestID, key));
    return m_HighestID;
}

bool Remapper::IDToFileAndPathID(SInt32 instanceID, SInt32* fileIndex, SInt32* pathID) const
{
    // Block IDs are turned back by arithmetic. For example, with first 4, ID 10 gives (10 − 4) / 2
    // = path 3.
    if (IsInPreallocatedRange(instanceID))
    {
        *fileIndex = m_PreallocatedFileIndex;
        *pathID = (instanceID - m_FirstPreallocated) / 2;
        return true;
    }
    ToIdentifierMap::const_iterator found = m_ToIdentifier.find(instanceID);
    if (found == m_ToIdentifier.end())
    {
        *fileIndex = -1;
        *pathID = 0;
        return false;
    }
    *fileIndex = found->second.serializedFileIndex;
    *pathID = found->second.localIdentifierInFile;
    return true;
}

bool Remapper::IsKnownID(SInt32 instanceID) const
{
    return IsInPreallocatedRange(instanceID) || m_ToIdentifier.count(instanceID) != 0;
}

void Remapper::GetIDsOfFile(SInt32 fileIndex, std::vector<SInt32>& out) const
{
    SerializedObjectIdentifier first;
    first.serializedFileIndex = fileIndex;
    first.localIdentifierInFile = std::numeric_limits<SInt32>::min();
    // Starting at the smallest path ID of the file, the loop walks that file's keys. This relies
    // on keys being ordered by file index first.
    for (ToInstanceIDMap::const_iterator i = m_ToInstanceID.lower_bound(first);
         i != m_ToInstanceID.end() && i->first.serializedFileIndex == fileIndex; ++i)
        out.push_back(i->second);
}

void Remapper::RemoveFile(SInt32 fileIndex, std::vector<SInt32>* removedIDs)
{
    SerializedObjectIdentifier first;
    first.serializedFileIndex = fileIndex;
    first.localIdentifierInFile = std::numeric_limits<SInt32>::min();
    SerializedObjectIdentifier last;
    last.serializedFileIndex = fileIndex;
    last.localIdentifierInFile = std::numeric_limits<SInt32>::max();
    ToInstanceIDMap::iterator begin = m_ToInstanceID.lower_bound(first);
    ToInstanceIDMap::iterator end = m_ToInstanceID.upper_bound(last);
    // Both maps drop every pair of the file. The forward range is erased in one call after the
    // loop has read it.
    for (ToInstanceIDMap::iterator i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != fileIndex)
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        if (removedIDs != nullptr)
            removedIDs->push_back(i->second);
        m_ToIdentifier.erase(i->second);
    }
    m_ToInstanceID.erase(begin, end);
}

// Preallocated IDs are not in the maps, so this leaves them alone.
void Remapper::RemoveID(SInt32 instanceID)
{
    ToIdentifierMap::iterator found = m_ToIdentifier.find(instanceID);
    if (found == m_ToIdentifier.end())
        return;
    m_ToInstanceID.erase(found->second);
    m_ToIdentifier.erase(found);
}

bool Remapper::PreallocateIDs(SInt32 fileIndex, SInt32 maxPathID)
{
    if (maxPathID < 0)
        maxPathID = 0;
    // For example, with highest 2 and maxPathID 3, the block spans 4 to 10 and the highest ID
    // becomes 10. A refused block changes nothing.
    SInt64 first = SInt64(m_HighestID) + 2;
    SInt64 last = first + 2 * SInt64(maxPathID);
    if (last > kLargestID)
        return false;
    m_FirstPreallocated = SInt32(first);
    m_LastPreallocated = SInt32(last);
    m_PreallocatedFileIndex = fileIndex;
    m_HighestID = SInt32(last);
    return true;
}

// m_HighestID is kept, so IDs from the old block are never handed out again.
void Remapper::ClearPreallocatedRange()
{
    m_FirstPreallocated = 0;
    m_LastPreallocated = 0;
    m_PreallocatedFileIndex = -1;
}
