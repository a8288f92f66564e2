/*
 * Hands one engine log entry to the managed log callback. It returns early when the runtime,
 * manager or callback method is missing, or when the calling thread cannot be attached.
 */
#include "Runtime/Mono/LogCallbackForwarder.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"

void ForwardLogEntryToScripts(const std::string& message, const std::string& stackTrace, LogType type)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!IsMonoRunning() || manager == nullptr || manager->GetCommonClasses().callLogCallback == nullptr)
        return;
    ScriptingThreadScope scope("The log callback");
    if (!scope.IsAttached())
        return;
    // Copied into an SInt32 so the argument array points at four bytes for the managed int.
    SInt32 logType = type;
    void* arguments[] = {CreateScriptingStringFromString(message), CreateScriptingStringFromString(stackTrace),
                         &logType};
    MonoObject* exception = nullptr;
    // Invoked with no instance, as a static method; a thrown exception is returned through
    // exception and does not propagate.
    mono_runtime_invoke(manager->GetCommonClasses().callLogCallback, nullptr, arguments, &exception);
    // Printed directly: nested log entries are dropped while the formatter runs.
    if (exception != nullptr)
        ErrorConsolePrintf("The log callback threw %s\n", mono_class_get_name(mono_object_get_class(exception)));
}
