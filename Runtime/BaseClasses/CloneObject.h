#pragma once

#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"

class Object;

// Source instance ID to copy instance ID, sorted by source with unique keys.
class TempRemapTable
{
public:
    typedef std::pair<SInt32, SInt32> Pair;
    typedef std::vector<Pair, STLAllocator<Pair, kMemSerializationTemp>> Container;

    void Reserve(size_t count) { m_Pairs.reserve(count); }
    void Insert(SInt32 source, SInt32 copy);
    // Bulk filling: appends in any order; Sort then orders the pairs and keeps the first of each key, as
    // the same insertions would have left them.
    void Append(SInt32 source, SInt32 copy) { m_Pairs.emplace_back(source, copy); }
    void Sort();
    // 0 when the source is not in the table.
    SInt32 Find(SInt32 source) const;
    const Container& GetPairs() const { return m_Pairs; }
    void Clear() { m_Pairs.clear(); }

private:
    Container m_Pairs;
};

class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table)
        : m_Table(table)
    {
    }
    SInt32 RemapID(SInt32 instanceID, TransferMetaFlags metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// An in-memory stream in fixed 256-byte blocks that stay allocated between objects.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kBlockSize = 256
    };
    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, UInt8** begin, UInt8** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }

    UInt8** GetBlocks() { return m_Blocks.data(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    MemoryLabel m_Label;
    SInt32 m_Size;
    SInt32 m_LockCount;
    std::vector<UInt8*, STLAllocator<UInt8*, kMemFile>> m_Blocks;
};

// Copies the object (a game object or a component: the whole game object with its transform subtree) and
// names the copy "<name>(Clone)"; the copies are woken before this returns.
Object* CloneObject(Object& source);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The caller wakes the copies with AwakeClonedObjects.
Object* InstantiateObjectWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                      TempRemapTable& table);
Object* CloneObjectImpl(Object& source, TempRemapTable& table);
void AwakeClonedObjects(TempRemapTable& table);
