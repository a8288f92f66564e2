#pragma once

#include "Runtime/Utilities/Types.h"

struct ChannelAssigns;
class Shader;

// The pass a script set last through Material.SetPass: its material's shader and the channels the pass
// takes, for the mesh a script then draws with it. Main thread.
struct LastSetPassState
{
    SInt32 shaderInstanceID = 0;
    const ChannelAssigns* channels = nullptr;
};

LastSetPassState& GetLastSetPassState();
