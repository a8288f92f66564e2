// Internal calls of VezudEngine.Debug.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Script log entries carry this fixed location, not the binding file's own.
constexpr const char* kScriptLogFile = "Runtime/ExportGenerated/dAvodaVovoru-armv6/VezudEngineDebug";
constexpr int kScriptLogLine = 43;

void Debug_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    Object* object = ScriptingObjectToNative<Object>(context);
    const UInt32 mode = level == 0 ? LogMode::kScriptLog : level == 1 ? LogMode::kScriptWarning : LogMode::kScriptError;
    LogStringWithLocation(ScriptingStringToCpp(message), 0, kScriptLogFile, kScriptLogLine, mode,
                          object != nullptr ? object->GetInstanceID() : 0, 0);
}

// Debug lines are an editor view's; the player draws none.
void Debug_INTERNAL_CALL_DrawLine(const Vector3f* /*start*/, const Vector3f* /*end*/, const ColorRGBAf* /*color*/,
                                  float /*duration*/, MonoBoolean /*depthTest*/)
{
}
} // namespace

void RegisterDebugBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Debug, INTERNAL_CALL_DrawLine);
    VEZUD_BIND_INTERNAL_CALL(Debug, Internal_Log);
}
