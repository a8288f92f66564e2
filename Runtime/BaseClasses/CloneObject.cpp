/*
 * Copies an object through serialization; for a game object or one of its components, the copy
 * takes in that game object and its child hierarchy. First each source gets an empty copy of the
 * same class, and the source-to-copy instance ID pairs go into a remap table sorted by source ID.
 * Then each source is written into block memory and read back into its copy. Afterwards,
 * references to objects in the cloned set are redirected to the copies. Last, the copies are
 * awoken in one batch; InstantiateObjectWithoutAwake leaves that step to a caller holding the same
 * table.
 */
#include "Runtime/BaseClasses/CloneObject.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingComponentHooks.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"

// ---- remap table -----------------------------------------------------------------------------

void TempRemapTable::Insert(SInt32 source, SInt32 copy)
{
    // Binary search keeps the pairs sorted; a source already present keeps its first copy and the
    // new pair is dropped.
    Container::iterator at = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                              [](const Pair& pair, SInt32 key) { return pair.first < key; });
    if (at != m_Pairs.end() && at->first == source)
        return;
    m_Pairs.insert(at, Pair(source, copy));
}

void TempRemapTable::Sort()
{
    // A stable sort then unique keeps the first-appended pair per source, as Insert does. Example:
    // (5,20),(3,11),(5,30) becomes (3,11),(5,20).
    std::stable_sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
    m_Pairs.erase(
        std::unique(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.first == b.first; }),
        m_Pairs.end());
}

SInt32 TempRemapTable::Find(SInt32 source) const
{
    Container::const_iterator at = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                                    [](const Pair& pair, SInt32 key) { return pair.first < key; });
    return at != m_Pairs.end() && at->first == source ? at->second : 0;
}

SInt32 RemapFunctorTempRemapTable::RemapID(SInt32 instanceID, TransferMetaFlags)
{
    const SInt32 copy = m_Table.Find(instanceID);
    // IDs outside the cloned set pass through, so a copy keeps pointing at objects that were not
    // cloned.
    return copy != 0 ? copy : instanceID;
}

// ---- block writer ----------------------------------------------------------------------------

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Label(label)
    , m_Size(0)
    , m_LockCount(0)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // Frees every block with the label it was allocated under.
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    // Frees blocks from the end first; growth at least doubles the pointer capacity, so growing
    // one block at a time rarely reallocates.
    while (m_Blocks.size() > count)
    {
        DeallocateWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    if (m_Blocks.capacity() < count)
        m_Blocks.reserve(std::max(count, m_Blocks.capacity() * 2));
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<UInt8*>(AllocateWithLabelAlign16(kBlockSize, m_Label, __FILE__, __LINE__)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = static_cast<SInt32>(size);
    // Keeps size / kBlockSize + 1 blocks and frees the rest from a larger earlier write. Example:
    // size = 2 * kBlockSize keeps 3 blocks.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, UInt8** begin, UInt8** end)
{
    // Blocks are created on demand: asking for block 5 in a 3-block cache grows it to 6.
    if (m_Blocks.size() < size_t(block) + 1)
        ResizeBlocks(size_t(block) + 1);
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

// ---- producing the copies --------------------------------------------------------------------

namespace
{
Vezud::GameObject* GetGameObjectOf(Object& object)
{
    // A game object is its own owner and a component maps to its game object; anything else gives
    // null and is cloned alone.
    if (auto* gameObject = dynamic_cast<Vezud::GameObject*>(&object))
        return gameObject;
    if (auto* component = dynamic_cast<Vezud::Component*>(&object))
        return component->GetGameObjectPtr();
    return nullptr;
}

Object* ProduceCloneShell(Object& object)
{
    // The copy starts with default data; its fields arrive later from the serialized original.
    Object* copy = ProduceObject(object.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    // A script component needs its script before its script fields can be read.
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();
    if (copy != nullptr && hooks != nullptr && copy->IsDerivedFrom(kMonoBehaviourClassID))
        hooks->setScript(static_cast<Vezud::Component&>(*copy),
                         hooks->getScript(static_cast<Vezud::Component&>(object)));
    return copy;
}

void ProduceSingleClone(Object& object, TempRemapTable& table)
{
    // A class that cannot be produced adds no pair to the table.
    if (Object* copy = ProduceCloneShell(object))
        table.Append(object.GetInstanceID(), copy->GetInstanceID());
}

Transform* ProduceHierarchyClones(Vezud::GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    auto* copy = ProduceObject<Vezud::GameObject>();
    // The game object's pair comes before its components', and each child's pairs follow; Sort
    // later reorders them by source ID.
    table.Append(gameObject.GetInstanceID(), copy->GetInstanceID());
    Vezud::GameObject::Container& source = gameObject.GetComponentContainerInternal();
    Vezud::GameObject::Container& target = copy->GetComponentContainerInternal();
    // Each copy lands at its source's index, so component order is kept; skipped slots stay null
    // until the erase below.
    target.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i)
    {
        Vezud::Component* component = source[i].second.Get();
        if (component == nullptr)
            continue;
        auto* componentCopy = static_cast<Vezud::Component*>(ProduceCloneShell(*component));
        if (componentCopy == nullptr)
            continue;
        target[i].first = source[i].first;
        target[i].second.Set(componentCopy);
        // The copy is tied to the new game object, not the source's.
        componentCopy->SetGameObjectInternal(copy);
        table.Append(component->GetInstanceID(), componentCopy->GetInstanceID());
    }
    // Entries whose component could not be resolved are dropped rather than left empty.
    target.erase(std::remove_if(target.begin(), target.end(),
                                [](Vezud::GameObject::ComponentPair& entry) { return entry.second.Get() == nullptr; }),
                 target.end());
    // Without a source transform no children are walked and the caller gets null.
    if (transform == nullptr)
        return nullptr;
    auto* transformCopy = static_cast<Transform*>(copy->QueryComponentExact(Transform::GetClassIDStatic()));
    if (transformCopy == nullptr)
        return nullptr;
    Transform::TransformList& children = transformCopy->GetChildrenInternal();
    // Cleared so the list holds only the copies attached below.
    children.clear();
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Vezud::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        // Recursion follows the hierarchy depth; a child whose copy has no transform is cloned but
        // not attached under the new parent.
        if (Transform* childCopy = ProduceHierarchyClones(*childObject, child, table))
        {
            // Links both ways: the child's parent and the parent's children list.
            childCopy->SetParentInternal(transformCopy);
            children.emplace_back();
            children.back().Set(childCopy);
        }
    }
    return transformCopy;
}

void CollectAndProduceClones(Object& source, TempRemapTable& table)
{
    table.Reserve(64);
    if (Vezud::GameObject* root = GetGameObjectOf(source))
        ProduceHierarchyClones(*root, static_cast<Transform*>(root->QueryComponentExact(Transform::GetClassIDStatic())),
                               table);
    else
        ProduceSingleClone(source, table);
    // Appended in production order: sorting once replaces an insertion at each pair's place.
    table.Sort();
}

void AppendCloneSuffix(Object& copy)
{
    // Example: "Enemy" becomes "Enemy(Clone)"; only the returned copy is renamed, not the other
    // copies in the table.
    copy.SetName((copy.GetName() + "(Clone)").c_str());
}
} // namespace

Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    CollectAndProduceClones(source, table);
    BlockMemoryCacheWriter writer(kMemSerializationTemp);
    RemapFunctorTempRemapTable functor(table);
    ReferenceRemapTransfer remap(functor, true, kSkipHierarchyReferences);
    // The pairs are visited in source-ID order, and one writer is reused for every pair.
    for (const TempRemapTable::Pair& pair : table.GetPairs())
    {
        Object* original = InstanceIDToObject(pair.first);
        Object* copy = InstanceIDToObject(pair.second);
        if (original == nullptr || copy == nullptr)
            continue;
        BinaryWriteTransfer write(kSkipHierarchyReferences);
        write.SetWriter(writer);
        original->WriteBinary(write);
        write.CompleteWriting();

        // The reader takes the writer's blocks and length after CompleteWriting, so it reads
        // exactly what this pair wrote.
        MemoryCacherReadBlocks reader(writer.GetBlocks(), writer.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        BinaryReadTransfer read(kSkipHierarchyReferences);
        read.GetCachedReader().InitRead(reader, 0, writer.GetFileLength());
        copy->ReadBinary(read);
        read.GetCachedReader().EndReading();

        if (auto* gameObject = dynamic_cast<Vezud::GameObject*>(copy))
            gameObject->SetActiveFlagInternal(true);
        // References to cloned objects now point at the copies; all others still point at what
        // they pointed at before.
        copy->RemapReferences(remap);
    }
    // Returns the copy of source itself, which is a component copy when source is a component.
    return InstanceIDToObject(table.Find(source.GetInstanceID()));
}

void AwakeClonedObjects(TempRemapTable& table)
{
    AwakeBuckets queue;
    for (const TempRemapTable::Pair& pair : table.GetPairs())
        if (Object* copy = InstanceIDToObject(pair.second))
        {
            copy->SetHideFlags(0);
            queue.Add(*copy);
        }
    // The awake runs once, after every copy has its data and remapped references.
    queue.Awake(kInstantiateOrCreateFromCode);
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    Object* copy = CloneObjectImpl(source, table);
    // Naming happens before the awake.
    if (copy != nullptr)
        AppendCloneSuffix(*copy);
    AwakeClonedObjects(table);
    return copy;
}

Object* InstantiateObjectWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                      TempRemapTable& table)
{
    Object* copy = CloneObjectImpl(source, table);
    if (copy == nullptr)
        return nullptr;
    AppendCloneSuffix(*copy);
    // For a component source, the copy's game object is the one placed.
    if (Vezud::GameObject* gameObject = GetGameObjectOf(*copy))
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
    return copy;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    // The same caller-owned table then drives the awake.
    Object* copy = InstantiateObjectWithoutAwake(source, position, rotation, table);
    if (copy == nullptr)
        return nullptr;
    AwakeClonedObjects(table);
    return copy;
}
