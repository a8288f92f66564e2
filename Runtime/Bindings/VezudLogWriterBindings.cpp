// Internal calls of VezudEngine.VezudLogWriter: the class library's console output.

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void VezudLogWriter_WriteStringToVezudLog(MonoString* text)
{
    // A null string prints nothing.
    if (text == nullptr)
        return;
    char* utf8 = mono_string_to_utf8(text);
    if (utf8 == nullptr)
        return;
    // Passed through "%s" so percent signs in script text are printed, not read as formats.
    ConsolePrintf("%s", utf8);
    // The UTF-8 copy is allocated by the runtime and freed with mono_free.
    mono_free(utf8);
}
} // namespace

void RegisterVezudLogWriterBindings()
{
    VEZUD_BIND_INTERNAL_CALL(VezudLogWriter, WriteStringToVezudLog);
}
