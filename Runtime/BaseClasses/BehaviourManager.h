#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

class Behaviour;
class BehaviourCallList;

// A behaviour's place in one call list of a manager. A node is in at most one list at a time; unlinking it is
// all it takes to leave the manager.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr)
        : m_Data(owner)
    {
    }
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_List != nullptr; }
    Behaviour* GetData() const { return m_Data; }
    void SetData(Behaviour* owner) { m_Data = owner; }
    void RemoveFromList();

private:
    friend class BehaviourCallList;
    Behaviour* m_Data;
    BehaviourCallList* m_List = nullptr;
    size_t m_Index = 0;
};

// The nodes of one list in order, in one array so that a pass reads the behaviours one after the other. A node
// that leaves empties its slot; the empty slots are dropped when the manager compacts the list between passes.
class BehaviourCallList
{
public:
    BehaviourCallList() = default;
    // Every node still in the list ends unlinked; the behaviours are untouched.
    ~BehaviourCallList();
    BehaviourCallList(const BehaviourCallList&) = delete;
    BehaviourCallList& operator=(const BehaviourCallList&) = delete;

    // Appends the node, unlinking it first from wherever it was.
    void PushBack(BehaviourListNode& node);
    void Remove(BehaviourListNode& node);
    // Moves every node of other, in order, to the end of this list.
    void AppendAll(BehaviourCallList& other);
    // Drops the empty slots, keeping the order.
    void Compact();

    // Slots, empty ones included; an empty slot holds null.
    size_t GetSlotCount() const { return m_Entries.size(); }
    Behaviour* GetOwnerAt(size_t slot) const { return m_Entries[slot].owner; }
    size_t GetNodeCount() const { return m_Entries.size() - m_EmptySlots; }

private:
    struct Entry
    {
        Behaviour* owner;
        BehaviourListNode* node;
    };
    std::vector<Entry, STLAllocator<Entry, kMemDefault>> m_Entries;
    size_t m_EmptySlots = 0;
};

// Per-frame call lists by execution-order key. Behaviours may register, unregister, enable, disable or destroy
// any behaviour, the running one included, while a pass is in progress.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Joins the pending list of the key: a behaviour registered during a pass is called from the next one on.
    void AddBehaviour(BehaviourListNode& node, int key);
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

protected:
    template <class Call> void CommonUpdate(Call call);

private:
    struct Lists
    {
        BehaviourCallList* main;
        BehaviourCallList* pending;
    };
    typedef std::map<int, Lists, std::less<int>, STLAllocator<std::pair<const int, Lists>, kMemDefault>> ListMap;
    ListMap m_Lists;
    int m_PassDepth = 0;
};

template <class Call> void BaseBehaviourManager::CommonUpdate(Call call)
{
    // A pass started from inside a pass only calls what is registered; the outer pass keeps its slots.
    if (m_PassDepth == 0)
        for (ListMap::value_type& entry : m_Lists)
        {
            entry.second.main->Compact();
            entry.second.main->AppendAll(*entry.second.pending);
        }
    ++m_PassDepth;
    for (ListMap::value_type& entry : m_Lists)
    {
        // Newcomers wait in the pending list, so the main list does not grow during the pass; a node that
        // leaves empties its slot, so a behaviour unregistered before its turn is not called.
        const BehaviourCallList& main = *entry.second.main;
        const size_t count = main.GetSlotCount();
        for (size_t slot = 0; slot < count; ++slot)
            if (Behaviour* behaviour = main.GetOwnerAt(slot))
                call(*behaviour);
    }
    --m_PassDepth;
}

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& BehaviourManagerInstance();
FixedBehaviourManager& FixedBehaviourManagerInstance();
LateBehaviourManager& LateBehaviourManagerInstance();
UpdateManager& UpdateManagerInstance();
// False between DestroyBehaviourManagers and the next CreateBehaviourManagers.
bool BehaviourManagersExist();

void CreateBehaviourManagers();
void DestroyBehaviourManagers();
