#include "Runtime/Mono/RegisterScriptingInternalCalls.h"

// VezudEngine.Input
void Register_VezudEngine_Input();
// VezudEngine.Object
void Register_VezudEngine_Object_CompareBaseObjectsInternal();
// VezudEngine.TouchScreenKeyboard
void Register_VezudEngine_TouchScreenKeyboard();

void RegisterScriptingInternalCalls()
{
    Register_VezudEngine_Input();
    Register_VezudEngine_Object_CompareBaseObjectsInternal();
    Register_VezudEngine_TouchScreenKeyboard();
}

void RegisterAllInternalCalls()
{
    RegisterScriptingInternalCalls();
}
