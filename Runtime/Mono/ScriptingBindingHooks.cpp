/*
 * Keeps one process-wide hooks pointer; each set replaces it, and it is null until set.
 */
#include "Runtime/Mono/ScriptingBindingHooks.h"

namespace
{
const ScriptingBindingHooks* s_Hooks = nullptr;
} // namespace

void SetScriptingBindingHooks(const ScriptingBindingHooks* hooks)
{
    s_Hooks = hooks;
}

const ScriptingBindingHooks* GetScriptingBindingHooks()
{
    return s_Hooks;
}
