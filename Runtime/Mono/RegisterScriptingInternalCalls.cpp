#include "Runtime/Mono/RegisterScriptingInternalCalls.h"

// VezudEngine.Application
void Register_VezudEngine_Application_UserAuthorization();
// VezudEngine.AsyncOperation
void Register_VezudEngine_AsyncOperation();
// VezudEngine.Component
void Register_VezudEngine_Component();
// VezudEngine.Coroutine
void Register_VezudEngine_Coroutine_ReleaseCoroutine();
// VezudEngine.GameObject
void Register_VezudEngine_GameObject();
// VezudEngine.MonoBehaviour
void Register_VezudEngine_MonoBehaviour();
// VezudEngine.Object
void Register_VezudEngine_Object_CompareBaseObjectsInternal();
void Register_VezudEngine_Object_FindObjectsOfType();

void RegisterScriptingInternalCalls()
{
    Register_VezudEngine_Application_UserAuthorization();
    Register_VezudEngine_AsyncOperation();
    Register_VezudEngine_Component();
    Register_VezudEngine_Coroutine_ReleaseCoroutine();
    Register_VezudEngine_GameObject();
    Register_VezudEngine_MonoBehaviour();
    Register_VezudEngine_Object_CompareBaseObjectsInternal();
    Register_VezudEngine_Object_FindObjectsOfType();
}

void RegisterAllInternalCalls()
{
    RegisterScriptingInternalCalls();
}
