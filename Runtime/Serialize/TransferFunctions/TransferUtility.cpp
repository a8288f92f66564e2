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

SInt32 IDCollectorFunctor::RemapID(SInt32 instanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    Object* object = PPtr<Object>(instanceID).Get();
    if (object == nullptr)
        return instanceID;
    if (!m_Collected.insert(instanceID).second)
        return instanceID;
    ReferenceRemapTransfer transfer(*this, false, kNoTransferInstructionFlags);
    object->RemapReferences(transfer);
    return instanceID;
}

void GatherDependencies(Object& object, std::set<SInt32>& collected)
{
    IDCollectorFunctor functor(collected);
    functor.RemapID(object.GetInstanceID(), kStrongPPtrMask);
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
