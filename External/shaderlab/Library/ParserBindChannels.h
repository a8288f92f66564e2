#pragma once

#include <string>

#include "Runtime/Utilities/Types.h"

namespace ShaderLab
{
enum
{
    // Channel targets: 1 vertex, 2 colour, 3 normal, 4 every texture coordinate, 5 to 12 texture coordinates 0 to
    // 7, 13 to 28 generic attributes 0 to 15.
    kChannelTargetCount = 29
};

// The vertex channel bindings written in shader text: a source per target.
struct ParserBindChannels
{
    int sourceForTarget[kChannelTargetCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    UInt32 targetMask = 0;
    UInt32 sourceMask = 0;

    // source 0 to 31, target 0 to 28.
    void Bind(int source, int target)
    {
        sourceForTarget[target] = source;
        targetMask |= 1u << target;
        sourceMask |= 1u << source;
    }
};

// The mesh channel a binding names, upper-cased first: VERTEX 0, NORMAL 1, COLOR 2, TEXCOORD 3, TEXCOORD1 4,
// TANGENT 5; -1 for any other name.
int GetChannelSourceIndex(const std::string& name);
// Whether a pass may bind source to target: any known source to a generic attribute, a channel to its own input,
// texture coordinates and tangents to texture coordinates.
bool IsValidChannelBinding(int source, int target);
} // namespace ShaderLab
