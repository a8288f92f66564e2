/*
 * Drives the Resources and AssetBundle bindings through managed probe methods and compares the
 * native objects behind the returned wrappers by pointer. The first test installs a resource
 * manager in the manager context, fills its container by path and loads with different types. The
 * second reads a bundle's main asset and unloads it before and after the native bundle is
 * destroyed. Each test destroys what it produced, and the first clears the context's resource
 * manager before destroying it, so later tests find no manager.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// Maps a returned wrapper back to its native object so results compare by pointer; null stays
// null.
Object* NativeOf(MonoObject* object)
{
    return object != nullptr ? static_cast<Object*>(GetCachedPtrFromScriptingObject(object)) : nullptr;
}

// Probe methods take up to two arguments; unused slots are passed as null.
MonoObject* CallProbe(const char* method, void* argument = nullptr, void* second = nullptr)
{
    void* arguments[2] = {argument, second};
    return MonoTestHost::CallTestMethod("ResourceProbe", method, arguments);
}

MonoObject* CallWithPath(const char* method, const char* path)
{
    // The path becomes a managed string in the current domain before the call.
    return CallProbe(method, mono_string_new(mono_domain_get(), path));
}

TEST(ResourcesBindings, LoadFindsAssetsAndComponentsByPathAndType)
{
    ResourceManager* resources = ProduceObject<ResourceManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kResourceManager, resources);
    Object* texture = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    MonoScript* script = ProduceObject<MonoScript>();
    script->Init("NeedsCamera", "VezudTests", "VezudTests.dll");
    script->Rebuild();
    Vezud::GameObject* prefab = CreateGameObject("Prefab", "Transform", nullptr);
    Vezud::Component* behaviour = AddComponent(*prefab, MonoBehaviour::GetClassIDStatic(), script);
    ASSERT_NE(behaviour, nullptr);
    resources->GetContainer().emplace("textures/ball", PPtr<Object>(texture));
    resources->GetContainer().emplace("prefabs/cam", PPtr<Object>(prefab));

    // The lookup path differs from the stored "textures/ball" in case, yet the texture is found.
    EXPECT_EQ(NativeOf(CallWithPath("LoadObject", "Textures/BALL")), texture);
    // The prefab itself is not of the script's type, so the search goes into its components and
    // returns the behaviour.
    EXPECT_EQ(NativeOf(CallWithPath("LoadNeedsCamera", "prefabs/cam")), behaviour);
    EXPECT_EQ(NativeOf(CallWithPath("LoadCamera", "prefabs/cam")), prefab->QueryComponentDerived(20));
    // A texture neither matches the script's type nor is a game object, so the result is null.
    EXPECT_EQ(CallWithPath("LoadNeedsCamera", "textures/ball"), nullptr);
    EXPECT_EQ(CallWithPath("LoadObject", "missing"), nullptr);
    EXPECT_EQ(CallWithPath("LoadAssetAtPath", "textures/ball"), nullptr);
    // Loading with no type raises, and the probe returns the exception message "(null)".
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ResourceProbe", "LoadWithoutType"), "(null)");

    // The context's manager is cleared before the manager is destroyed.
    ManagerContext::Instance().SetManager(ManagerContext::kResourceManager, nullptr);
    DestroyObjectImmediate(prefab);
    Object::DestroyLocked(resources);
    Object::DestroyLocked(texture);
    Object::DestroyLocked(script);
}

TEST(ResourcesBindings, BundleMainAssetAndUnload)
{
    LogCapture log;
    Object* texture = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    AssetBundle* bundle = ProduceObject<AssetBundle>();
    bundle->m_MainAsset.asset = texture;
    MonoObject* wrapper = GetOrCreateScriptingWrapper(bundle);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(NativeOf(CallProbe("MainAsset", wrapper)), texture);

    MonoBoolean all = 1;
    // Unloading with all set to true raises nothing (empty result) but logs that the file was
    // already unloaded.
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("Unload", wrapper, &all))), "");
    EXPECT_TRUE(log.Contains("Resource file has already been unloaded."));
    Object::DestroyLocked(bundle);
    // Once the native bundle is gone, the same wrapper makes Unload raise NullReferenceException.
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("Unload", wrapper, &all))),
              "NullReferenceException");
    Object::DestroyLocked(texture);
}
} // namespace
