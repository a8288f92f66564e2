#pragma once

#include <string>

#include "Runtime/Utilities/LogAssert.h"

// The engine's log callback that hands each entry to the managed Application.CallLogCallback. On a thread
// other than the main thread (a threaded callback) the thread is attached through the registry first;
// without a free slot the entry is not forwarded.
void ForwardLogEntryToScripts(const std::string& message, const std::string& stackTrace, LogType type);
