/*
 * Exercises GameObjectUtility in a SceneTest scene, with small component classes registered under
 * fixed class IDs and abstract flags so the requirement table and the duplicate rules have rows to
 * act on. DestroyProbe records its deactivation, its destroy notification and its freeing in
 * s_Events. It can also call DestroyObjectImmediate again from its destroy hook or from a
 * broadcast handler, which lets tests pin the exact callback order and the re-lookups by ID.
 * RegisterTestClasses clears the requirement table and the shared event state before each test,
 * and TearDown clears the table again. Delayed-call tests install their own TimeManager and
 * DelayedCallManager in ManagerContext and remove and free them at the end.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GameCode/SceneUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"
#include "Testing/ScopedSwitch.h"

using Vezud::Component;
using Vezud::GameObject;

namespace
{
// Stand-ins with the player's class names and IDs, so the requirement rows take effect. Where the real class is
// registered first, its registration wins: such components are looked up by ID, never cast to the stand-in.
#define TEST_COMPONENT_CLASS(Name, Base, ID, Abstract)                                                                 \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        DECLARE_OBJECT_CLASS(Name, Base, ID, Abstract)                                                                 \
    public:                                                                                                            \
        Name(MemoryLabel label, ObjectCreationMode mode)                                                               \
            : Base(label, mode)                                                                                        \
        {                                                                                                              \
        }                                                                                                              \
    };                                                                                                                 \
    IMPLEMENT_OBJECT_CLASS(Name)

// Joint and AudioBehaviour are registered abstract. The abstract-refusal and required-type tests
// depend on these flags and on the IDs that FindRequiredComponents is called with.
TEST_COMPONENT_CLASS(Rigidbody, Component, 54, false)
TEST_COMPONENT_CLASS(Joint, Component, 57, true)
TEST_COMPONENT_CLASS(HingeJoint, Joint, 59, false)
TEST_COMPONENT_CLASS(SpringJoint, Joint, 145, false)
// A renderer subclass must draw; this one draws nothing.
class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137, false)
public:
    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
        : Renderer(label, mode, kRendererSkinnedMesh)
    {
    }
    void Render(int, const ChannelAssigns&) override {}
};
IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)
TEST_COMPONENT_CLASS(AudioBehaviour, Component, 180, true)
TEST_COMPONENT_CLASS(AudioSource, AudioBehaviour, 82, false)
TEST_COMPONENT_CLASS(AudioReverbFilter, AudioBehaviour, 164, false)
TEST_COMPONENT_CLASS(AudioLowPassFilter, Component, 169, false)

std::vector<std::string> s_Events;
// When nonzero, each probe's WillDestroyGameObject destroys this instance ID again.
int s_DestroyAgainID = 0;
// The object every probe's broadcast handler destroys.
int s_BroadcastVictimID = 0;

// Records its destruction hooks; may destroy a given object again from them.
class DestroyProbe : public Component
{
    DECLARE_OBJECT_CLASS(DestroyProbe, Component, 213, false)
public:
    DestroyProbe(MemoryLabel label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    // The destructor records "freed", so the event list shows when memory is released relative to
    // the hooks.
    ~DestroyProbe() override { s_Events.push_back(m_Label + " freed"); }
    // The mode is recorded as a number, so the expected strings pin both the call order and the
    // mode each destroy path passes.
    void Deactivate(int mode) override { s_Events.push_back(m_Label + " deactivate " + std::to_string(mode)); }
    void WillDestroyGameObject() override
    {
        s_Events.push_back(m_Label + " will destroy");
        // Calls back into DestroyObjectImmediate from inside a destruction that is already
        // running.
        if (s_DestroyAgainID != 0)
            DestroyObjectImmediate(InstanceIDToObjectNoLock(s_DestroyAgainID));
    }
    // A broadcast receiver destroys another game object.
    static void InitializeClass() { RegisterMessageHandler(GetClassIDStatic(), kLayerChanged, &OnBroadcast, 0); }
    static void OnBroadcast(Object* receiver, int, MessagePayload&)
    {
        s_Events.push_back(static_cast<DestroyProbe*>(receiver)->m_Label + " received");
        // Once the victim is gone, the lookup yields null and DestroyObjectImmediate returns at
        // its null check.
        DestroyObjectImmediate(InstanceIDToObjectNoLock(s_BroadcastVictimID));
    }
    std::string m_Label;
};
IMPLEMENT_OBJECT_CLASS(DestroyProbe)

template <class T> void Register()
{
    // Only the class registration is supplied. DestroyProbe is registered separately so that its
    // InitializeClass installs the message handler.
    RegisterClassLifecycleCallbacks(T::GetClassIDStatic(), &T::RegisterClass, nullptr, nullptr);
}

class GameObjectUtilityTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        Register<Rigidbody>();
        Register<Joint>();
        Register<HingeJoint>();
        Register<SpringJoint>();
        Register<SkinnedMeshRenderer>();
        Register<AudioBehaviour>();
        Register<AudioSource>();
        Register<AudioReverbFilter>();
        Register<AudioLowPassFilter>();
        RegisterClassLifecycleCallbacks(DestroyProbe::GetClassIDStatic(), &DestroyProbe::RegisterClass,
                                        &DestroyProbe::InitializeClass, nullptr);
        // Cleared here and in TearDown, so each test starts from an empty requirement table.
        ClearComponentRequirementTable();
        s_Events.clear();
        s_DestroyAgainID = 0;
        s_BroadcastVictimID = 0;
    }
    void TearDown() override
    {
        ClearComponentRequirementTable();
        SceneTest::TearDown();
    }
    static std::vector<std::string> ClassesOf(GameObject* go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go->GetComponentCount(); ++i)
            names.push_back(go->GetComponentAtIndex(i).GetClassName());
        return names;
    }
    // Assumes AddComponent succeeds. The label is set after the add, so any callback run during
    // the add sees an empty label.
    static DestroyProbe* AddProbe(GameObject* go, const char* label)
    {
        auto* probe = static_cast<DestroyProbe*>(AddComponent(*go, DestroyProbe::GetClassIDStatic()));
        probe->m_Label = label;
        return probe;
    }
    typedef std::vector<std::string> Names;
};

TEST_F(GameObjectUtilityTest, RequirementTableFollowsDerivedClassesAndNamedMultiples)
{
    // Derived classes report their base's requirements: HingeJoint matches Joint.
    EXPECT_EQ(FindRequiredComponents(SkinnedMeshRenderer::GetClassIDStatic()), RequiredComponents{4});
    EXPECT_EQ(FindRequiredComponents(HingeJoint::GetClassIDStatic()), RequiredComponents{54});
    EXPECT_EQ(FindRequiredComponents(Joint::GetClassIDStatic()), RequiredComponents{54});
    EXPECT_EQ(FindRequiredComponents(AudioReverbFilter::GetClassIDStatic()), RequiredComponents{180});
    EXPECT_TRUE(FindRequiredComponents(Transform::GetClassIDStatic()).empty());
    // No registered class bears the name, and an ID nobody uses.
    EXPECT_TRUE(FindRequiredComponents(198).empty());
    EXPECT_FALSE(AllowsMultipleComponents(198));

    // Multiples are per class, not inherited: HingeJoint allows them, while its sibling
    // SpringJoint and their base Joint do not.
    EXPECT_TRUE(AllowsMultipleComponents(HingeJoint::GetClassIDStatic()));
    EXPECT_FALSE(AllowsMultipleComponents(SpringJoint::GetClassIDStatic()));
    EXPECT_FALSE(AllowsMultipleComponents(Joint::GetClassIDStatic()));
    EXPECT_FALSE(AllowsMultipleComponents(BoxCollider::GetClassIDStatic()));
    EXPECT_TRUE(AllowsMultipleComponents(AudioSource::GetClassIDStatic()));
}

TEST_F(GameObjectUtilityTest, CreateAddsRequiredComponentsFirstAndLogsFailures)
{
    LogCapture log;
    // The prefix is stripped from "VezudEngine.HingeJoint", and Rigidbody (54) is added before the
    // joint. "Nothing" takes the -1 branch; "GameObject" exists but isn't a Component. Both
    // failures are logged and creation continues.
    GameObject* go = CreateGameObject("Door", "VezudEngine.HingeJoint", "Nothing", "GameObject", nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ(go->GetName(), "Door");
    EXPECT_EQ(ClassesOf(go), (Names{"Transform", "Rigidbody", "HingeJoint"}));
    EXPECT_TRUE(log.Contains("Can't add component because class 'Nothing' doesn't exist!"));
    EXPECT_TRUE(log.Contains("Can't add component because 'GameObject' is not derived from Component."));

    // Hinge joints may come twice, spring joints not; the duplicate check counts derived classes.
    std::string error;
    EXPECT_NE(AddComponent(*go, HingeJoint::GetClassIDStatic(), nullptr, &error), nullptr);
    EXPECT_NE(AddComponent(*go, SpringJoint::GetClassIDStatic(), nullptr, &error), nullptr);
    // The second SpringJoint finds one already present and is refused.
    EXPECT_EQ(AddComponent(*go, SpringJoint::GetClassIDStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'SpringJoint' to Door because such a component is already added to the game "
                     "object!");
    // Joint is refused as a duplicate, not as abstract: the HingeJoint and SpringJoint count as
    // derived Joints, and the duplicate check runs first.
    EXPECT_EQ(AddComponent(*go, Joint::GetClassIDStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Joint' to Door because such a component is already added to the game "
                     "object!");

    // The second BoxCollider is refused. SphereCollider is a different class, so it isn't counted
    // as a BoxCollider and passes.
    EXPECT_NE(AddComponentByName(*go, "BoxCollider", &error), nullptr);
    EXPECT_EQ(AddComponentByName(*go, "BoxCollider", &error), nullptr);
    EXPECT_NE(AddComponentByName(*go, "SphereCollider", &error), nullptr);
    EXPECT_NE(AddComponentByName(*go, "AudioSource", &error), nullptr);
    EXPECT_NE(AddComponentByName(*go, "AudioSource", &error), nullptr);
}

TEST_F(GameObjectUtilityTest, AbstractClassesAreRefused)
{
    LogCapture log;
    GameObject* go = CreateGameObject("Speaker", "Transform", nullptr);
    std::string error;
    // AudioLowPassFilter needs an AudioBehaviour, which is abstract. The derived names are logged
    // sorted by class ID, and error stays empty because a requirement failure is only logged.
    EXPECT_EQ(AddComponent(*go, AudioLowPassFilter::GetClassIDStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(
        log.Contains("Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' or "
                     "'AudioReverbFilter' to the game object 'Speaker' first."));
    EXPECT_EQ(ClassesOf(go), (Names{"Transform"}));

    // Collider passes the duplicate and requirement checks and stops at the abstract check.
    EXPECT_EQ(AddComponent(*go, Collider::GetClassIDStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
                     "derived from 'Collider' instead.");
    EXPECT_EQ(AddComponent(*go, GameObject::GetClassIDStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'GameObject' is not derived from Component.");

    // An AudioSource counts as an AudioBehaviour, so the filter's requirement is now met.
    AddComponent(*go, AudioSource::GetClassIDStatic());
    EXPECT_NE(AddComponent(*go, AudioLowPassFilter::GetClassIDStatic(), nullptr, &error), nullptr);
}

TEST_F(GameObjectUtilityTest, RemovalRefusesTransformsAndRequiredComponents)
{
    LogCapture log;
    GameObject* go = CreateGameObject("Door", "HingeJoint", nullptr);
    Component* body = go->QueryComponentExact(Rigidbody::GetClassIDStatic());
    std::string error = "stale";
    // error starts non-empty to show that each call overwrites it.
    EXPECT_FALSE(CanRemoveComponent(*go->QueryComponent<Transform>(), &error));
    EXPECT_EQ(error, "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' "
                     "on the game object instead. Destroying the transform component is not allowed.");
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    // The Rigidbody's sameKind count is 1 and a HingeJoint requires it, so removal is refused.
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint depends on it");

    AddComponent(*go, HingeJoint::GetClassIDStatic());
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint, HingeJoint depends on it");
    // The joints each have another of their kind.
    EXPECT_TRUE(CanRemoveComponent(*go->QueryComponentExact(HingeJoint::GetClassIDStatic()), &error));
    EXPECT_EQ(error, "");

    DestroyObjectImmediate(body);
    EXPECT_TRUE(log.Contains("Can't remove Rigidbody because HingeJoint, HingeJoint depends on it"));
    // The refused destroy left the Rigidbody on the game object.
    EXPECT_EQ(go->QueryComponentExact(Rigidbody::GetClassIDStatic()), body);
    DestroyObjectImmediate(go->QueryComponent<Transform>());
    EXPECT_TRUE(log.Contains("Can't destroy Transform component."));

    const SInt32 bodyID = body->GetInstanceID();
    // force skips CanRemoveComponent, so the Rigidbody is freed although both joints require it.
    DestroyObjectImmediate(body, true);
    EXPECT_EQ(InstanceIDToObjectNoLock(bodyID), nullptr);
    EXPECT_EQ(ClassesOf(go), (Names{"Transform", "HingeJoint", "HingeJoint"}));

    // A component off its game object's list cannot be checked.
    Component* loose = static_cast<Component*>(
        ProduceObject(SpringJoint::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    // A component produced directly has no game object, so it is refused; DestroyObjectImmediate
    // then takes the path for components without an owner.
    EXPECT_FALSE(CanRemoveComponent(*loose, &error));
    DestroyObjectImmediate(loose);
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentNotifiesThenFrees)
{
    GameObject* go = CreateGameObject("Box", "Transform", nullptr);
    DestroyProbe* probe = AddProbe(go, "a");
    s_Events.clear();
    DestroyObjectImmediate(probe);
    // The order is deactivation, then the destroy hook, then freeing, and afterwards only the
    // Transform remains.
    EXPECT_EQ(s_Events, (Names{"a deactivate 2", "a will destroy", "a freed"}));
    EXPECT_EQ(ClassesOf(go), (Names{"Transform"}));

    // Inactive game objects skip the deactivation.
    go->Deactivate();
    AddProbe(go, "b");
    s_Events.clear();
    // Index 1 is the probe; the Transform sits at index 0.
    DestroyObjectImmediate(&go->GetComponentAtIndex(1));
    EXPECT_EQ(s_Events, (Names{"b will destroy", "b freed"}));
}

TEST_F(GameObjectUtilityTest, HierarchyIsNoticedParentFirstAndFreedChildrenFirst)
{
    GameObject* root = CreateGameObject("Root", "Transform", nullptr);
    GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    GameObject* grandChild = CreateGameObject("GrandChild", "Transform", nullptr);
    GameObject* parent = CreateGameObject("Parent", "Transform", nullptr);
    TransformOf(root).SetParent(&TransformOf(parent));
    TransformOf(child).SetParent(&TransformOf(root));
    TransformOf(grandChild).SetParent(&TransformOf(child));
    AddProbe(root, "root");
    AddProbe(child, "child");
    AddProbe(grandChild, "grand");
    const SInt32 ids[] = {root->GetInstanceID(), child->GetInstanceID(), grandChild->GetInstanceID()};
    s_Events.clear();

    DestroyObjectImmediate(root);
    // Notifications run parent-first, and freeing runs children-first. The root is detached from
    // its parent, which ends with no children.
    EXPECT_EQ(s_Events,
              (Names{"root deactivate 3", "root will destroy", "child deactivate 3", "child will destroy",
                     "grand deactivate 3", "grand will destroy", "grand freed", "child freed", "root freed"}));
    for (SInt32 id : ids)
        EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0);
}

TEST_F(GameObjectUtilityTest, DestroyingAgainFromADestroyCallbackIsReported)
{
    LogCapture log;
    GameObject* go = CreateGameObject("Twice", nullptr);
    AddProbe(go, "p");
    s_DestroyAgainID = go->GetInstanceID();
    // The probe's hook calls DestroyObjectImmediate on its game object while it is already being
    // destroyed; the test expects that to be logged and the object still freed.
    DestroyObjectImmediate(go);
    EXPECT_TRUE(log.Contains("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                             "OnDisable or OnDestroy."));
    EXPECT_EQ(InstanceIDToObjectNoLock(s_DestroyAgainID), nullptr);
}

TEST_F(GameObjectUtilityTest, ImmediateDestroyRefusedDuringContactCallbacks)
{
    LogCapture log;
    GameObject* go = CreateGameObject("Hit", nullptr);
    const SInt32 id = go->GetInstanceID();
    {
        // Sets the flag to true for this scope and restores the previous value when the scope
        // ends.
        ScopedSwitch disallow(&Object::SetDisallowImmediateDestroy, true, Object::IsImmediateDestroyDisallowed());
        DestroyObjectImmediate(go);
    }
    EXPECT_TRUE(log.Contains("Destroying object immediately is not permitted during physics trigger and contact "
                             "callbacks. You must use Destroy instead."));
    // The refused destroy leaves the object registered.
    EXPECT_EQ(InstanceIDToObjectNoLock(id), go);
}

TEST_F(GameObjectUtilityTest, DelayedDestroyRunsInTheNextDynamicRun)
{
    TimeManager* time = ProduceObject<TimeManager>();
    DelayedCallManager* calls = ProduceObject<DelayedCallManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, calls);
    time->ApplyDynamicTime(10.0);

    GameObject* go = CreateGameObject("Later", nullptr);
    GameObject* other = CreateGameObject("Gone", nullptr);
    const SInt32 id = go->GetInstanceID();
    // Two zero-delay destroys for go and other, plus a one-second destroy for go, all queued at
    // time 10.
    DestroyObjectDelayed(go, 0.0F);
    DestroyObjectDelayed(other, 0.0F);
    DestroyObjectDelayed(go, 1.0F);
    EXPECT_EQ(InstanceIDToObjectNoLock(id), go);
    // Already gone when due: skipped.
    Object::DestroyLocked(other);
    calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);
    // Moving past the one-second delay lets the remaining call come due. The expected zero count
    // shows it was used up although its target was already gone.
    time->ApplyDynamicTime(12.0);
    calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(calls->GetCallCount(), 0U);

    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, nullptr);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
    Object::DestroyLocked(calls);
    Object::DestroyLocked(time);
}

TEST_F(GameObjectUtilityTest, DestroyIssuedFromADelayedCallWaitsForTheNextRun)
{
    TimeManager* time = ProduceObject<TimeManager>();
    DelayedCallManager* calls = ProduceObject<DelayedCallManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, calls);
    time->ApplyDynamicTime(10.0);

    GameObject* go = CreateGameObject("Later", nullptr);
    const SInt32 id = go->GetInstanceID();
    // The lambda queues a new zero-delay destroy while a run is in progress. The test expects that
    // destroy to wait for the following run, not the one that queued it.
    CallDelayed([](Object* target, void*) { DestroyObjectDelayed(target, 0.0F); }, PPtr<Object>(go), 0.0F, nullptr,
                0.0F, nullptr, DelayedCallManager::kRunDynamicFrameRate);
    calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(InstanceIDToObjectNoLock(id), go);
    calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);

    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, nullptr);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
    Object::DestroyLocked(calls);
    Object::DestroyLocked(time);
}

TEST_F(GameObjectUtilityTest, BroadcastSkipsGameObjectsDestroyedOrDeactivatedOnTheWay)
{
    GameObject* first = CreateGameObject("First", nullptr);
    GameObject* second = CreateGameObject("Second", nullptr);
    GameObject* third = CreateGameObject("Third", nullptr);
    GameObject* inactive = CreateGameObject("Inactive", nullptr);
    AddProbe(first, "first");
    AddProbe(second, "second");
    AddProbe(third, "third");
    AddProbe(inactive, "inactive");
    inactive->Deactivate();
    // Receivers go in ascending instance-ID order (run-time IDs count down): the third destroys the second
    // before its turn; the first then finds nothing left to destroy.
    s_BroadcastVictimID = second->GetInstanceID();
    s_Events.clear();
    MessagePayload none;
    // Inactive is not in the active snapshot and receives nothing.
    BroadcastToActiveGameObjects(kLayerChanged, none);
    EXPECT_EQ(s_Events, (Names{"third received", "second deactivate 3", "second will destroy", "second freed",
                               "first received"}));
}

TEST_F(GameObjectUtilityTest, TagsBroadcastAndPrimitives)
{
    GameObject* untagged = CreateGameObject("Plain", nullptr);
    GameObject* first = CreateGameObject("First", nullptr);
    GameObject* second = CreateGameObject("Second", nullptr);
    // 5 is the tag value FindMainCamera looks for; here it is just a tag shared by two objects.
    first->SetTag(5);
    second->SetTag(5);
    // Plain exists, but a search for tag 0 is expected to find nothing.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    EXPECT_EQ(FindGameObjectWithTag(5), first);
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(5, found);
    // Results come back in tagged-list order, which here is the order the tags were set.
    EXPECT_EQ(found, (std::vector<GameObject*>{first, second}));
    second->Deactivate();
    EXPECT_EQ(ObjectToString(untagged), "Plain (VezudEngine.GameObject)");
    EXPECT_EQ(ObjectToString(nullptr), "null");

    // Only shapes 0 to 4 produce a primitive, as the next test's table shows; 5 and -1 give null.
    EXPECT_EQ(CreatePrimitive(5), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
}

TEST_F(GameObjectUtilityTest, PrimitivesCarryFilterColliderAndRenderer)
{
    struct Case
    {
        int shape;
        const char* name;
        const char* collider;
    };
    // Capsule and Cylinder both carry a CapsuleCollider; each case also checks the component
    // order.
    const Case cases[] = {{0, "Sphere", "SphereCollider"},
                          {1, "Capsule", "CapsuleCollider"},
                          {2, "Cylinder", "CapsuleCollider"},
                          {3, "Cube", "BoxCollider"},
                          {4, "Plane", "MeshCollider"}};
    for (const Case& c : cases)
    {
        GameObject* go = CreatePrimitive(c.shape);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetName(), c.name);
        EXPECT_TRUE(go->IsActive());
        EXPECT_EQ(ClassesOf(go), (Names{"Transform", "MeshFilter", c.collider, "MeshRenderer"})) << c.name;
        // One material slot; the built-in mesh and material are not in this build's resources.
        EXPECT_EQ(go->QueryComponent<MeshRenderer>()->GetMaterialCount(), 1);
        EXPECT_TRUE(go->QueryComponent<MeshFilter>()->GetSharedMesh().IsNull());
    }
}

TEST_F(GameObjectUtilityTest, MainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    // No camera exists yet.
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject* untagged = CreateGameObject("Plain", "Camera", nullptr);
    GameObject* disabled = CreateGameObject("Off", "Camera", nullptr);
    GameObject* noCamera = CreateGameObject("Empty", "Transform", nullptr);
    GameObject* main = CreateGameObject("Main", "Camera", nullptr);
    for (GameObject* go : {disabled, noCamera, main})
        go->SetTag(5);
    // Of the three tagged objects, the disabled camera and the object without a camera are both
    // skipped, which leaves main.
    disabled->QueryComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), main->QueryComponent<Camera>());
    // Deactivating main is expected to remove it from the search, and the only remaining candidate
    // is disabled.
    main->Deactivate();
    EXPECT_EQ(FindMainCamera(), nullptr);
    (void)untagged;
}
} // namespace
