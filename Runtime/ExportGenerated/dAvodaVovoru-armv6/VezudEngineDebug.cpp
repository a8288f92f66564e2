// Internal calls of VezudEngine.Debug.

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    Object* object = context != nullptr ? ScriptingObjectToNative<Object>(context) : nullptr;
    // Level 0 is a plain log and 1 a warning; any other value, such as 2 or -1, is logged as an
    // error.
    const UInt32 mode = level == 0 ? LogMode::kScriptLog : level == 1 ? LogMode::kScriptWarning : LogMode::kScriptError;
    // A null or unresolved context is logged with instance ID 0, so the entry is tied to no
    // object.
    LogStringWithLocation(ScriptingStringToCpp(message), 0,
                          "Runtime/ExportGenerated/dAvodaVovoru-armv6/VezudEngineDebug", 43, mode,
                          object != nullptr ? object->GetInstanceID() : 0, 0);
}
} // namespace

void Register_VezudEngine_Debug_Internal_Log()
{
    // Binds the managed Internal_Log to the function above.
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log);
}
