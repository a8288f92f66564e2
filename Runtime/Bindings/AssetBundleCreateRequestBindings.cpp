// Internal calls of VezudEngine.AssetBundleCreateRequest.

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Threads/AsyncOperation.h"

namespace
{
MonoObject* AssetBundleCreateRequest_get_assetBundle(MonoObject* self)
{
    // The request's wrapper points at its AsyncOperation, and a wrapper without one raises a
    // NullReferenceException.
    AsyncOperation* operation = GetTrackedReferenceRecord<AsyncOperation>(self);
    if (operation == nullptr)
    {
        RaiseNullReferenceException(nullptr);
        return nullptr;
    }
    // The bundle is resolved through the operation's instance ID on every call, rather than
    // through a pointer kept by the request.
    return GetOrCreateScriptingWrapper(PPtr<AssetBundle>(operation->GetAssetBundleInstanceID()).Get());
}
} // namespace

void RegisterAssetBundleCreateRequestBindings()
{
    VEZUD_BIND_INTERNAL_CALL(AssetBundleCreateRequest, get_assetBundle);
}
