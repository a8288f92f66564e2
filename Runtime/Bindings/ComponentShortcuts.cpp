/*
 * Finds a game object's component by class ID, either exactly or by derivation, and returns its
 * scripting wrapper.
 */
#include "Runtime/Bindings/ComponentShortcuts.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoUtility.h"

MonoObject* ComponentShortcut(Vezud::GameObject& gameObject, int classID, bool exact)
{
    if (exact)
        return GetOrCreateScriptingWrapper(gameObject.QueryComponentExact(classID));
    // An unknown class ID answers null before any derived lookup.
    if (ClassIDToClassRecord(classID) == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(gameObject.QueryComponentDerived(classID));
}
