#include "Runtime/BaseClasses/ScriptingGCHandle.h"

namespace
{
const ScriptingGCHandleFunctions* s_Functions = nullptr;
} // namespace

void SetScriptingGCHandleFunctions(const ScriptingGCHandleFunctions* functions)
{
    s_Functions = functions;
}

UInt32 ScriptingGCHandleNewPinned(ScriptingObjectPtr object)
{
    return s_Functions ? s_Functions->newPinned(object) : 0;
}

UInt32 ScriptingGCHandleNewWeak(ScriptingObjectPtr object, bool trackResurrection)
{
    return s_Functions ? s_Functions->newWeak(object, trackResurrection) : 0;
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(UInt32 handle)
{
    return s_Functions ? s_Functions->getTarget(handle) : nullptr;
}

void ScriptingGCHandleFree(UInt32 handle)
{
    if (s_Functions)
        s_Functions->free(handle);
}

void ScriptingWrapperClearCachedPointer(ScriptingObjectPtr wrapper)
{
    if (s_Functions && wrapper)
        s_Functions->clearCachedPointer(wrapper);
}
