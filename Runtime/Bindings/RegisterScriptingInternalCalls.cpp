#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"

#include "Runtime/Mono/ScriptingBindingHooks.h"

// One per managed class, each in Runtime/Bindings/<Class>Bindings.cpp.
void RegisterApplicationBindings();
void RegisterAssetBundleBindings();
void RegisterAsyncOperationBindings();
void RegisterComponentBindings();
void RegisterCoroutineBindings();
void RegisterDebugBindings();
void RegisterGameObjectBindings();
void RegisterInputBindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterResourcesBindings();
void RegisterScriptableObjectBindings();
void RegisterTouchScreenKeyboardBindings();

void RegisterScriptingInternalCalls()
{
    RegisterApplicationBindings();
    RegisterAssetBundleBindings();
    RegisterAsyncOperationBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterDebugBindings();
    RegisterGameObjectBindings();
    RegisterInputBindings();
    RegisterMonoBehaviourBindings();
    RegisterObjectBindings();
    RegisterResourcesBindings();
    RegisterScriptableObjectBindings();
    RegisterTouchScreenKeyboardBindings();
}

void InstallScriptingBindings()
{
    static const ScriptingBindingHooks kBindings = {&RegisterScriptingInternalCalls};
    SetScriptingBindingHooks(&kBindings);
}
