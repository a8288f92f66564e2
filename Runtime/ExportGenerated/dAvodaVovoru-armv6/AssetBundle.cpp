// Internal calls of VezudEngine.AssetBundle.

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"

namespace
{
MonoObject* AssetBundle_Get_Custom_PropMainAsset(MonoObject* self)
{
    AssetBundle* bundle = ScriptingObjectToNative<AssetBundle>(self);
    if (bundle == nullptr)
    {
        // When the managed object has no native bundle, a null reference exception is raised and
        // null returned.
        RaiseNullReferenceException(self);
        return nullptr;
    }
    // PreloadAsset runs before m_MainAsset is read, so the wrapper is made after the preload.
    bundle->PreloadAsset(std::string());
    return GetOrCreateScriptingWrapper(bundle->m_MainAsset.asset.Get());
}

void AssetBundle_CUSTOM_Unload(MonoObject* self, MonoBoolean unloadAllLoadedObjects)
{
    AssetBundle* bundle = ScriptingObjectToNative<AssetBundle>(self);
    if (bundle == nullptr)
    {
        RaiseNullReferenceException(self);
        return;
    }
    // The managed flag is converted and passed straight to UnloadAssetBundle.
    UnloadAssetBundle(*bundle, ScriptingBoolToBool(unloadAllLoadedObjects));
}
} // namespace

void Register_VezudEngine_AssetBundle_get_mainAsset()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.AssetBundle::get_mainAsset", AssetBundle_Get_Custom_PropMainAsset);
}

void Register_VezudEngine_AssetBundle_Unload()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.AssetBundle::Unload", AssetBundle_CUSTOM_Unload);
}
