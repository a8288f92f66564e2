#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Utilities/Types.h"

class Object;

// Collects the objects reachable from a start object through its references, depth first (each reference's
// objects before the next reference's), on an explicit stack: a hierarchy may be far deeper than the thread's
// stack allows recursion. Subclasses choose the references followed and how an ID becomes an object.
class ReferenceWalk : public GenerateIDFunctor
{
public:
    explicit ReferenceWalk(std::set<SInt32>& collected)
        : m_Collected(collected)
    {
    }
    // Adds the object and everything it reaches that is not collected yet.
    void Walk(SInt32 instanceID, TransferMetaFlags metaFlags);
    // Notes a reference of the object being visited; never changes it.
    SInt32 RemapID(SInt32 instanceID, TransferMetaFlags metaFlags) override;

protected:
    virtual bool Follows(TransferMetaFlags metaFlags) const = 0;
    // The object to visit, or null when there is none.
    virtual Object* Resolve(SInt32 instanceID) = 0;

private:
    std::set<SInt32>& m_Collected;
    std::vector<SInt32> m_Stack;
    std::vector<SInt32> m_References;
};

// Collects every object reachable through references whose meta flags hold kStrongPPtrMask, loading
// objects that are not in memory. Never changes a reference.
class IDCollectorFunctor : public ReferenceWalk
{
public:
    explicit IDCollectorFunctor(std::set<SInt32>& collected)
        : ReferenceWalk(collected)
    {
    }

protected:
    bool Follows(TransferMetaFlags metaFlags) const override;
    Object* Resolve(SInt32 instanceID) override;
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
