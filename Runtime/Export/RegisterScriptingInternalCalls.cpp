/*
 * Declares the per-class registration functions that bind managed internal-call names to native
 * functions, and calls each of them once from RegisterScriptingInternalCalls. Some managed classes
 * are split across several functions, such as Application, AssetBundle, Object and Resources.
 * InstallScriptingBindings does not register anything itself; it hands
 * RegisterScriptingInternalCalls to the scripting layer through a static hooks table, and
 * registration happens when that hook is invoked.
 */
#include "Runtime/Export/RegisterScriptingInternalCalls.h"

#include "Runtime/Mono/ScriptingBindingHooks.h"

// VezudEngine.Application
void Register_VezudEngine_Application();
void Register_VezudEngine_Application_UserAuthorization();
// VezudEngine.AssetBundle
void Register_VezudEngine_AssetBundle_get_mainAsset();
void Register_VezudEngine_AssetBundle_Unload();
// VezudEngine.AsyncOperation
void Register_VezudEngine_AsyncOperation();
// VezudEngine.Component
void Register_VezudEngine_Component();
// VezudEngine.Coroutine
void Register_VezudEngine_Coroutine_ReleaseCoroutine();
// VezudEngine.Debug
void Register_VezudEngine_Debug_Internal_Log();
// VezudEngine.GameObject
void Register_VezudEngine_GameObject();
// VezudEngine.Input
void Register_VezudEngine_Input();
// VezudEngine.MonoBehaviour
void Register_VezudEngine_MonoBehaviour();
// VezudEngine.Object
void Register_VezudEngine_Object_CompareBaseObjectsInternal();
void Register_VezudEngine_Object_FindObjectsOfType();
void Register_VezudEngine_Object_Destroy();
// VezudEngine.Resources
void Register_VezudEngine_Resources_Load();
void Register_VezudEngine_Resources_LoadAssetAtPath();
void Register_VezudEngine_Resources_UnloadUnusedAssets();
// VezudEngine.ScriptableObject
void Register_VezudEngine_ScriptableObject();
// VezudEngine.TouchScreenKeyboard
void Register_VezudEngine_TouchScreenKeyboard();

void RegisterScriptingInternalCalls()
{
    // Each registration function needs both a declaration above and a call here; one that is
    // declared but not called leaves its managed calls unbound.
    Register_VezudEngine_Application();
    Register_VezudEngine_Application_UserAuthorization();
    Register_VezudEngine_AssetBundle_get_mainAsset();
    Register_VezudEngine_AssetBundle_Unload();
    Register_VezudEngine_AsyncOperation();
    Register_VezudEngine_Component();
    Register_VezudEngine_Coroutine_ReleaseCoroutine();
    Register_VezudEngine_Debug_Internal_Log();
    Register_VezudEngine_GameObject();
    Register_VezudEngine_Input();
    Register_VezudEngine_MonoBehaviour();
    Register_VezudEngine_Object_CompareBaseObjectsInternal();
    Register_VezudEngine_Object_FindObjectsOfType();
    Register_VezudEngine_Object_Destroy();
    Register_VezudEngine_Resources_Load();
    Register_VezudEngine_Resources_LoadAssetAtPath();
    Register_VezudEngine_Resources_UnloadUnusedAssets();
    Register_VezudEngine_ScriptableObject();
    Register_VezudEngine_TouchScreenKeyboard();
}

void InstallScriptingBindings()
{
    // The table is static, so the pointer passed on stays valid for the life of the program.
    static const ScriptingBindingHooks kBindings = {&RegisterScriptingInternalCalls};
    SetScriptingBindingHooks(&kBindings);
}
