#include "Runtime/Mono/RegisterScriptingInternalCalls.h"

// VezudEngine.Object
void Register_VezudEngine_Object_CompareBaseObjectsInternal();

void RegisterScriptingInternalCalls()
{
    Register_VezudEngine_Object_CompareBaseObjectsInternal();
}

void RegisterAllInternalCalls()
{
    RegisterScriptingInternalCalls();
}
