#pragma once

// The builder's scripting support on the embedded runtime: scripts, script behaviours and the scripting
// manager become buildable; the runtime starts only when a description holds one of them.

// Before the class registry is built (a host that registers these classes itself skips it).
void RegisterDataBuilderScriptClasses();
// Installs the support into the builder; a runtime already running (a test host) is used as it is.
void InstallDataBuilderMono();
// Removes the support and ends the runtime when the builder started it.
void ShutdownDataBuilderMono();
