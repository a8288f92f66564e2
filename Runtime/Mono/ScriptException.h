#pragma once

#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

// Writes one log entry for a managed exception: message, processed stack trace, and the script file and
// line where it happened.
void LogScriptException(MonoException* exception, SInt32 instanceID, const std::string& prefix = std::string());
void LogScriptException(MonoObject* exception, SInt32 instanceID, const std::string& prefix = std::string());

// Runs the managed trace postprocessing; the out text stays as it was when that fails.
void PostprocessStackTrace(const char* trace, std::string& out);
bool ParseNextStackFrame(const std::string& trace, size_t& position, int& line, std::string& file);
void GetFirstProjectStackFrame(const std::string& trace, int& line, std::string& file);
bool IsProjectFile(const std::string& path);

void SetScriptingProjectFolder(const std::string& folder);
const std::string& GetScriptingProjectFolder();
