#pragma once

// The native side of the managed API. The bindings sit above the scripting host: their library installs its
// registration before the runtime starts, and the start-up registers every internal call through it.
struct ScriptingBindingHooks
{
    // Registers the native implementation of every internal call of the engine assembly.
    void (*registerInternalCalls)();
};

void SetScriptingBindingHooks(const ScriptingBindingHooks* hooks);
// Null until the bindings are installed.
const ScriptingBindingHooks* GetScriptingBindingHooks();
