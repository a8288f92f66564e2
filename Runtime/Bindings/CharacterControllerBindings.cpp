// Internal calls of VezudEngine.CharacterController.

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The motion arrives by pointer and the result of the controller's Move is returned. Without a
// native controller the result is 0.
int CharacterController_INTERNAL_CALL_Move(MonoObject* self, Vector3f* motion)
{
    CharacterController* controller = RequireNativeObject<CharacterController>(self);
    return controller != nullptr ? controller->Move(*motion) : 0;
}

// A missing controller reads as not grounded.
bool CharacterController_get_isGrounded(MonoObject* self)
{
    CharacterController* controller = RequireNativeObject<CharacterController>(self);
    return controller != nullptr && controller->IsGrounded();
}

// The velocity is written through the out pointer, or the zero vector without a controller.
void CharacterController_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    CharacterController* controller = RequireNativeObject<CharacterController>(self);
    *value = controller != nullptr ? controller->GetVelocity() : Vector3f(0.0F, 0.0F, 0.0F);
}
} // namespace

void RegisterCharacterControllerBindings()
{
    VEZUD_BIND_INTERNAL_CALL(CharacterController, INTERNAL_CALL_Move);
    VEZUD_BIND_INTERNAL_CALL(CharacterController, get_isGrounded);
    VEZUD_BIND_INTERNAL_CALL(CharacterController, INTERNAL_get_velocity);
}
