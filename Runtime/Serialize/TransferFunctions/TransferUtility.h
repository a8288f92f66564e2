#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Utilities/Types.h"

class Object;

// Collects every object reachable through references whose meta flags hold kStrongPPtrMask, loading
// objects that are not in memory. Never changes a reference.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<SInt32>& collected)
        : m_Collected(collected)
    {
    }
    SInt32 RemapID(SInt32 instanceID, TransferMetaFlags metaFlags) override;

private:
    std::set<SInt32>& m_Collected;
};

// Adds the object and everything reachable from it through followed references.
void GatherDependencies(Object& object, std::set<SInt32>& collected);

// Copies the serialized data of one object into another of the same class; the destination then gets
// ClearTransientState and the after-load hook with mode 4.
void CopySerializedData(Object& source, Object& destination);

// The order in which freshly loaded objects get their after-load call: other objects, rigid bodies, game
// objects and components, then scripts; by instance ID within each group.
class AwakeBuckets
{
public:
    enum Bucket
    {
        kOtherBucket = 0,
        kRigidbodyBucket = 1,
        kGameObjectBucket = 2,
        kScriptBucket = 3,
        kBucketCount = 4,
    };

    static Bucket BucketForClassID(int classID);

    void Reserve(size_t count);
    void Add(Object& object);
    void Add(SInt32 instanceID, int classID);
    void SortAndAwake(int mode);
    void Awake(int mode);
    size_t GetCount(Bucket bucket) const { return m_Buckets[bucket].size(); }
    const std::vector<std::pair<SInt32, int>>& GetBucket(Bucket bucket) const { return m_Buckets[bucket]; }

private:
    std::vector<std::pair<SInt32, int>> m_Buckets[kBucketCount];
};
