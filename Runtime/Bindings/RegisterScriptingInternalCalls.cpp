#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"

#include "Runtime/Mono/ScriptingBindingHooks.h"

// One per managed class, each in Runtime/Bindings/<Class>Bindings.cpp.
void RegisterAnimationClipBindings();
void RegisterAnimationEventBindings();
void RegisterApplicationBindings();
void RegisterAssetBundleBindings();
void RegisterAsyncOperationBindings();
void RegisterAudioClipBindings();
void RegisterBehaviourBindings();
void RegisterComponentBindings();
void RegisterCoroutineBindings();
void RegisterDebugBindings();
void RegisterGameObjectBindings();
void RegisterGizmosBindings();
void RegisterInputBindings();
void RegisteriPhoneKeyboardBindings();
void RegisteriPhoneSettingsBindings();
void RegisterMathfBindings();
void RegisterMatrix4x4Bindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterQuaternionBindings();
void RegisterRandomBindings();
void RegisterResourcesBindings();
void RegisterScriptableObjectBindings();
void RegisterTextAssetBindings();
void RegisterTimeBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterTransformBindings();
void RegisterVector3Bindings();
void RegisterVezudLogWriterBindings();

void RegisterScriptingInternalCalls()
{
    RegisterAnimationClipBindings();
    RegisterAnimationEventBindings();
    RegisterApplicationBindings();
    RegisterAssetBundleBindings();
    RegisterAsyncOperationBindings();
    RegisterAudioClipBindings();
    RegisterBehaviourBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterDebugBindings();
    RegisterGameObjectBindings();
    RegisterGizmosBindings();
    RegisterInputBindings();
    RegisteriPhoneKeyboardBindings();
    RegisteriPhoneSettingsBindings();
    RegisterMathfBindings();
    RegisterMatrix4x4Bindings();
    RegisterMonoBehaviourBindings();
    RegisterObjectBindings();
    RegisterQuaternionBindings();
    RegisterRandomBindings();
    RegisterResourcesBindings();
    RegisterScriptableObjectBindings();
    RegisterTextAssetBindings();
    RegisterTimeBindings();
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
