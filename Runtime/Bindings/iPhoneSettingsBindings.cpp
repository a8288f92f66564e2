// Internal calls of VezudEngine.iPhoneSettings.

#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Nothing is cached here, so each script read calls GetDeviceGeneration again.
int iPhoneSettings_get_generation()
{
    return GetDeviceGeneration();
}
} // namespace

void RegisteriPhoneSettingsBindings()
{
    VEZUD_BIND_INTERNAL_CALL(iPhoneSettings, get_generation);
}
