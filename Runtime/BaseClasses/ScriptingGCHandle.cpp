/*
 * Forwards each handle call to the installed hook table. While no table is installed, a call
 * answers 0 or null, or does nothing.
 */
#include "Runtime/BaseClasses/ScriptingGCHandle.h"

namespace
{
const ScriptingGCHandleHooks* s_Hooks = nullptr;
} // namespace

void SetScriptingGCHandleHooks(const ScriptingGCHandleHooks* hooks)
{
    s_Hooks = hooks;
}

UInt32 ScriptingGCHandleNewPinned(ScriptingObjectPtr object)
{
    return s_Hooks ? s_Hooks->newPinned(object) : 0;
}

UInt32 ScriptingGCHandleNewWeak(ScriptingObjectPtr object, bool trackResurrection)
{
    return s_Hooks ? s_Hooks->newWeak(object, trackResurrection) : 0;
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(UInt32 handle)
{
    return s_Hooks ? s_Hooks->getTarget(handle) : nullptr;
}

void ScriptingGCHandleFree(UInt32 handle)
{
    if (s_Hooks)
        s_Hooks->free(handle);
}

void ScriptingWrapperClearCachedPointer(ScriptingObjectPtr wrapper)
{
    // A null wrapper is skipped here, so the hook is only given real wrappers.
    if (s_Hooks && wrapper)
        s_Hooks->clearCachedPointer(wrapper);
}
