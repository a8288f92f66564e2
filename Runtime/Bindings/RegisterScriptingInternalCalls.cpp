/*
 * Gathers every per-class registration function into one entry point and hands that entry point to
 * the scripting start-up through a hooks record. Each Register…Bindings function is declared here
 * and defined in its own bindings file. RegisterScriptingInternalCalls calls them one after
 * another. InstallScriptingBindings passes the start-up a pointer to a static hooks record that
 * names that function. A class whose registration function is declared but not called here
 * registers nothing. The registration self-test then reports each of its managed calls as declared
 * without a native side.
 */
#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"

#include "Runtime/Mono/ScriptingBindingHooks.h"

// One per managed class, each in Runtime/Bindings/<Class>Bindings.cpp.
void RegisterAnimationBindings();
void RegisterAnimationClipBindings();
void RegisterAnimationCurveBindings();
void RegisterAnimationEventBindings();
void RegisterAnimationStateBindings();
void RegisterApplicationBindings();
void RegisterAssetBundleBindings();
void RegisterAssetBundleCreateRequestBindings();
void RegisterAsyncOperationBindings();
void RegisterAudioClipBindings();
void RegisterAudioSourceBindings();
void RegisterBehaviourBindings();
void RegisterBitStreamBindings();
void RegisterBoxColliderBindings();
void RegisterCameraBindings();
void RegisterCapsuleColliderBindings();
void RegisterColliderBindings();
void RegisterComponentBindings();
void RegisterCoroutineBindings();
void RegisterDebugBindings();
void RegisterGameObjectBindings();
void RegisterGizmosBindings();
void RegisterGLBindings();
void RegisterGraphicsBindings();
void RegisterInputBindings();
void RegisteriPhoneKeyboardBindings();
void RegisteriPhoneSettingsBindings();
void RegisterJointBindings();
void RegisterLayerMaskBindings();
void RegisterLightBindings();
void RegisterMaterialBindings();
void RegisterMathfBindings();
void RegisterMatrix4x4Bindings();
void RegisterMeshColliderBindings();
void RegisterMonoBehaviourBindings();
void RegisterNetworkViewBindings();
void RegisterObjectBindings();
void RegisterParticleEmitterBindings();
void RegisterPhysicMaterialBindings();
void RegisterPhysicsBindings();
void RegisterPlayerPrefsBindings();
void RegisterQuaternionBindings();
void RegisterRandomBindings();
void RegisterRaycastHitBindings();
void RegisterRenderTextureBindings();
void RegisterResourcesBindings();
void RegisterRigidbodyBindings();
void RegisterScriptableObjectBindings();
void RegisterShaderBindings();
void RegisterSphereColliderBindings();
void RegisterSpringJointBindings();
void RegisterSystemInfoBindings();
void RegisterTextAssetBindings();
void RegisterTextureBindings();
void RegisterTexture2DBindings();
void RegisterTimeBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterTransformBindings();
void RegisterVector3Bindings();
void RegisterVezudLogWriterBindings();
void RegisterWebCamTextureBindings();
void RegisterWWWBindings();

// The header requires a single call before script assemblies load. A second call would register
// every name again, and the self-test fails any name registered more than once.
void RegisterScriptingInternalCalls()
{
    // The registration functions return nothing, so a failed or skipped registration shows up only
    // in the self-test. That test compares registered names with the names the engine assembly
    // declares.
    RegisterAnimationBindings();
    RegisterAnimationClipBindings();
    RegisterAnimationCurveBindings();
    RegisterAnimationEventBindings();
    RegisterAnimationStateBindings();
    RegisterApplicationBindings();
    RegisterAssetBundleBindings();
    RegisterAssetBundleCreateRequestBindings();
    RegisterAsyncOperationBindings();
    RegisterAudioClipBindings();
    RegisterAudioSourceBindings();
    RegisterBehaviourBindings();
    RegisterBitStreamBindings();
    RegisterBoxColliderBindings();
    RegisterCameraBindings();
    RegisterCapsuleColliderBindings();
    RegisterColliderBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterDebugBindings();
    RegisterGameObjectBindings();
    RegisterGizmosBindings();
    RegisterGLBindings();
    RegisterGraphicsBindings();
    RegisterInputBindings();
    RegisteriPhoneKeyboardBindings();
    RegisteriPhoneSettingsBindings();
    RegisterJointBindings();
    RegisterLayerMaskBindings();
    RegisterLightBindings();
    RegisterMaterialBindings();
    RegisterMathfBindings();
    RegisterMatrix4x4Bindings();
    RegisterMeshColliderBindings();
    RegisterMonoBehaviourBindings();
    RegisterNetworkViewBindings();
    RegisterObjectBindings();
    RegisterParticleEmitterBindings();
    RegisterPhysicMaterialBindings();
    RegisterPhysicsBindings();
    RegisterPlayerPrefsBindings();
    RegisterQuaternionBindings();
    RegisterRandomBindings();
    RegisterRaycastHitBindings();
    RegisterRenderTextureBindings();
    RegisterResourcesBindings();
    RegisterRigidbodyBindings();
    RegisterScriptableObjectBindings();
    RegisterShaderBindings();
    RegisterSphereColliderBindings();
    RegisterSpringJointBindings();
    RegisterSystemInfoBindings();
    RegisterTextAssetBindings();
    RegisterTextureBindings();
    RegisterTexture2DBindings();
    RegisterTimeBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterTransformBindings();
    RegisterVector3Bindings();
    RegisterVezudLogWriterBindings();
    RegisterWebCamTextureBindings();
    RegisterWWWBindings();
}

void InstallScriptingBindings()
{
    // The record is a function-local static, so the address handed over stays valid for the rest
    // of the program. A record on the stack would dangle as soon as this function returned.
    static const ScriptingBindingHooks kBindings = {&RegisterScriptingInternalCalls};
    // Only the record's address is passed, which is why the record itself must outlive this call.
    SetScriptingBindingHooks(&kBindings);
}
