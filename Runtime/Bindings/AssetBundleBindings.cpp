// Internal calls of VezudEngine.AssetBundle.

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoObject* AssetBundle_get_mainAsset(MonoObject* self)
{
    // Gives null when the script object has no native bundle.
    AssetBundle* bundle = RequireNativeObject<AssetBundle>(self);
    if (bundle == nullptr)
        return nullptr;
    // PreloadAsset is called with an empty name before m_MainAsset is read, so the read always
    // follows it.
    bundle->PreloadAsset(std::string());
    return GetOrCreateScriptingWrapper(bundle->m_MainAsset.asset.Get());
}

void AssetBundle_Unload(MonoObject* self, MonoBoolean unloadAllLoadedObjects)
{
    // Does nothing without a native bundle; the managed boolean is converted and passed to
    // UnloadAssetBundle.
    if (AssetBundle* bundle = RequireNativeObject<AssetBundle>(self))
        UnloadAssetBundle(*bundle, ScriptingBoolToBool(unloadAllLoadedObjects));
}
} // namespace

void RegisterAssetBundleBindings()
{
    VEZUD_BIND_INTERNAL_CALL(AssetBundle, get_mainAsset);
    VEZUD_BIND_INTERNAL_CALL(AssetBundle, Unload);
}
