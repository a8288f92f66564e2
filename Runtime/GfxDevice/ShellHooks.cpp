/*
 * Keeps the installed shell table, falling back to kNoShell, whose entries are null.
 */
#include "Runtime/GfxDevice/ShellHooks.h"

namespace
{
const ShellHooks kNoShell;
const ShellHooks* s_Hooks = nullptr;
} // namespace

void SetShellHooks(const ShellHooks* hooks)
{
    s_Hooks = hooks;
}

const ShellHooks& GetShellHooks()
{
    return s_Hooks != nullptr ? *s_Hooks : kNoShell;
}
