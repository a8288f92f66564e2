/*
 * Holds the four global managers and the call-list operations they run on. Each manager keeps a
 * main list that passes walk and a pending list that AddBehaviour fills, one pair per
 * execution-order key. At the start of an outer pass, CommonUpdate in the header compacts each
 * main list and moves its pending nodes to the end. A node records its list and slot, so leaving
 * just empties that slot; only Compact reclaims slots. The instance accessors dereference the
 * globals unchecked, so CreateBehaviourManagers must run before any behaviour registers.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Behaviour.h"

namespace
{
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;
} // namespace

void BehaviourListNode::RemoveFromList()
{
    // Removing a node that is in no list does nothing, so double removal is harmless.
    if (m_List != nullptr)
        m_List->Remove(*this);
}

BehaviourCallList::~BehaviourCallList()
{
    // Clears each live node's back pointer so a node that outlives the list never calls Remove on
    // it.
    for (Entry& entry : m_Entries)
        if (entry.node != nullptr)
            entry.node->m_List = nullptr;
}

void BehaviourCallList::PushBack(BehaviourListNode& node)
{
    // Unlinking first keeps a node in one list only; re-adding leaves an empty slot behind.
    // Compaction example: 40 empty of 70 slots compacts (40 ≥ 32, 80 ≥ 70), but 40 of 100 does
    // not.
    node.RemoveFromList();
    // Lists that no pass compacts (nodes joining and leaving between passes) stay bounded.
    if (m_EmptySlots >= 32 && m_EmptySlots * 2 >= m_Entries.size())
        Compact();
    // The index is taken after any compaction, since Compact renumbers the slots.
    node.m_List = this;
    node.m_Index = m_Entries.size();
    m_Entries.push_back(Entry{node.m_Data, &node});
}

void BehaviourCallList::Remove(BehaviourListNode& node)
{
    // m_Index must be the node's current slot here; nulling instead of erasing keeps later indexes
    // and a running pass's slot count valid.
    Entry& entry = m_Entries[node.m_Index];
    entry.owner = nullptr;
    entry.node = nullptr;
    ++m_EmptySlots;
    node.m_List = nullptr;
}

void BehaviourCallList::AppendAll(BehaviourCallList& other)
{
    if (&other == this)
        return;
    // Only live nodes move, in order, each renumbered to its new slot at the end of this list; the
    // empty slots of other are dropped.
    for (Entry& entry : other.m_Entries)
    {
        if (entry.node == nullptr)
            continue;
        entry.node->m_List = this;
        entry.node->m_Index = m_Entries.size();
        m_Entries.push_back(entry);
    }
    other.m_Entries.clear();
    other.m_EmptySlots = 0;
}

void BehaviourCallList::Compact()
{
    if (m_EmptySlots == 0)
        return;
    // Example: slots [a, null, b] become [a, b], and b's node index changes from 2 to 1.
    size_t kept = 0;
    for (Entry& entry : m_Entries)
    {
        if (entry.node == nullptr)
            continue;
        entry.node->m_Index = kept;
        m_Entries[kept++] = entry;
    }
    m_Entries.resize(kept);
    m_EmptySlots = 0;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (ListMap::value_type& entry : m_Lists)
    {
        // Unlinks every node; the behaviours are untouched.
        VezudDelete(entry.second.main, kMemDefault);
        VezudDelete(entry.second.pending, kMemDefault);
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int key)
{
    // The map orders keys as ints, so passes walk key -1 before 0 before 100; a key's first
    // registration creates both its lists.
    ListMap::iterator found = m_Lists.find(key);
    if (found == m_Lists.end())
    {
        Lists lists;
        lists.main = VEZUD_NEW(BehaviourCallList, kMemDefault)();
        lists.pending = VEZUD_NEW(BehaviourCallList, kMemDefault)();
        found = m_Lists.insert(std::make_pair(key, lists)).first;
    }
    // Always pending, even between passes; the node joins main at the start of the next outer
    // pass.
    found->second.pending->PushBack(node);
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

BehaviourManager& BehaviourManagerInstance()
{
    // No null check: callers must run CreateBehaviourManagers first.
    return *s_BehaviourManager;
}

FixedBehaviourManager& FixedBehaviourManagerInstance()
{
    return *s_FixedBehaviourManager;
}

LateBehaviourManager& LateBehaviourManagerInstance()
{
    return *s_LateBehaviourManager;
}

UpdateManager& UpdateManagerInstance()
{
    return *s_UpdateManager;
}

bool BehaviourManagersExist()
{
    // Only the first pointer is tested; creation and destruction set all four together.
    return s_BehaviourManager != nullptr;
}

void CreateBehaviourManagers()
{
    // A repeated call keeps the existing managers and their registrations.
    if (BehaviourManagersExist())
        return;
    s_BehaviourManager = VEZUD_NEW(BehaviourManager, kMemDefault)();
    s_FixedBehaviourManager = VEZUD_NEW(FixedBehaviourManager, kMemDefault)();
    s_LateBehaviourManager = VEZUD_NEW(LateBehaviourManager, kMemDefault)();
    s_UpdateManager = VEZUD_NEW(UpdateManager, kMemDefault)();
}

void DestroyBehaviourManagers()
{
    VezudDelete(s_BehaviourManager, kMemDefault);
    VezudDelete(s_FixedBehaviourManager, kMemDefault);
    VezudDelete(s_LateBehaviourManager, kMemDefault);
    VezudDelete(s_UpdateManager, kMemDefault);
    // Nulling after deletion makes BehaviourManagersExist false and lets CreateBehaviourManagers
    // build new managers.
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}
