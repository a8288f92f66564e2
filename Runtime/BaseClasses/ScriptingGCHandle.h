#pragma once

#include "Runtime/Utilities/Types.h"

// Handles that keep managed objects alive (pinned) or track them (weak), and the unbinding of a
// managed wrapper from its native object. The scripting host installs the runtime's functions;
// until then no handle can be made (every call answers 0 or null).
typedef void* ScriptingObjectPtr;

struct ScriptingGCHandleHooks
{
    UInt32 (*newPinned)(ScriptingObjectPtr object);
    UInt32 (*newWeak)(ScriptingObjectPtr object, bool trackResurrection);
    ScriptingObjectPtr (*getTarget)(UInt32 handle);
    void (*free)(UInt32 handle);
    // Clears the native-object pointer cached in a managed wrapper.
    void (*clearCachedPointer)(ScriptingObjectPtr wrapper);
};

void SetScriptingGCHandleHooks(const ScriptingGCHandleHooks* hooks);

UInt32 ScriptingGCHandleNewPinned(ScriptingObjectPtr object);
UInt32 ScriptingGCHandleNewWeak(ScriptingObjectPtr object, bool trackResurrection);
ScriptingObjectPtr ScriptingGCHandleGetTarget(UInt32 handle);
void ScriptingGCHandleFree(UInt32 handle);
void ScriptingWrapperClearCachedPointer(ScriptingObjectPtr wrapper);
