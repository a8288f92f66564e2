// Internal calls of VezudEngine.TextAsset.

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
// The text ends at its first zero byte; text that is not UTF-8 reads as "".
MonoString* TextAsset_get_text(MonoObject* self)
{
    TextAsset* asset = RequireNativeObject<TextAsset>(self);
    if (asset == nullptr)
        return nullptr;
    return CreateScriptingStringForwarder(asset->GetScript().c_str());
}
} // namespace

void RegisterTextAssetBindings()
{
    VEZUD_BIND_INTERNAL_CALL(TextAsset, get_text);
}
