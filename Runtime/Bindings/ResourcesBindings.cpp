// Internal calls of VezudEngine.Resources.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Serialize/ResourceManager.h"

namespace
{
// True when the object's class is klass itself or derives from it; a null object never matches.
// The `true` argument also lets an implemented interface count as a match.
bool IsOfClass(MonoObject* object, MonoClass* klass)
{
    MonoClass* own = object != nullptr ? mono_object_get_class(object) : nullptr;
    return own != nullptr && (own == klass || mono_class_is_subclass_of(own, klass, true));
}

// Walks every container entry under the path and returns the first wrapper whose class matches.
// For a game object entry that does not match, it returns its first matching component. Null when
// nothing matches.
MonoObject* Resources_Load(MonoString* path, MonoReflectionType* systemTypeInstance)
{
    MonoClass* klass = GetClassFromTypeObject(systemTypeInstance);
    if (klass == nullptr)
    {
        // A type that resolves to no class raises with the message "(null)", which the test reads
        // back.
        RaiseNullReferenceExceptionFormat("(null)");
        return nullptr;
    }
    ResourceManager* manager = GetResourceManagerPtr();
    // Without a resource manager nothing loads and no exception is raised.
    if (manager == nullptr)
        return nullptr;
    const ResourceManager::Range range = manager->GetPathRange(ScriptingStringToCpp(path));
    for (ResourceManager::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second.Get();
        MonoObject* wrapper = GetOrCreateScriptingWrapper(object);
        // Entries that yield no wrapper are skipped, not treated as failures.
        if (wrapper == nullptr)
            continue;
        if (IsOfClass(wrapper, klass))
        {
            // Dependencies are preloaded only for the entry that is returned.
            manager->PreloadDependencies(object->GetInstanceID());
            return wrapper;
        }
        auto* gameObject = dynamic_cast<Vezud::GameObject*>(object);
        if (gameObject == nullptr)
            continue;
        // Components are tried in index order, so the first matching one wins.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            MonoObject* component = GetOrCreateScriptingWrapper(gameObject->GetComponentPtrAtIndex(i));
            if (IsOfClass(component, klass))
            {
                // The owning game object's dependencies are preloaded, not the component's.
                manager->PreloadDependencies(gameObject->GetInstanceID());
                return component;
            }
        }
    }
    return nullptr;
}

MonoObject* Resources_UnloadUnusedAssets()
{
    return WrapAsyncOperation(PreloadManagerInstance().UnloadUnusedAssets());
}

MonoObject* Resources_LoadAssetAtPath(MonoString*, MonoReflectionType*)
{
    return nullptr;
}

MonoArray* Resources_FindObjectsOfTypeAll(MonoReflectionType* type)
{
    // The search includes objects flagged as don't-save.
    return FindAllObjectsOfType(type, kFindAllObjectsIncludingDontSave);
}
} // namespace

void RegisterResourcesBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Resources, Load);
    VEZUD_BIND_INTERNAL_CALL(Resources, UnloadUnusedAssets);
    VEZUD_BIND_INTERNAL_CALL(Resources, LoadAssetAtPath);
    VEZUD_BIND_INTERNAL_CALL(Resources, FindObjectsOfTypeAll);
}
