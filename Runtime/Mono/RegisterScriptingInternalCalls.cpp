/*
 * Registers two internal calls, base-object comparison and debug logging, and the all-calls entry
 * runs just this set.
 */
#include "Runtime/Mono/RegisterScriptingInternalCalls.h"

// VezudEngine.Object
void Register_VezudEngine_Object_CompareBaseObjectsInternal();
// VezudEngine.Debug
void Register_VezudEngine_Debug_Internal_Log();

void RegisterScriptingInternalCalls()
{
    Register_VezudEngine_Object_CompareBaseObjectsInternal();
    Register_VezudEngine_Debug_Internal_Log();
}

void RegisterAllInternalCalls()
{
    RegisterScriptingInternalCalls();
}
