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
void RegisterMathfBindings();
void RegisterMatrix4x4Bindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterQuaternionBindings();
void RegisterResourcesBindings();
void RegisterScriptableObjectBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterTransformBindings();
void RegisterVector3Bindings();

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
    RegisterMathfBindings();
    RegisterMatrix4x4Bindings();
    RegisterMonoBehaviourBindings();
    RegisterObjectBindings();
    RegisterQuaternionBindings();
    RegisterResourcesBindings();
    RegisterScriptableObjectBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterTransformBindings();
    RegisterVector3Bindings();
}

void InstallScriptingBindings()
{
    static const ScriptingBindingHooks kBindings = {&RegisterScriptingInternalCalls};
    SetScriptingBindingHooks(&kBindings);
}
