#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"

#include "Runtime/Mono/ScriptingBindingHooks.h"

// One per managed class, each in Runtime/Bindings/<Class>Bindings.cpp.
void RegisterApplicationBindings();
void RegisterAssetBundleBindings();
void RegisterAsyncOperationBindings();
void RegisterBehaviourBindings();
void RegisterComponentBindings();
void RegisterCoroutineBindings();
void RegisterDebugBindings();
void RegisterGameObjectBindings();
void RegisterInputBindings();
void RegisteriPhoneKeyboardBindings();
void RegisterMathfBindings();
void RegisterMatrix4x4Bindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterQuaternionBindings();
void RegisterResourcesBindings();
void RegisterScriptableObjectBindings();
void RegisterTextAssetBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterTransformBindings();
void RegisterVector3Bindings();
void RegisterVezudLogWriterBindings();

void RegisterScriptingInternalCalls()
{
    RegisterApplicationBindings();
    RegisterAssetBundleBindings();
    RegisterAsyncOperationBindings();
    RegisterBehaviourBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterDebugBindings();
    RegisterGameObjectBindings();
    RegisterInputBindings();
    RegisteriPhoneKeyboardBindings();
    RegisterMathfBindings();
    RegisterMatrix4x4Bindings();
    RegisterMonoBehaviourBindings();
    RegisterObjectBindings();
    RegisterQuaternionBindings();
    RegisterResourcesBindings();
    RegisterScriptableObjectBindings();
    RegisterTextAssetBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterTransformBindings();
    RegisterVector3Bindings();
    RegisterVezudLogWriterBindings();
}

void InstallScriptingBindings()
{
    static const ScriptingBindingHooks kBindings = {&RegisterScriptingInternalCalls};
    SetScriptingBindingHooks(&kBindings);
}
