/*
 * Tests the script component hooks through the generic scene API. The tests cover adding scripts
 * with their required components, refusing unusable scripts, blocking removal of required
 * components, querying by managed type, destroying from OnDestroy, cloning with reference
 * remapping, and collecting assets. Scripts are registered with the mono manager so that lookups
 * by class or by name can find them. Managed fields are read and written directly through Mono
 * reflection calls to set up references and values. TearDown destroys every recorded object and
 * clears what the managed Holder keeps.
 */
#include "Runtime/Mono/MonoComponentHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

using Vezud::Component;
using Vezud::GameObject;

namespace
{
typedef std::vector<std::string> Names;

// Target of the DestroyAgain::DestroyImmediate internal call. It turns the managed wrapper back
// into its native object.
void DestroyImmediateCall(MonoObject* target)
{
    DestroyObjectImmediate(static_cast<Object*>(GetCachedPtrFromScriptingObject(target)));
}

class ScriptComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The registration lasts as long as the runtime, so it is done only in the first SetUp.
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("VezudTests.DestroyAgain::DestroyImmediate",
                                   reinterpret_cast<const void*>(&DestroyImmediateCall));
            registered = true;
        }
    }
    void TearDown() override
    {
        for (SInt32 id : m_Objects)
            if (Object* object = InstanceIDToObject(id))
                Object::DestroyLocked(object);
        // Clears what the managed Holder keeps, so an object held by one test is not kept into the
        // next.
        Hold(nullptr);
    }
    // A script named after its class and known to the scripting manager.
    MonoScript* Script(const char* className, bool build = true)
    {
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init(className, "VezudTests", "VezudTests.dll");
        script->SetName(className);
        // With build false the script is not rebuilt, which gives the not-yet-compiled state used
        // by the "Marked" case.
        if (build)
            script->Rebuild();
        // Registration lets lookups by class or by class name find the script.
        GetMonoManager().RegisterScript(script);
        m_Objects.push_back(script->GetInstanceID());
        return script;
    }
    GameObject* Make(const char* name)
    {
        GameObject* go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        return go;
    }
    // Class names, script components by their script class.
    static Names Describe(GameObject* go)
    {
        Names names;
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Component& component = go->GetComponentAtIndex(i);
            // Behaviours without a resolved class fall back to the native class name.
            MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
            names.push_back(behaviour != nullptr && behaviour->GetClass() != nullptr
                                ? mono_class_get_name(behaviour->GetClass())
                                : component.GetClassName());
        }
        return names;
    }
    static MonoBehaviour* AddScript(GameObject* go, MonoScript* script, std::string* error = nullptr)
    {
        return static_cast<MonoBehaviour*>(AddComponent(*go, MonoBehaviour::GetClassIDStatic(), script, error));
    }
    static void Hold(MonoObject* object)
    {
        void* arguments[1] = {object};
        MonoTestHost::CallTestMethod("Holder", "Hold", arguments);
    }
    static MonoClassField* Field(const char* className, const char* name)
    {
        return mono_class_get_field_from_name(MonoTestHost::TestClass(className), name);
    }
    static void SetReference(MonoBehaviour* behaviour, const char* field, Object* target)
    {
        // The target is wrapped in its managed wrapper before it is stored in the Linker field.
        mono_field_set_value(behaviour->GetInstance(), Field("Linker", field), GetOrCreateScriptingWrapper(target));
    }
    static Object* GetReference(MonoBehaviour* behaviour, const char* field)
    {
        MonoObject* value = nullptr;
        mono_field_get_value(behaviour->GetInstance(), Field("Linker", field), &value);
        // The value is mapped back through the wrapper's cached pointer, and a null field gives
        // null.
        return value != nullptr ? static_cast<Object*>(GetCachedPtrFromScriptingObject(value)) : nullptr;
    }

    std::vector<SInt32> m_Objects;
};

TEST_F(ScriptComponentTest, RequiredComponentsOfScriptsAreAddedFirst)
{
    LogCapture log;
    MonoScript* needsCamera = Script("NeedsCamera");
    GameObject* go = Make("Host");
    ASSERT_NE(AddScript(go, needsCamera), nullptr);
    // The required Camera is added before NeedsCamera itself.
    EXPECT_EQ(Describe(go), (Names{"Transform", "Camera", "NeedsCamera"}));
    // A camera already there satisfies the next one.
    ASSERT_NE(AddScript(go, needsCamera), nullptr);
    EXPECT_EQ(Describe(go), (Names{"Transform", "Camera", "NeedsCamera", "NeedsCamera"}));

    // A required script is looked up by its class and brings its own requirements; by name too.
    GameObject* chain = Make("Chain");
    Script("NeedsScript");
    // AddComponentByName finds the registered script by class name. NeedsScript requires
    // NeedsCamera, which requires Camera, so the chain is added from the innermost requirement
    // out.
    ASSERT_NE(AddComponentByName(*chain, "NeedsScript"), nullptr);
    EXPECT_EQ(Describe(chain), (Names{"Transform", "Camera", "NeedsCamera", "NeedsScript"}));

    // Two scripts requiring each other end the chain at the one being added.
    Script("CycleB");
    GameObject* cycle = Make("Cycle");
    ASSERT_NE(AddScript(cycle, Script("CycleA")), nullptr);
    // CycleB was registered first, so the lookup by class finds it while CycleA is being added.
    EXPECT_EQ(Describe(cycle), (Names{"Transform", "CycleB", "CycleA"}));

    // An abstract requirement is reported; the script is still added.
    GameObject* body = Make("Body");
    ASSERT_NE(AddScript(body, Script("NeedsCollider")), nullptr);
    EXPECT_TRUE(
        log.Contains("Adding component failed. Add required component of type 'MeshCollider' or "
                     "'BoxCollider' or 'SphereCollider' or 'CapsuleCollider' or 'CharacterController' to the game "
                     "object 'Body' first."));
    // The required collider could not be added and that is logged, but NeedsCollider is still
    // added.
    EXPECT_EQ(Describe(body), (Names{"Transform", "NeedsCollider"}));
}

TEST_F(ScriptComponentTest, UnusableScriptsAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* className;
        bool build;
        const char* error;
    };
    const Case cases[] = {
        {"NoSuchClass", true,
         "Can't add script behaviour NoSuchClass. The scripts file name does not match the name of the class defined "
         "in the script!"},
        {"Marked", false,
         "Script Marked has not finished compilation yet. Please wait until compilation of the script has finished "
         "and try again."},
        {"AbstractScript", true, "Can't add script behaviour AbstractScript. The script class can't be abstract!"},
        {"IScriptInterface", true, "Can't add script behaviour IScriptInterface. The script can't be an interface!"},
        {"NotAScript", true, "Can't add script behaviour NotAScript. The script needs to derive from MonoBehaviour!"},
        {"AssetScript", true, "Can't add script behaviour AssetScript. The script needs to derive from MonoBehaviour!"},
        {"GenericScript`1", true,
         "Can't add script behaviour 'GenericScript`1'. Generic MonoBehaviours are not "
         "supported."},
    };
    GameObject* go = Make("Host");
    for (const Case& c : cases)
    {
        std::string error;
        // Each refusal returns null, and the error text must match the reason exactly.
        EXPECT_EQ(AddScript(go, Script(c.className, c.build), &error), nullptr) << c.className;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A null script is refused with its own message.
    EXPECT_EQ(AddScript(go, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add script behaviour because the script couldn't be found.");
    // None of the refused attempts left a component behind.
    EXPECT_EQ(Describe(go), (Names{"Transform"}));
}

TEST_F(ScriptComponentTest, ComponentsAScriptRequiresCannotBeRemoved)
{
    LogCapture log;
    GameObject* go = Make("Host");
    MonoBehaviour* needsCamera = AddScript(go, Script("NeedsCamera"));
    Camera* camera = go->QueryComponent<Camera>();
    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ(error, "Can't remove Camera because NeedsCamera (Script) depends on it");
    // Destroying a component that a script requires is refused and logged, and the camera stays.
    DestroyObjectImmediate(camera);
    EXPECT_TRUE(log.Contains("Can't remove Camera because NeedsCamera (Script) depends on it"));
    EXPECT_EQ(go->QueryComponent<Camera>(), camera);

    // A script required by another script; a second one of its kind frees it.
    Script("NeedsScript");
    AddComponentByName(*go, "NeedsScript");
    EXPECT_FALSE(CanRemoveComponent(*needsCamera, &error));
    EXPECT_EQ(error, "Can't remove NeedsCamera (Script) because NeedsScript (Script) depends on it");
    // A second NeedsCamera satisfies NeedsScript, so the first one can now be removed.
    AddComponentByName(*go, "NeedsCamera");
    EXPECT_TRUE(CanRemoveComponent(*needsCamera, &error));
    DestroyObjectImmediate(needsCamera);
    EXPECT_EQ(Describe(go), (Names{"Transform", "Camera", "NeedsScript", "NeedsCamera"}));

    // With the extra true argument, the camera is removed even though the remaining NeedsCamera
    // requires it.
    DestroyObjectImmediate(camera, true);
    EXPECT_EQ(go->QueryComponent<Camera>(), nullptr);
}

TEST_F(ScriptComponentTest, ScriptComponentsAreFoundByClassBaseOrInterface)
{
    GameObject* go = Make("Host");
    AddComponent(*go, Camera::GetClassIDStatic());
    MonoBehaviour* marked = AddScript(go, Script("Marked"));
    MonoBehaviour* derived = AddScript(go, Script("DerivedMarked"));
    const int script = MonoBehaviour::GetClassIDStatic();
    // Marked implements IMarker and is found through the interface. DerivedMarked is matched by
    // its exact class.
    EXPECT_EQ(QueryComponentOfType(*go, script, MonoTestHost::TestClass("IMarker")), marked);
    EXPECT_EQ(QueryComponentOfType(*go, script, MonoTestHost::TestClass("DerivedMarked")), derived);
    EXPECT_EQ(QueryComponentOfType(*go, script, MonoTestHost::TestClass("NeedsCamera")), nullptr);
    // A null type with the script class id finds nothing. With the Camera class id, the native
    // component is returned.
    EXPECT_EQ(QueryComponentOfType(*go, script, nullptr), nullptr);
    EXPECT_EQ(QueryComponentOfType(*go, Camera::GetClassIDStatic(), nullptr), go->QueryComponent<Camera>());
    EXPECT_EQ(ObjectToString(derived), "Host (DerivedMarked)");
    EXPECT_EQ(ObjectToString(go->QueryComponent<Camera>()), "Host (VezudEngine.Camera)");
}

TEST_F(ScriptComponentTest, DestroyingAScriptAgainFromItsOnDestroyIsReported)
{
    LogCapture log;
    GameObject* go = Make("Host");
    MonoBehaviour* behaviour = AddScript(go, Script("DestroyAgain"));
    const SInt32 id = behaviour->GetInstanceID();
    // DestroyAgain destroys itself again from its OnDestroy through the internal call. This is
    // reported, and the first destruction still completes.
    DestroyObjectImmediate(behaviour);
    EXPECT_TRUE(log.Contains("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                             "OnDisable or OnDestroy."));
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    EXPECT_EQ(Describe(go), (Names{"Transform"}));
}

TEST_F(ScriptComponentTest, ClonesRemapReferencesInsideTheHierarchyOnly)
{
    MonoScript* linker = Script("Linker");
    GameObject* root = Make("Rig");
    GameObject* arm = Make("Arm");
    GameObject* outside = Make("Outside");
    arm->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    MonoBehaviour* a = AddScript(root, linker);
    Camera* rootCamera = static_cast<Camera*>(AddComponent(*root, Camera::GetClassIDStatic()));
    MonoBehaviour* b = AddScript(arm, linker);
    Camera* outsideCamera = static_cast<Camera*>(AddComponent(*outside, Camera::GetClassIDStatic()));
    Object* texture = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    m_Objects.push_back(texture->GetInstanceID());
    SetReference(a, "partner", b);
    SetReference(b, "partner", a);
    // a's view points outside the cloned hierarchy, and b's view points at a camera inside it.
    SetReference(a, "view", outsideCamera);
    SetReference(b, "view", rootCamera);
    SetReference(a, "asset", texture);
    int value = 7;
    mono_field_set_value(a->GetInstance(), Field("Linker", "value"), &value);

    auto* copy = static_cast<GameObject*>(CloneObject(*root));
    ASSERT_NE(copy, nullptr);
    m_Objects.push_back(copy->GetInstanceID());
    EXPECT_EQ(copy->GetName(), "Rig(Clone)");
    Transform* copyTransform = copy->QueryComponent<Transform>();
    ASSERT_EQ(copyTransform->GetChildrenCount(), 1);
    GameObject* armCopy = copyTransform->GetChild(0)->GetGameObjectPtr();
    // Both Linker behaviours on the copies are found by their managed class.
    auto* aCopy = static_cast<MonoBehaviour*>(QueryComponentOfType(*copy, 114, MonoTestHost::TestClass("Linker")));
    auto* bCopy = static_cast<MonoBehaviour*>(QueryComponentOfType(*armCopy, 114, MonoTestHost::TestClass("Linker")));
    ASSERT_NE(aCopy, nullptr);
    ASSERT_NE(bCopy, nullptr);
    EXPECT_NE(aCopy, a);
    EXPECT_EQ(aCopy->GetScript(), linker);
    // References to objects inside the cloned hierarchy are remapped to their copies. The outside
    // camera and the texture asset keep their originals, and plain values such as 7 are copied.
    EXPECT_EQ(GetReference(aCopy, "partner"), bCopy);
    EXPECT_EQ(GetReference(bCopy, "partner"), aCopy);
    EXPECT_EQ(GetReference(aCopy, "view"), outsideCamera);
    EXPECT_EQ(GetReference(bCopy, "view"), copy->QueryComponent<Camera>());
    EXPECT_EQ(GetReference(aCopy, "asset"), texture);
    int copied = 0;
    mono_field_get_value(aCopy->GetInstance(), Field("Linker", "value"), &copied);
    EXPECT_EQ(copied, 7);
    // The sources are untouched.
    EXPECT_EQ(GetReference(a, "partner"), b);
    DestroyObjectImmediate(copy);
    DestroyObjectImmediate(root);
    DestroyObjectImmediate(outside);
}

TEST_F(ScriptComponentTest, AssetsHeldOnlyByScriptCodeSurviveTheCollection)
{
    LogCapture log;
    Object* held = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    Object* unheld = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    const SInt32 heldID = held->GetInstanceID();
    const SInt32 unheldID = unheld->GetInstanceID();
    // Only the held texture is referenced, and only from managed code.
    Hold(GetOrCreateScriptingWrapper(held));
    // With script references marked, the held texture stays and keeps its wrapper, while the
    // unheld one is unloaded.
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(InstanceIDToObject(heldID), held);
    EXPECT_EQ(InstanceIDToObject(unheldID), nullptr);
    EXPECT_NE(held->GetManagedWrapper(), nullptr);

    // Without marking script references, what scripts hold goes too.
    GarbageCollectSharedAssets(false);
    EXPECT_EQ(InstanceIDToObject(heldID), nullptr);
    // The log reports exactly one unused asset unloaded by the second collection.
    EXPECT_TRUE(log.Contains("\nUnloading 1 unused Assets"));
}

TEST_F(ScriptComponentTest, UnreferencedScriptAssetsAreDisabledThenDeleted)
{
    LogCapture log;
    MonoScript* script = Script("DisabledAsset");
    MonoBehaviour* asset = ProduceObject<MonoBehaviour>();
    asset->SetScript(PPtr<MonoScript>(script));
    // OnAfterLoad creates the managed instance for this script asset.
    asset->OnAfterLoad(kInstantiateOrCreateFromCode);
    ASSERT_NE(asset->GetInstance(), nullptr);
    const SInt32 id = asset->GetInstanceID();
    MonoClass* klass = MonoTestHost::TestClass("DisabledAsset");
    MonoClassField* logField = mono_class_get_field_from_name(klass, "s_Log");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), klass);
    // Empties the static log so that only this test's entries appear.
    mono_field_static_set_value(vtable, logField, mono_string_new(mono_domain_get(), ""));

    // Held by script code: kept when script references count.
    Hold(asset->GetInstance());
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(InstanceIDToObject(id), asset);
    GarbageCollectSharedAssets(false);
    // Without script references being counted, the asset is deleted.
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    MonoString* text = nullptr;
    mono_field_static_get_value(vtable, logField, &text);
    // The managed log shows OnDisable ran exactly once before the asset was deleted.
    EXPECT_EQ(MonoStringToCpp(text), "OnDisable ");
}
} // namespace
