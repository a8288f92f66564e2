/*
 * Holds the factory the scripting host installs and builds sample-buffer sets through it; Create
 * gives null until SetFactory has been called.
 */
#include "Runtime/Audio/ScriptingSampleBuffers.h"

namespace
{
ScriptingSampleBuffers::Factory s_Factory = nullptr;
}

void ScriptingSampleBuffers::SetFactory(Factory factory)
{
    s_Factory = factory;
}

std::unique_ptr<ScriptingSampleBuffers> ScriptingSampleBuffers::Create(int firstLength, int secondLength)
{
    // Without an installed factory there are no buffers.
    if (s_Factory == nullptr)
        return nullptr;
    return s_Factory(firstLength, secondLength);
}
