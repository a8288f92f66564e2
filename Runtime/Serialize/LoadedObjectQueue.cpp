/*
 * Passes objects read on the loading thread to the main thread in the order they were added. The
 * loading thread appends a record with Add and fills it with Complete. The main thread integrates
 * finished records from the head with IntegrateForBudget, one ID with Take, or all finished ones
 * with TakeAll then AwakeTaken. A hash index names the first record of each ID, and a duplicate
 * counter tells EraseLocked when a later record must take over the index. Integration registers
 * the object in the instance-ID map, then runs its after-load step with the queue's mutex
 * released.
 */
#include "Runtime/Serialize/LoadedObjectQueue.h"

#include <iterator>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- loading thread -----------------------------------------------------------------------------

LoadedObjectQueue::RecordList::iterator LoadedObjectQueue::Add(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    // A std::list iterator stays valid while other records are added or erased, so the caller can
    // keep it until Complete.
    return AppendLocked(instanceID);
}

void LoadedObjectQueue::Complete(RecordList::iterator record, Object* object)
{
    Mutex::AutoLock lock(m_Mutex);
    record->object = object;
    record->threadReadComplete = true;
}

bool LoadedObjectQueue::FindOrMarkLoading(SInt32 instanceID, Object*& object)
{
    Mutex::AutoLock lock(m_Mutex);
    RecordList::iterator found = FindLocked(instanceID);
    if (found != m_Records.end())
    {
        object = found->object;
        return true;
    }
    // IsBeingLoaded reports this mark for an ID that has no record yet.
    m_Loading.insert(instanceID);
    return false;
}

void LoadedObjectQueue::UnmarkLoading(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Loading.erase(instanceID);
}

bool LoadedObjectQueue::IsMarkedLoading(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Loading.count(instanceID) != 0;
}

void LoadedObjectQueue::ClearLoadingMarks()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Loading.clear();
}

void LoadedObjectQueue::WaitUntilIntegrated()
{
    m_IntegrationSwitch = true;
    // IntegrateForBudget works only while the switch is on; this loop polls every millisecond
    // until the main thread has emptied the list.
    while (HasWaiting())
        Thread::Sleep(0.001);
    m_IntegrationSwitch = false;
}

// ---- main thread --------------------------------------------------------------------------------

bool LoadedObjectQueue::HasWaiting()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Records.empty();
}

bool LoadedObjectQueue::IsWaiting(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindLocked(instanceID) != m_Records.end();
}

LoadedObjectQueue::RecordList::iterator LoadedObjectQueue::FindLocked(SInt32 instanceID)
{
    RecordIndex::iterator found = m_Index.find(instanceID);
    return found != m_Index.end() ? found->second : m_Records.end();
}

LoadedObjectQueue::RecordList::iterator LoadedObjectQueue::AppendLocked(SInt32 instanceID)
{
    Record entry;
    entry.instanceID = instanceID;
    RecordList::iterator record = m_Records.insert(m_Records.end(), entry);
    // A second record of an ID leaves the index on the first and is only counted.
    if (!m_Index.emplace(instanceID, record).second)
        ++m_DuplicateRecords;
    return record;
}

LoadedObjectQueue::RecordList::iterator LoadedObjectQueue::EraseLocked(RecordList::iterator record)
{
    RecordIndex::iterator found = m_Index.find(record->instanceID);
    // Example: records A and B both have ID 5 and the index names A. Erasing A moves the index to
    // B and drops the count from 1 to 0; erasing B first leaves the index on A and only drops the
    // count.
    if (found != m_Index.end() && found->second == record)
    {
        m_Index.erase(found);
        // Only a later record can share the ID: the index names the first one.
        if (m_DuplicateRecords > 0)
            for (RecordList::iterator later = std::next(record); later != m_Records.end(); ++later)
                if (later->instanceID == record->instanceID)
                {
                    m_Index.emplace(later->instanceID, later);
                    --m_DuplicateRecords;
                    break;
                }
    }
    else if (m_DuplicateRecords > 0)
        --m_DuplicateRecords;
    return m_Records.erase(record);
}

Object* LoadedObjectQueue::IntegrateAndUnlock(RecordList::iterator record)
{
    // Called with the mutex held once; releases it before the after-load hook.
    Object* object = record->object;
    EraseLocked(record);
    if (object != nullptr)
    {
        ObjectMapLock();
        RegisterInstance(object);
        ObjectMapUnlock();
    }
    m_Mutex.Unlock();
    if (object != nullptr)
        object->OnAfterLoad(3);
    return object;
}

void LoadedObjectQueue::IntegrateForBudget(double budgetSeconds)
{
    // TryLock instead of Lock: when the loading thread holds the mutex, the main thread returns at
    // once instead of waiting.
    if (!m_IntegrationSwitch.load() || !m_Mutex.TryLock())
        return;
    double start = GetTimeSinceStartup();
    for (;;)
    {
        if (m_Records.empty())
        {
            m_Mutex.Unlock();
            return;
        }
        RecordList::iterator head = m_Records.begin();
        // Records are integrated strictly in order, so an unfinished head holds back every record
        // behind it.
        if (!head->threadReadComplete)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            m_Mutex.Unlock();
            return;
        }
        IntegrateAndUnlock(head);
        if (!m_IntegrationSwitch.load() || !m_Mutex.TryLock())
            return;
        // The budget is checked only after an object is integrated, so even a zero budget
        // integrates one object per call.
        if (m_Records.empty() || GetTimeSinceStartup() - start > budgetSeconds)
        {
            m_Mutex.Unlock();
            return;
        }
    }
}

Object* LoadedObjectQueue::Take(SInt32 instanceID)
{
    m_Mutex.Lock();
    RecordList::iterator found = FindLocked(instanceID);
    if (found == m_Records.end())
    {
        m_Mutex.Unlock();
        return nullptr;
    }
    if (!found->threadReadComplete)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_Mutex.Unlock();
        return nullptr;
    }
    return IntegrateAndUnlock(found);
}

void LoadedObjectQueue::TakeAll(AwakeBuckets& buckets)
{
    m_Mutex.Lock();
    ObjectMapLock();
    buckets.Reserve(m_Records.size());
    for (RecordList::iterator it = m_Records.begin(); it != m_Records.end();)
    {
        // A record still being read stays: its reader writes to it when done.
        if (!it->threadReadComplete)
        {
            ++it;
            continue;
        }
        // A failed read leaves a null object, and its record is erased without registering
        // anything.
        if (it->object != nullptr)
        {
            RegisterInstance(it->object);
            buckets.Add(*it->object);
        }
        // EraseLocked returns the next record, so the loop never uses an erased iterator.
        it = EraseLocked(it);
    }
    ObjectMapUnlock();
}

void LoadedObjectQueue::AwakeTaken(AwakeBuckets& buckets)
{
    // Must follow TakeAll on the same thread, which left the mutex locked, so the loading thread
    // cannot reach the queue until the objects are awakened.
    buckets.SortAndAwake(3);
    m_Mutex.Unlock();
}

Object* LoadedObjectQueue::FindWaitingObject(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    RecordList::iterator found = FindLocked(instanceID);
    return found != m_Records.end() ? found->object : nullptr;
}

bool LoadedObjectQueue::IsBeingLoaded(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindLocked(instanceID) != m_Records.end() || m_Loading.count(instanceID) != 0;
}

void LoadedObjectQueue::ClearWaitingOrPendingIDs(SInt32* instanceIDs, int count)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Records.empty())
        for (int i = 0; i < count; ++i)
            if (m_Index.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    ObjectMapLock();
    ClearInstanceIDsInMemory(instanceIDs, count);
    ObjectMapUnlock();
}

void LoadedObjectQueue::DeleteAll()
{
    Mutex::AutoLock lock(m_Mutex);
    for (Record& record : m_Records)
        if (record.object != nullptr)
            Object::DeleteWithLabel(record.object);
    // Records, index, duplicate count and loading marks reset together, so the index never names
    // an erased record.
    m_Records.clear();
    m_Index.clear();
    m_DuplicateRecords = 0;
    m_Loading.clear();
}
