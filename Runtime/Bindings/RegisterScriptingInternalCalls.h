#pragma once

// Registers the native implementation of every internal call of the engine assembly, once, before any
// script assembly loads. Grouped by managed class in alphabetical order, each class in declaration order.
void RegisterScriptingInternalCalls();
// Installs the registration above as the scripting start-up's; every program that starts the runtime calls it
// first.
void InstallScriptingBindings();
