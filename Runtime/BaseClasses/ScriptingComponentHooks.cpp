/*
 * Stores the scripting host's hook table pointer and hands it back, null until set.
 */
#include "Runtime/BaseClasses/ScriptingComponentHooks.h"

namespace
{
const ScriptingComponentHooks* s_Hooks = nullptr;
} // namespace

void SetScriptingComponentHooks(const ScriptingComponentHooks* hooks)
{
    s_Hooks = hooks;
}

const ScriptingComponentHooks* GetScriptingComponentHooks()
{
    return s_Hooks;
}
