/*
 * Tests GameObject and Component through a probe component that logs each lifecycle hook and
 * handled message into one shared event list, together with its label and whether its game object
 * was active at that moment. Each test builds objects with the SceneTest fixture, runs an
 * operation, then drains the list with TakeEvents and compares exact sequences, so the order of
 * notifications is checked as well as their content. The tests cover adding, querying and removing
 * components, activation and the active lists, recursive activation, layer and tag, the
 * supported-message mask, consistency repair and serialization.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

using Vezud::Component;
using Vezud::GameObject;

namespace
{
// Global so the static message handlers can reach it; RegisterTestClasses clears it so each test
// starts with no events.
std::vector<std::string> s_Events;

// Records its hooks and the messages it handles, with its game object's active state at the time.
class ProbeComponent : public Component
{
    // Class ID 210; the consistency and transfer tests use this number literally.
    DECLARE_OBJECT_CLASS(ProbeComponent, Component, 210, false)
public:
    ProbeComponent(MemoryLabel label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    void OnAfterLoad(int mode) override { Record(Format("load %d", mode)); }
    void Deactivate(int mode) override { Record(Format("deactivate %d", mode)); }
    void WillDestroyGameObject() override { Record("will destroy"); }
    void SupportedMessagesDidChange(int mask) override { Record(Format("mask %d", mask)); }
    // Returns m_Supported, so a test decides which bits this component adds to its game object's
    // mask.
    int GetSupportedMessages() override { return m_Supported; }

    void Record(const std::string& what)
    {
        const GameObject* go = GetGameObjectPtr();
        // Entries read "label what", plus " active" when the game object is active; for example,
        // probe "b" loaded with mode 8 under an active object gives "b load 8 active".
        s_Events.push_back(m_Label + " " + what + (go != nullptr && go->IsActive() ? " active" : ""));
    }

    static void InitializeClass()
    {
        // With kComponentMessageParameter the payload pointer carries the added component; the
        // tests show that every probe on the game object receives this, the new one included.
        RegisterMessageHandler(GetClassIDStatic(), kDidAddComponent, &OnDidAdd, kComponentMessageParameter);
        // Parameter type 0: the payload is not read.
        RegisterMessageHandler(GetClassIDStatic(), kLayerChanged, &OnLayers, 0);
    }
    static void OnDidAdd(Object* receiver, int, MessagePayload& data)
    {
        auto* added = static_cast<Component*>(data.pointer);
        static_cast<ProbeComponent*>(receiver)->Record("added " + std::string(added->GetClassName()));
    }
    static void OnLayers(Object* receiver, int, MessagePayload&)
    {
        static_cast<ProbeComponent*>(receiver)->Record("layers");
    }

    std::string m_Label = "p";
    int m_Supported = 0;
};
IMPLEMENT_OBJECT_CLASS(ProbeComponent)

// Handles nothing.
class SilentComponent : public Component
{
    // No initializer is registered for this class, so it has no message handlers; the consistency
    // test uses it as a stray component.
    DECLARE_OBJECT_CLASS(SilentComponent, Component, 212, false)
public:
    SilentComponent(MemoryLabel label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(SilentComponent)

class GameObjectTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        // InitializeClass is passed so that the probe's two handlers enter the message table.
        RegisterClassLifecycleCallbacks(ProbeComponent::GetClassIDStatic(), &ProbeComponent::RegisterClass,
                                        &ProbeComponent::InitializeClass, nullptr);
        RegisterClassLifecycleCallbacks(SilentComponent::GetClassIDStatic(), &SilentComponent::RegisterClass, nullptr,
                                        nullptr);
        s_Events.clear();
    }
    static ProbeComponent* AddProbe(GameObject* go, const char* label)
    {
        // The expected events show that, after this call, the probe receives its load hook and
        // every probe receives kDidAddComponent.
        ProbeComponent* probe = ProduceObject<ProbeComponent>();
        probe->m_Label = label;
        go->AddComponentInternal(probe);
        return probe;
    }
    static std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        // Swapping drains the log, so the next check sees only newer events.
        events.swap(s_Events);
        return events;
    }
    typedef std::vector<std::string> Events;
};

// Linear scan of the active list comparing each node's game object.
bool InList(ListHead<GameObject>& list, GameObject* go)
{
    for (ListNode<GameObject>& node : list)
        if (node.GetData() == go)
            return true;
    return false;
}
} // namespace

TEST_F(GameObjectTest, AddingComponentsLoadsThemAndAnnouncesTheAddition)
{
    // The false argument leaves it inactive, so events carry no " active"; the later count of 3
    // shows a transform already sits at index 0.
    GameObject* go = MakeGameObject("go", false);
    AddProbe(go, "a");
    // Load mode 0 is kDefaultAfterLoad.
    EXPECT_EQ(TakeEvents(), (Events{"a load 0", "a added ProbeComponent"}));
    go->Activate();
    TakeEvents();
    // Under an active game object the new component loads with mode 8, kDidLoadFromActivation.
    ProbeComponent* b = AddProbe(go, "b");
    // The mask was computed at activation and stays 0, so no component hears of a change.
    EXPECT_EQ(TakeEvents(),
              (Events{"b load 8 active", "a added ProbeComponent active", "b added ProbeComponent active"}));
    EXPECT_EQ(b->GetGameObjectPtr(), go);
    // A component's name is its game object's name, and renaming the component renames the game
    // object.
    EXPECT_EQ(b->GetName(), "go");
    b->SetName("renamed");
    EXPECT_EQ(go->GetName(), "renamed");

    // Queries compare the stored class IDs.
    EXPECT_EQ(go->GetComponentCount(), 3);
    EXPECT_EQ(go->QueryComponentExact(ProbeComponent::GetClassIDStatic()), go->GetComponentPtrAtIndex(1));
    // Exact queries match only the stored concrete class ID, so the base Component ID finds
    // nothing.
    EXPECT_EQ(go->QueryComponentExact(Component::GetClassIDStatic()), nullptr);
    // A derived query returns the first entry that derives from the class: the transform at index
    // 0.
    EXPECT_EQ(go->QueryComponentDerived(Component::GetClassIDStatic()), &TransformOf(go));
    EXPECT_EQ(go->CountComponentsDerivedFrom(Component::GetClassIDStatic()), 3);
    EXPECT_EQ(go->IndexOfComponent(b), 2);

    // Erasing index 1 removes probe "a" and shifts "b" from 2 down to 1.
    go->RemoveComponentAtIndex(1);
    EXPECT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->IndexOfComponent(b), 1);
    ProbeComponent* alone = ProduceObject<ProbeComponent>();
    // Without a game object the name falls back to the class name and the object counts as
    // inactive.
    EXPECT_EQ(alone->GetName(), "ProbeComponent");
    EXPECT_FALSE(alone->IsGameObjectActive());
}

TEST_F(GameObjectTest, ActivationAndDeactivation)
{
    GameObject* go = MakeGameObject("go", false);
    AddProbe(go, "a");
    TakeEvents();
    go->Activate();
    // Tag 0 places the game object on the untagged list.
    EXPECT_EQ(TakeEvents(), (Events{"a load 8 active"}));
    EXPECT_TRUE(InList(ActiveGameObjectLists().untagged, go));
    // A second Activate on an active object sends nothing.
    go->Activate();
    EXPECT_TRUE(TakeEvents().empty());

    // Components see their game object already inactive.
    go->Deactivate(kDeactivateToKeepAcrossLevels);
    // The mode reaches the component unchanged: 1 is kDeactivateToKeepAcrossLevels.
    EXPECT_EQ(TakeEvents(), (Events{"a deactivate 1"}));
    EXPECT_FALSE(InList(ActiveGameObjectLists().untagged, go));
    go->Deactivate();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(go->GetSupportedMessages(), 0);

    // Persistent game objects are refused.
    LogCapture log;
    // With the persistent bit set, Activate logs an error and leaves the object inactive.
    go->SetPersistentBit(true);
    go->Activate();
    EXPECT_TRUE(log.Contains("GameObjects stored in assets can not be made active! (go)"));
    EXPECT_FALSE(go->IsActive());
    go->SetPersistentBit(false);

    go->Activate();
    TakeEvents();
    // WillDestroy deactivates with mode 3, kWillDestroyGameObjectDeactivate, then calls
    // WillDestroyGameObject.
    go->WillDestroy();
    EXPECT_EQ(TakeEvents(), (Events{"a deactivate 3", "a will destroy"}));
    EXPECT_TRUE(go->IsDestroying());
}

TEST_F(GameObjectTest, RecursiveActivationNotifiesChildrenFirst)
{
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child");
    GameObject* grandchild = MakeGameObject("grandchild");
    TransformOf(child).SetParent(&TransformOf(root));
    TransformOf(grandchild).SetParent(&TransformOf(child));
    AddProbe(root, "r");
    AddProbe(child, "c");
    AddProbe(grandchild, "g");
    TakeEvents();

    // Already active: notified again; the flags are all set before any component hears of it.
    root->SetActiveRecursively(true);
    // Notifications run grandchild, child, root, and all carry " active" because every flag is set
    // before the first hook.
    EXPECT_EQ(TakeEvents(), (Events{"g load 8 active", "c load 8 active", "r load 8 active"}));
    root->SetActiveRecursively(false);
    EXPECT_EQ(TakeEvents(), (Events{"g deactivate 0", "c deactivate 0", "r deactivate 0"}));
    EXPECT_FALSE(grandchild->IsActive());
    // All three game objects leave the untagged list.
    EXPECT_TRUE(ActiveGameObjectLists().untagged.IsEmpty());
}

TEST_F(GameObjectTest, LayerAndTag)
{
    GameObject* go = MakeGameObject("go");
    AddProbe(go, "a");
    TakeEvents();
    LogCapture log;
    // Both values fall outside [0, 31]; each is logged and rejected, the layer stays 0 and no
    // message is sent.
    for (int bad : {32, -1})
    {
        go->SetLayer(bad);
        EXPECT_TRUE(
            log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        log.Clear();
    }
    EXPECT_EQ(go->GetLayer(), 0u);
    EXPECT_TRUE(TakeEvents().empty());
    go->SetLayer(31);
    EXPECT_EQ(go->GetLayer(), 31u);
    EXPECT_EQ(TakeEvents(), (Events{"a layers active"}));

    // Changing the tag also sends kLayerChanged and moves an active game object from the untagged
    // list to the tagged list.
    go->SetTag(5);
    EXPECT_TRUE(InList(ActiveGameObjectLists().tagged, go));
    EXPECT_FALSE(InList(ActiveGameObjectLists().untagged, go));
    EXPECT_EQ(TakeEvents(), (Events{"a layers active"}));
    go->SetTag(0);
    EXPECT_TRUE(InList(ActiveGameObjectLists().untagged, go));

    GameObject* sleeping = MakeGameObject("sleeping", false);
    sleeping->SetTag(7);
    // An inactive game object is not linked into any list when its tag changes.
    EXPECT_FALSE(sleeping->GetActiveListNode().IsInList());
}

TEST_F(GameObjectTest, SupportedMessagesMask)
{
    GameObject* go = MakeGameObject("go", false);
    ProbeComponent* a = AddProbe(go, "a");
    a->m_Supported = kSupportsCollisionStay;
    // While inactive this only resets the mask to kSupportedMessagesNotComputed and notifies
    // nobody.
    go->SupportedMessagesChanged();
    EXPECT_EQ(go->GetSupportedMessagesInternal(), kSupportedMessagesNotComputed);
    // A reader recomputes on demand.
    EXPECT_EQ(go->GetSupportedMessages(), kSupportsCollisionStay);
    go->Activate();
    TakeEvents();
    ProbeComponent* b = AddProbe(go, "b");
    b->m_Supported = kSupportsOnWillRenderObject;
    TakeEvents();
    // Now active, the mask is recomputed as 1 | 16 = 17 and every component hears it in list
    // order; the next call finds it unchanged and stays silent.
    go->SupportedMessagesChanged();
    EXPECT_EQ(TakeEvents(), (Events{"a mask 17 active", "b mask 17 active"}));
    go->SupportedMessagesChanged();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(GameObjectTest, ConsistencyRepairs)
{
    LogCapture log;
    // Produced without MakeGameObject, it has no transform, so repair appends one.
    GameObject* go = ProduceObject<GameObject>();
    GameObject* other = MakeGameObject("other");
    ProbeComponent* own = ProduceObject<ProbeComponent>();
    ProbeComponent* broken = ProduceObject<ProbeComponent>();
    ProbeComponent* foreign = AddProbe(other, "foreign");
    GameObject::Container& list = go->GetComponentContainerInternal();
    // Builds raw list entries, bypassing AddComponentInternal, so no hooks run and no
    // back-references are set.
    auto entry = [](int classID, SInt32 instanceID)
    {
        GameObject::ComponentPair pair;
        pair.first = classID;
        pair.second.SetInstanceID(instanceID);
        return pair;
    };
    own->SetGameObjectInternal(go);
    // Entries: "own", which points back to go; an ID with no object behind it; "broken", which has
    // no game object; "foreign", which belongs to "other".
    list.push_back(entry(210, own->GetInstanceID()));
    list.push_back(entry(210, -999998));
    list.push_back(entry(210, broken->GetInstanceID()));
    list.push_back(entry(210, foreign->GetInstanceID()));
    go->CheckConsistency();
    EXPECT_TRUE(log.Contains("Component ProbeComponent could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Contains("Component (ProbeComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(log.Contains("Failed to load component (ProbeComponent)! Removing it!"));
    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));
    // Repair keeps "own", keeps "broken" and points it back at go, drops the other two and appends
    // a transform; "foreign" stays at index 1 of "other".
    ASSERT_EQ(go->GetComponentCount(), 3);
    EXPECT_EQ(go->GetComponentPtrAtIndex(0), own);
    EXPECT_EQ(go->GetComponentPtrAtIndex(1), broken);
    EXPECT_EQ(broken->GetGameObjectPtr(), go);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(2), Transform::GetClassIDStatic());
    EXPECT_EQ(foreign->GetHideFlags(), 13);
    EXPECT_EQ(other->IndexOfComponent(foreign), 1);

    // A component whose game object does not list it is added back.
    SilentComponent* stray = ProduceObject<SilentComponent>();
    stray->SetGameObjectInternal(go);
    // Component::CheckConsistency adds the component to its game object's list when it is missing,
    // here after the three existing entries.
    stray->CheckConsistency();
    EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component SilentComponent. Fixing."));
    EXPECT_EQ(go->IndexOfComponent(stray), 3);
}

TEST_F(GameObjectTest, TransferRoundTripAndCloneFlag)
{
    GameObject* go = MakeGameObject("hero");
    AddProbe(go, "a");
    go->SetLayer(9);
    // 20001 fits the UInt16 tag field.
    go->SetTag(20001);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*go, bytes);
    GameObject* copy = ProduceObject<GameObject>();
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    ASSERT_EQ(copy->GetComponentCount(), 2);
    EXPECT_EQ(copy->GetComponentClassIDAtIndex(1), 210);
    // The component list stores references, so the copy points at the original's transform.
    EXPECT_EQ(copy->GetComponentPtrAtIndex(0), &TransformOf(go));
    EXPECT_EQ(copy->GetLayer(), 9u);
    EXPECT_EQ(copy->GetTag(), 20001u);
    EXPECT_EQ(copy->GetName(), "hero");
    EXPECT_TRUE(copy->IsActive());

    // The clone flag leaves the component list out.
    SerializeBuffer flat;
    // kSkipHierarchyReferences leaves out the component list but still writes the name.
    WriteObjectToBuffer(*go, flat, kSkipHierarchyReferences);
    GameObject* clone = ProduceObject<GameObject>();
    ASSERT_TRUE(ReadObjectFromBuffer(*clone, flat.data(), flat.size(), kSkipHierarchyReferences));
    EXPECT_EQ(clone->GetComponentCount(), 0);
    EXPECT_EQ(clone->GetName(), "hero");
    SerializeBuffer componentBytes;
    WriteObjectToBuffer(*go->GetComponentPtrAtIndex(1), componentBytes, kSkipHierarchyReferences);
    // With this flag a component writes nothing at all.
    EXPECT_TRUE(componentBytes.empty());

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, nullptr, 0);
    go->BuildTypeTree(typeTree);
    std::string names;
    for (const TypeTree& child : tree.m_Children)
        names += child.m_Name + ":" + child.m_Type + " ";
    // Children come in transfer order, not in member declaration order: m_Name follows m_Layer,
    // and m_IsActive is stored as UInt8.
    EXPECT_EQ(names, "m_Component:vector m_Layer:UInt32 m_Name:string m_Tag:UInt16 m_IsActive:UInt8 ");
    EXPECT_EQ(tree.m_Version, 3);
}
