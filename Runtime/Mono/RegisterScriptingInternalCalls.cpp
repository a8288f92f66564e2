#include "Runtime/Mono/RegisterScriptingInternalCalls.h"

// VezudEngine.Object
void Register_VezudEngine_Object_CompareBaseObjectsInternal();
// VezudEngine.Resources
void Register_VezudEngine_Resources_Load();
void Register_VezudEngine_Resources_LoadAssetAtPath();
// VezudEngine.AssetBundle
void Register_VezudEngine_AssetBundle_get_mainAsset();
void Register_VezudEngine_AssetBundle_Unload();

void RegisterScriptingInternalCalls()
{
    Register_VezudEngine_Object_CompareBaseObjectsInternal();
    Register_VezudEngine_Resources_Load();
    Register_VezudEngine_Resources_LoadAssetAtPath();
    Register_VezudEngine_AssetBundle_get_mainAsset();
    Register_VezudEngine_AssetBundle_Unload();
}

void RegisterAllInternalCalls()
{
    RegisterScriptingInternalCalls();
}
