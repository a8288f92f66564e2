/*
 * Keeps the installed grab-pass hooks as a non-owning pointer, null until set and again after
 * clearing.
 */
#include "External/shaderlab/Library/GrabPassHooks.h"

namespace ShaderLab
{
namespace
{
const GrabPassHooks* g_GrabPassHooks = nullptr;
}

void SetGrabPassHooks(const GrabPassHooks* hooks)
{
    g_GrabPassHooks = hooks;
}

const GrabPassHooks* GetGrabPassHooks()
{
    return g_GrabPassHooks;
}
} // namespace ShaderLab
