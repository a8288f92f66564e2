/*
 * Maps a binding's channel name to a mesh channel index and decides which source-to-target pairs a
 * pass may bind.
 */
#include "External/shaderlab/Library/ParserBindChannels.h"

#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
int GetChannelSourceIndex(const std::string& name)
{
    static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    std::string upper(name);
    // Upper-casing first makes the match case-insensitive, so "texcoord1" yields 4.
    for (char& c : upper)
        c = ToUpper(c);
    for (int i = 0; i < 6; ++i)
        if (upper == kNames[i])
            return i;
    return -1;
}

bool IsValidChannelBinding(int source, int target)
{
    if (source < 0 || source > 5 || target < 0 || target >= kChannelTargetCount)
        return false;
    if (target >= 13)
        return true;
    if ((source == 0 && target == 1) || (source == 1 && target == 3) || (source == 2 && target == 2))
        return true;
    // Example: source 3 to target 7 passes this last test; source 0 to target 3 fails every test.
    return source >= 3 && target >= 4 && target <= 12;
}
} // namespace ShaderLab
