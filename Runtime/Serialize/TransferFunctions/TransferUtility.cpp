/*
 * Implements the reference walk, dependency gathering, copying an object through serialized bytes,
 * and the after-load ordering buckets. A walk pushes the start ID, then pops one ID at a time and
 * resolves it. It runs the remap visitor on that object without write-back, with the walker itself
 * as functor. RemapID records each followed reference, and the walk pushes those. Buckets group
 * instance IDs by class, are sorted, then are awakened in enum order.
 */
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

namespace
{
// Class IDs of the groups that wake after the other objects.
constexpr int kGameObjectClassID = 1;
constexpr int kComponentClassID = 2;
constexpr int kRigidbodyClassID = 54;
} // namespace

void ReferenceWalk::Walk(SInt32 instanceID, TransferMetaFlags metaFlags)
{
    // A null ID or an unfollowed start flag ends the walk before anything is collected.
    if (instanceID == 0 || !Follows(metaFlags))
        return;
    m_Stack.push_back(instanceID);
    while (!m_Stack.empty())
    {
        const SInt32 id = m_Stack.back();
        m_Stack.pop_back();
        // Collected IDs are skipped, so cycles and shared objects are visited once, as are IDs
        // already in a shared set.
        if (m_Collected.count(id) != 0)
            continue;
        Object* object = Resolve(id);
        // An ID that does not resolve is never added to the set, so a later walk may try it again.
        if (object == nullptr)
            continue;
        m_Collected.insert(id);
        // Holds only the current object's references.
        m_References.clear();
        ReferenceRemapTransfer transfer(*this, false, kNoTransferInstructionFlags);
        object->RemapReferences(transfer);
        // Reversed, so that the first reference is visited first.
        m_Stack.insert(m_Stack.end(), m_References.rbegin(), m_References.rend());
    }
}

SInt32 ReferenceWalk::RemapID(SInt32 instanceID, TransferMetaFlags metaFlags)
{
    if (instanceID != 0 && Follows(metaFlags))
        m_References.push_back(instanceID);
    return instanceID;
}

bool IDCollectorFunctor::Follows(TransferMetaFlags metaFlags) const
{
    return (metaFlags & kStrongPPtrMask) != 0;
}

Object* IDCollectorFunctor::Resolve(SInt32 instanceID)
{
    return PPtr<Object>(instanceID).Get();
}

void GatherDependencies(Object& object, std::set<SInt32>& collected)
{
    IDCollectorFunctor functor(collected);
    functor.Walk(object.GetInstanceID(), kStrongPPtrMask);
}

void CopySerializedData(Object& source, Object& destination)
{
    SerializeBuffer buffer;
    WriteObjectToBuffer(source, buffer, kNoTransferInstructionFlags);
    ReadObjectFromBuffer(destination, buffer.data(), buffer.size(), kNoTransferInstructionFlags);
    destination.ClearTransientState();
    destination.OnAfterLoad(4);
}

AwakeBuckets::Bucket AwakeBuckets::BucketForClassID(int classID)
{
    // Checked first, so this class ID gets its own bucket whatever it derives from.
    if (classID == kRigidbodyClassID)
        return kRigidbodyBucket;
    if (classID == kMonoBehaviourClassID)
        return kScriptBucket;
    if (classID == kGameObjectClassID || Object::IsDerivedFromClassID(classID, kComponentClassID))
        return kGameObjectBucket;
    return kOtherBucket;
}

void AwakeBuckets::Reserve(size_t count)
{
    // Each bucket gets room for count more entries, not count in total.
    for (auto& bucket : m_Buckets)
        bucket.reserve(bucket.size() + count);
}

void AwakeBuckets::Add(Object& object)
{
    Add(object.GetInstanceID(), object.GetClassID());
}

void AwakeBuckets::Add(SInt32 instanceID, int classID)
{
    m_Buckets[BucketForClassID(classID)].emplace_back(instanceID, classID);
}

void AwakeBuckets::SortAndAwake(int mode)
{
    for (auto& bucket : m_Buckets)
        std::sort(bucket.begin(), bucket.end());
    Awake(mode);
}

void AwakeBuckets::Awake(int mode)
{
    // An after-load hook may add to the buckets; indices stay valid where iterators would not.
    for (auto& bucket : m_Buckets)
        for (size_t i = 0; i < bucket.size(); ++i)
            if (Object* object = PPtr<Object>(bucket[i].first).Get())
                object->OnAfterLoad(mode);
}
