/*
 * Tests that a behaviour's registration follows its enabled and active state. They also check that
 * passes run behaviours by key, then by registration order, even while the lists change during a
 * pass. ProbeBehaviour puts one node under its key in each of three managers and logs every call
 * into the shared s_Calls, while s_ManagerCalls counts joins and leaves. Its optional action runs
 * inside Update to change state mid-pass. The fixture resets both globals when registering the
 * class, and Pass runs one update pass and joins the log for comparison.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Testing/SceneTestSetup.h"

using Vezud::GameObject;

namespace
{
// Shared by every probe, so one vector shows the order of calls across behaviours.
std::vector<std::string> s_Calls;
// Counts joins and leaves alike, so a zero shows that a state change touched neither.
int s_ManagerCalls = 0;

// Joins the Update, FixedUpdate and LateUpdate lists under its key; its update runs a test action.
class ProbeBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(ProbeBehaviour, Behaviour, 211, false)
public:
    // Each node's owner is this probe; that pointer is what a pass hands to the call.
    ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode)
        : Behaviour(label, mode)
        , m_UpdateNode(this)
        , m_FixedNode(this)
        , m_LateNode(this)
    {
    }

    void AddToManager() override
    {
        ++s_ManagerCalls;
        // The same key in all three managers, so fixed and late passes follow the update order.
        BehaviourManagerInstance().AddBehaviour(m_UpdateNode, m_Key);
        FixedBehaviourManagerInstance().AddBehaviour(m_FixedNode, m_Key);
        LateBehaviourManagerInstance().AddBehaviour(m_LateNode, m_Key);
    }
    void RemoveFromManager() override
    {
        ++s_ManagerCalls;
        BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
        BaseBehaviourManager::RemoveBehaviour(m_FixedNode);
        BaseBehaviourManager::RemoveBehaviour(m_LateNode);
    }
    void Update() override
    {
        // Logged before the action runs, so a behaviour that disables or destroys itself still
        // shows in this pass.
        s_Calls.push_back(m_Label);
        if (m_Action)
            m_Action(*this);
    }
    void FixedUpdate() override { s_Calls.push_back("fixed " + m_Label); }
    void LateUpdate() override { s_Calls.push_back("late " + m_Label); }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
    int m_Key = 0;
    std::string m_Label;
    std::function<void(ProbeBehaviour&)> m_Action;
};
IMPLEMENT_OBJECT_CLASS(ProbeBehaviour)

class BehaviourTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassLifecycleCallbacks(ProbeBehaviour::GetClassIDStatic(), &ProbeBehaviour::RegisterClass, nullptr,
                                        nullptr);
        s_Calls.clear();
        s_ManagerCalls = 0;
    }

    ProbeBehaviour* Add(GameObject* gameObject, const char* label, int key = 0, bool enabled = true)
    {
        // Key and label are set before SetEnabled and attachment, since AddToManager reads m_Key.
        ProbeBehaviour* behaviour = ProduceObject<ProbeBehaviour>();
        behaviour->m_Label = label;
        behaviour->m_Key = key;
        behaviour->SetEnabled(enabled);
        gameObject->AddComponentInternal(behaviour);
        return behaviour;
    }

    std::string Pass()
    {
        s_Calls.clear();
        // Only the update manager runs here; the fixed and late managers are driven directly where
        // a test needs them.
        BehaviourManagerInstance().Update();
        std::string joined;
        for (const std::string& call : s_Calls)
            joined += (joined.empty() ? "" : " ") + call;
        return joined;
    }
};
} // namespace

TEST_F(BehaviourTest, KeysAscendThenRegistrationOrder)
{
    GameObject* go = MakeGameObject("go");
    Add(go, "k100", 100);
    Add(go, "a0", 0);
    Add(go, "m1", -1);
    Add(go, "b0", 0);
    // Key -1 runs first, then the two key-0 probes in the order added, then key 100.
    EXPECT_EQ(Pass(), "m1 a0 b0 k100");
    // A second pass keeps the order through compaction and the pending merge.
    EXPECT_EQ(Pass(), "m1 a0 b0 k100");

    s_Calls.clear();
    FixedBehaviourManagerInstance().Update();
    LateBehaviourManagerInstance().Update();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"fixed m1", "fixed a0", "fixed b0", "fixed k100", "late m1", "late a0",
                                                 "late b0", "late k100"}));
}

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActive)
{
    // Created inactive, so adding an enabled probe does not register it.
    GameObject* go = MakeGameObject("go", false);
    ProbeBehaviour* a = Add(go, "a");
    EXPECT_FALSE(a->IsAddedToManager());
    EXPECT_EQ(s_ManagerCalls, 0);
    EXPECT_EQ(Pass(), "");

    go->Activate();
    EXPECT_TRUE(a->IsAddedToManager());
    EXPECT_EQ(Pass(), "a");

    // The current value changes nothing.
    s_ManagerCalls = 0;
    a->SetEnabled(true);
    EXPECT_EQ(s_ManagerCalls, 0);

    a->SetEnabled(false);
    EXPECT_FALSE(a->IsAddedToManager());
    EXPECT_EQ(Pass(), "");
    a->SetEnabled(true);
    go->Deactivate();
    EXPECT_FALSE(a->IsAddedToManager());
    EXPECT_FALSE(a->m_UpdateNode.IsInList());
    EXPECT_EQ(Pass(), "");
    a->SetEnabled(false);
    go->Activate();
    EXPECT_FALSE(a->IsAddedToManager());
}

// Mutations of the lists from inside an update pass.
TEST_F(BehaviourTest, DisablingDuringThePass)
{
    GameObject* go = MakeGameObject("go");
    ProbeBehaviour* a = Add(go, "a");
    ProbeBehaviour* b = Add(go, "b");
    ProbeBehaviour* c = Add(go, "c");
    // a disables itself, b disables the later c: c is skipped in this pass.
    a->m_Action = [](ProbeBehaviour& self) { self.SetEnabled(false); };
    b->m_Action = [c](ProbeBehaviour&) { c->SetEnabled(false); };
    // a is emptied only after its own call, while c is emptied before its turn and skipped.
    EXPECT_EQ(Pass(), "a b");
    EXPECT_FALSE(a->m_UpdateNode.IsInList());
    EXPECT_FALSE(c->m_UpdateNode.IsInList());
    b->m_Action = nullptr;
    EXPECT_EQ(Pass(), "b");

    // Disabling one already called this pass takes effect from the next.
    a->m_Action = nullptr;
    a->SetEnabled(true);
    // The re-enabled a joins through the pending list, so it now runs after b.
    EXPECT_EQ(Pass(), "b a");
    a->m_Action = [b](ProbeBehaviour&) { b->SetEnabled(false); };
    // b is disabled after its call, so it runs once more here and is missing from the next pass.
    EXPECT_EQ(Pass(), "b a");
    EXPECT_EQ(Pass(), "a");
}

TEST_F(BehaviourTest, EnablingDuringThePassWaitsForTheNext)
{
    GameObject* go = MakeGameObject("go");
    ProbeBehaviour* a = Add(go, "a");
    ProbeBehaviour* sleeper = Add(go, "sleeper", 0, false);
    Add(go, "b");
    Add(go, "early", -5);
    a->m_Action = [sleeper](ProbeBehaviour& self)
    {
        sleeper->SetEnabled(true);
        self.m_Action = nullptr;
    };
    // sleeper is enabled during a's call but waits in pending, so it does not run yet.
    EXPECT_EQ(Pass(), "early a b");
    // After everything registered before it under the same key.
    EXPECT_EQ(Pass(), "early a b sleeper");

    // Leaving and rejoining inside its own update moves a behaviour to the end, from the next pass on.
    a->m_Action = [](ProbeBehaviour& self)
    {
        self.SetEnabled(false);
        self.SetEnabled(true);
        self.m_Action = nullptr;
    };
    // a's old slot empties and its node goes to pending, so this pass, where a already ran, is
    // unchanged.
    EXPECT_EQ(Pass(), "early a b sleeper");
    // early still leads by key -5, and a now follows everything else under key 0.
    EXPECT_EQ(Pass(), "early b sleeper a");
}

TEST_F(BehaviourTest, DestroyingDuringThePass)
{
    GameObject* go = MakeGameObject("go");
    ProbeBehaviour* a = Add(go, "a");
    ProbeBehaviour* b = Add(go, "b");
    ProbeBehaviour* c = Add(go, "c");
    Add(go, "d");
    ProbeBehaviour* later = Add(go, "later", 10);
    // b destroys itself and the not yet called c; the node of each leaves its list with the object.
    // The action lives in the behaviour it destroys: the destruction comes last.
    b->m_Action = [go, c, later](ProbeBehaviour& self)
    {
        // later has key 10, so disabling it here removes it before its key is reached.
        later->SetEnabled(false);
        go->RemoveComponentAtIndex(go->IndexOfComponent(c));
        Object::DestroyLocked(c);
        go->RemoveComponentAtIndex(go->IndexOfComponent(&self));
        Object::DestroyLocked(&self);
    };
    // b appears because it logs before its action; c and later are skipped, and d still runs.
    EXPECT_EQ(Pass(), "a b d");
    EXPECT_EQ(Pass(), "a d");

    // Deactivating the game object from an update unregisters every behaviour of it, the caller included.
    GameObject* other = MakeGameObject("other");
    Add(other, "x");
    a->m_Action = [go](ProbeBehaviour&) { go->Deactivate(); };
    // d shares the deactivated object and has not been called, so it is skipped too; only x runs
    // from then on.
    EXPECT_EQ(Pass(), "a x");
    EXPECT_EQ(Pass(), "x");
}

TEST_F(BehaviourTest, DestroyingTheManagersUnlinksTheNodes)
{
    GameObject* go = MakeGameObject("go");
    ProbeBehaviour* a = Add(go, "a");
    ProbeBehaviour* b = Add(go, "b", 3);
    // This pass moves a and b into the main lists, so destruction covers both main and pending
    // lists.
    Pass();
    Add(go, "pending");
    DestroyBehaviourManagers();
    EXPECT_FALSE(a->m_UpdateNode.IsInList());
    EXPECT_FALSE(b->m_FixedNode.IsInList());
    // Destroying managers only unlinks nodes; the behaviours keep their added flag.
    EXPECT_TRUE(a->IsAddedToManager());
    CreateBehaviourManagers();
}

TEST_F(BehaviourTest, EnabledFlagRoundTrips)
{
    GameObject* go = MakeGameObject("go");
    ProbeBehaviour* a = Add(go, "a", 0, false);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*a, bytes);
    // m_GameObject (file ID and path ID), m_Enabled and alignment.
    EXPECT_EQ(bytes.size(), 12u);
    ProbeBehaviour* copy = ProduceObject<ProbeBehaviour>();
    // ASSERT stops the test if reading fails, before the checks examine an unread copy.
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(copy->GetGameObjectInstanceID(), go->GetInstanceID());
}
