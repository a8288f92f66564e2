#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <set>
#include <unordered_map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

class Object;
class AwakeBuckets;

// The objects the loading thread read, waiting in read order until the main thread integrates them (enters
// them in the instance-ID map and runs their after-load step), and the IDs a whole-file or list load is
// reading now. It has its own mutex; a caller that also holds the persistent manager's main mutex takes that
// one first, and the object-map lock of the object root comes after this one.
class LoadedObjectQueue
{
public:
    struct Record
    {
        SInt32 instanceID = 0;
        Object* object = nullptr;
        bool threadReadComplete = false;
    };
    typedef std::list<Record, MemoryPoolAllocator<Record, kMemSerialization>> RecordList;
    // The first waiting record of each instance ID, so that a look-up does not walk the list.
    typedef std::unordered_map<SInt32, RecordList::iterator, std::hash<SInt32>, std::equal_to<SInt32>,
                               STLAllocator<std::pair<const SInt32, RecordList::iterator>, kMemSerialization>>
        RecordIndex;

    LoadedObjectQueue() = default;
    ~LoadedObjectQueue() { DeleteAll(); }
    LoadedObjectQueue(const LoadedObjectQueue&) = delete;
    LoadedObjectQueue& operator=(const LoadedObjectQueue&) = delete;

    // ---- loading thread ----
    // A record for an object about to be read; Complete hands it the object (null when the read failed).
    RecordList::iterator Add(SInt32 instanceID);
    void Complete(RecordList::iterator record, Object* object);
    // True with the waiting object when the ID has a record; otherwise the ID is marked as being read.
    bool FindOrMarkLoading(SInt32 instanceID, Object*& object);
    void UnmarkLoading(SInt32 instanceID);
    bool IsMarkedLoading(SInt32 instanceID);
    void ClearLoadingMarks();
    // Returns once the main thread has integrated every waiting object.
    void WaitUntilIntegrated();

    // ---- main thread ----
    bool HasWaiting();
    bool IsWaiting(SInt32 instanceID);
    // Integrates waiting objects for about the budget (seconds), never blocking on the list.
    void IntegrateForBudget(double budgetSeconds);
    // Integrates the waiting object of one ID now; null when it has none or its read is not complete.
    Object* Take(SInt32 instanceID);
    // Returns with the list mutex still locked; AwakeTaken releases it.
    void TakeAll(AwakeBuckets& buckets);
    void AwakeTaken(AwakeBuckets& buckets);
    Object* FindWaitingObject(SInt32 instanceID);
    bool IsBeingLoaded(SInt32 instanceID);
    // Sets to 0 the IDs that are waiting, then clears the others' slots in memory.
    void ClearWaitingOrPendingIDs(SInt32* instanceIDs, int count);
    bool IsIntegrating() const { return m_IntegrationSwitch.load(); }
    // Deletes the objects never integrated: they belong to no one else.
    void DeleteAll();

private:
    RecordList::iterator FindLocked(SInt32 instanceID);
    RecordList::iterator AppendLocked(SInt32 instanceID);
    RecordList::iterator EraseLocked(RecordList::iterator record);
    Object* IntegrateAndUnlock(RecordList::iterator record);

    Mutex m_Mutex; // the records, the loading marks and the integration switch; recursive
    RecordList m_Records;
    RecordIndex m_Index;
    size_t m_DuplicateRecords = 0; // records of an ID that already had one (the index names the first)
    std::set<SInt32> m_Loading;
    std::atomic<bool> m_IntegrationSwitch{false};
};
