// Internal calls of VezudEngine.LayerMask.

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
int LayerMask_NameToLayer(MonoString* layerName)
{
    // Converts the managed string and returns NameToLayer's answer unchanged, whatever it gives
    // for an unknown name.
    return NameToLayer(ScriptingStringToCpp(layerName));
}
} // namespace

void RegisterLayerMaskBindings()
{
    VEZUD_BIND_INTERNAL_CALL(LayerMask, NameToLayer);
}
