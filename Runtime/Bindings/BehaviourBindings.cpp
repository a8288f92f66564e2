// Internal calls of VezudEngine.Behaviour.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoBoolean Behaviour_get_enabled(MonoObject* self)
{
    Behaviour* behaviour = RequireNativeObject<Behaviour>(self);
    // A missing behaviour reads as disabled, and the managed boolean comes back as 1 or 0.
    return behaviour != nullptr && behaviour->GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(MonoObject* self, MonoBoolean enabled)
{
    if (Behaviour* behaviour = RequireNativeObject<Behaviour>(self))
        behaviour->SetEnabled(ScriptingBoolToBool(enabled));
}
} // namespace

void RegisterBehaviourBindings()
{
    // Binds get_enabled and set_enabled to Behaviour_get_enabled and Behaviour_set_enabled above.
    VEZUD_BIND_INTERNAL_CALL(Behaviour, get_enabled);
    VEZUD_BIND_INTERNAL_CALL(Behaviour, set_enabled);
}
