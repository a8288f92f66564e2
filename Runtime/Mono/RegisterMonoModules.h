#pragma once

#include <string>
#include <vector>

// Connects the statically linked pieces before the runtime starts: the ordered list of managed images,
// the direct-entry-point flag, and the native entry points that scripts call by name ("__Internal").
// The runtime compiles just in time here, so no ahead-of-time mode is set and the images are loaded
// from the managed folder; the list keeps its order for the log and for lookups.
void RegisterMonoModules();

// The script classes (script behaviour, script, scripting manager) with their class callbacks; before the class
// registry is initialised, in every host of the runtime.
void RegisterScriptClasses();

const std::vector<std::string>& GetRegisteredMonoModules();
// The marker whose address the process entry logs.
const void* GetRegisteredMonoModulesMarker();

// The native entry-point table the runtime resolves "__Internal" imports through. A later registration of
// a name replaces the address.
void RegisterNativeEntryPoint(const char* name, void* address);
void* LookupNativeEntryPoint(const char* name);
int GetNativeEntryPointCount();
