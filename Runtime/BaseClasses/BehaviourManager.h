#pragma once

#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;
typedef ListHead<Behaviour> BehaviourList;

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
        BehaviourList* main;
        BehaviourList* pending;
    };
    typedef std::map<int, Lists, std::less<int>, STLAllocator<std::pair<const int, Lists>, kMemDefault>> ListMap;
    ListMap m_Lists;
};

template <class Call> void BaseBehaviourManager::CommonUpdate(Call call)
{
    for (ListMap::value_type& entry : m_Lists)
        entry.second.main->AppendAll(*entry.second.pending);
    for (ListMap::value_type& entry : m_Lists)
    {
        BehaviourList& main = *entry.second.main;
        // Nodes move back to the main list one by one before their call; an unregistered node simply leaves
        // whichever list holds it.
        BehaviourList remaining;
        remaining.Swap(main);
        while (BehaviourListNode* node = remaining.MoveFirstToBackOf(main))
            call(*node->GetData());
    }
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
