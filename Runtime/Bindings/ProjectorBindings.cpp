// Internal calls of VezudEngine.Projector.

#include "Runtime/Camera/Projector.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
float Projector_get_orthographicSize(MonoObject* self)
{
    Projector* projector = RequireNativeObject<Projector>(self);
    return projector != nullptr ? projector->GetOrthographicSize() : 0.0f;
}

// Stored as given: a negative size flips the projection.
void Projector_set_orthographicSize(MonoObject* self, float value)
{
    if (Projector* projector = RequireNativeObject<Projector>(self))
        projector->SetOrthographicSize(value);
}
} // namespace

void RegisterProjectorBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Projector, get_orthographicSize);
    VEZUD_BIND_INTERNAL_CALL(Projector, set_orthographicSize);
}
