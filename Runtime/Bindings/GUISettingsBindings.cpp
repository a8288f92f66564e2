// Internal calls of VezudEngine.GUISettings.

#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The text cursor's flash period in seconds when a skin sets none.
float GUISettings_Internal_GetCursorFlashSpeed()
{
    return 2.0F;
}
} // namespace

void RegisterGUISettingsBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUISettings, Internal_GetCursorFlashSpeed);
}
