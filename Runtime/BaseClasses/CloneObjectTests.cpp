/*
 * Tests cloning with CloneObject and InstantiateObjectWithoutAwake on small scene hierarchies, and
 * the sorted remap table that cloning fills. Each test game object carries a Transform and a
 * LinkComponent. The component's reference field shows whether cloning redirected it to a copy,
 * and its after-load hook appends "name mode" to s_Woken so that wake-up calls can be counted.
 * RegisterTestClasses registers both test classes and empties s_Woken before each test.
 */
#include "Runtime/BaseClasses/CloneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

using Vezud::Component;
using Vezud::GameObject;

namespace
{
// Filled by LinkComponent::OnAfterLoad. Tests clear it right before the call whose wake-ups they
// count, so calls made during setup are not counted.
std::vector<std::string> s_Woken;

// A component holding a reference and a value; records its after-load calls.
class LinkComponent : public Component
{
    DECLARE_OBJECT_CLASS(LinkComponent, Component, 214, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    LinkComponent(MemoryLabel label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    void OnAfterLoad(int mode) override { s_Woken.push_back(GetName() + " " + std::to_string(mode)); }
    PPtr<Object> m_Target;
    int m_Value = 0;
};

template <class TransferFunction> void LinkComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Target);
    TRANSFER(m_Value);
}
IMPLEMENT_OBJECT_SERIALIZE(LinkComponent)
IMPLEMENT_OBJECT_CLASS(LinkComponent)

// A plain asset.
class TestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestAsset, NamedObject, 215, false)
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }
};
IMPLEMENT_OBJECT_CLASS(TestAsset)

class CloneObjectTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassLifecycleCallbacks(LinkComponent::GetClassIDStatic(), &LinkComponent::RegisterClass, nullptr,
                                        nullptr);
        RegisterClassLifecycleCallbacks(TestAsset::GetClassIDStatic(), &TestAsset::RegisterClass, nullptr, nullptr);
        s_Woken.clear();
    }
    // The transform is parented only when a parent is given.
    static GameObject* Make(const char* name, GameObject* parent)
    {
        GameObject* go = CreateGameObject(name, "Transform", "LinkComponent", nullptr);
        if (parent != nullptr)
            TransformOf(go).SetParent(&TransformOf(parent));
        return go;
    }
    static LinkComponent* LinkOf(GameObject* go) { return go->QueryComponent<LinkComponent>(); }
};

TEST_F(CloneObjectTest, RemapTableStaysSortedAndUnique)
{
    TempRemapTable table;
    // Inserts 100 even keys from 200 down to 2, each mapped to its negation; every insertion lands
    // in front of the pairs already there.
    for (SInt32 key = 200; key > 0; key -= 2)
        table.Insert(key, -key);
    // A key that is already present keeps its first copy, so the size stays 100 and Find(100)
    // still gives -100.
    table.Insert(100, 7);
    ASSERT_EQ(table.GetPairs().size(), 100U);
    EXPECT_TRUE(std::is_sorted(table.GetPairs().begin(), table.GetPairs().end()));
    EXPECT_EQ(table.Find(100), -100);
    EXPECT_EQ(table.Find(3), 0);
    RemapFunctorTempRemapTable functor(table);
    // A listed ID maps to its copy, and an unlisted one such as 5 passes through unchanged.
    EXPECT_EQ(functor.RemapID(4, 0), -4);
    EXPECT_EQ(functor.RemapID(5, 0), 5);

    // Appending in any order and sorting once leaves what the insertions leave.
    TempRemapTable bulk;
    bulk.Insert(100, 1);
    for (SInt32 key = 2; key <= 200; key += 2)
        bulk.Append(key % 3 == 0 ? key : 202 - key, -key);
    bulk.Append(100, 7);
    bulk.Sort();
    TempRemapTable inserted;
    inserted.Insert(100, 1);
    for (SInt32 key = 2; key <= 200; key += 2)
        inserted.Insert(key % 3 == 0 ? key : 202 - key, -key);
    inserted.Insert(100, 7);
    EXPECT_EQ(bulk.GetPairs(), inserted.GetPairs());
}

TEST_F(CloneObjectTest, HierarchyReferencesPointAtCopiesOutsideOnesStay)
{
    GameObject* outside = Make("Outside", nullptr);
    GameObject* root = Make("Root", outside);
    GameObject* child = Make("Child", root);
    GameObject* grandChild = Make("GrandChild", child);
    LinkOf(root)->m_Target = LinkOf(grandChild);
    LinkOf(child)->m_Target = outside;
    LinkOf(grandChild)->m_Target = &TransformOf(root);
    LinkOf(grandChild)->m_Value = 42;
    child->SetHideFlags(1);
    root->Deactivate();
    s_Woken.clear();

    // Cloning a component copies its whole game object.
    Object* copy = CloneObject(*LinkOf(root));
    // The result is the copy of the component that was passed in, not the copy of its game object.
    auto* rootLink = dynamic_cast<LinkComponent*>(copy);
    ASSERT_NE(rootLink, nullptr);
    ASSERT_NE(rootLink, LinkOf(root));
    GameObject* rootCopy = rootLink->GetGameObjectPtr();
    EXPECT_EQ(rootCopy->GetName(), "Root(Clone)");
    // The copy is active and has no parent, although the source root was deactivated and parented
    // under Outside.
    EXPECT_TRUE(rootCopy->IsActive());
    EXPECT_EQ(TransformOf(rootCopy).GetParent(), nullptr);
    ASSERT_EQ(TransformOf(rootCopy).GetChildrenCount(), 1);
    GameObject* childCopy = TransformOf(rootCopy).GetChild(0)->GetGameObjectPtr();
    // Only the copied root gets the suffix; descendants keep their names, and the child's hide
    // flags of 1 are not carried over.
    EXPECT_EQ(childCopy->GetName(), "Child");
    EXPECT_EQ(childCopy->GetHideFlags(), 0);
    ASSERT_EQ(TransformOf(childCopy).GetChildrenCount(), 1);
    GameObject* grandCopy = TransformOf(childCopy).GetChild(0)->GetGameObjectPtr();
    EXPECT_EQ(&TransformOf(grandCopy).GetParent()->GetGameObjectPtr()[0], childCopy);

    // References inside the copied hierarchy point at the copies, while the reference to Outside
    // still points at the source object.
    EXPECT_EQ(rootLink->m_Target.Get(), LinkOf(grandCopy));
    EXPECT_EQ(LinkOf(childCopy)->m_Target.Get(), outside);
    EXPECT_EQ(LinkOf(grandCopy)->m_Target.Get(), &TransformOf(rootCopy));
    EXPECT_EQ(LinkOf(grandCopy)->m_Value, 42);
    // The source is untouched.
    EXPECT_EQ(LinkOf(root)->m_Target.Get(), LinkOf(grandChild));
    EXPECT_FALSE(root->IsActive());
    EXPECT_EQ(TransformOf(outside).GetChildrenCount(), 1);
    // Woken after filling, with the created-from-code mode.
    EXPECT_EQ(s_Woken.size(), 3U);
    // Each entry ends in a space and the mode digit.
    for (const std::string& entry : s_Woken)
        EXPECT_EQ(entry.substr(entry.size() - 2), " 4");

    // The suffix is appended even when the name already ends in "(Clone)".
    EXPECT_EQ(CloneObject(*rootCopy)->GetName(), "Root(Clone)(Clone)");
}

TEST_F(CloneObjectTest, LargeHierarchiesAndPlainObjects)
{
    GameObject* root = Make("Root", nullptr);
    GameObject* parent = root;
    // Builds a chain of 41 game objects: the root plus 40 nodes, each nested under the previous
    // one.
    for (int i = 0; i < 40; ++i)
        parent = Make("Node", parent);
    TempRemapTable table;
    Object* copy = InstantiateObjectWithoutAwake(*root, Vector3f(1, 2, 3), Quaternionf::identity(), table);
    ASSERT_NE(copy, nullptr);
    // 41 game objects, each with a GameObject, a Transform and a LinkComponent, give 123
    // source-to-copy pairs.
    EXPECT_EQ(table.GetPairs().size(), 41U * 3U);
    EXPECT_TRUE(std::is_sorted(table.GetPairs().begin(), table.GetPairs().end()));
    AwakeClonedObjects(table);
    // Given a game object, the call returns the copied game object, placed at the requested
    // position.
    EXPECT_EQ(TransformOf(static_cast<GameObject*>(copy)).GetPosition(), Vector3f(1, 2, 3));

    // A plain asset with no game object is cloned as well, and its name also gains a second
    // suffix.
    TestAsset* asset = ProduceObject<TestAsset>();
    asset->SetName("Ball(Clone)");
    Object* assetCopy = CloneObject(*asset);
    ASSERT_NE(assetCopy, nullptr);
    EXPECT_NE(assetCopy, asset);
    EXPECT_EQ(assetCopy->GetName(), "Ball(Clone)(Clone)");
}
} // namespace
