/*
 * Decides, by a substring search in the subprogram's name, whether that subprogram is read for a
 * renderer type.
 */
#include "External/shaderlab/Library/ParserSubProgram.h"

namespace ShaderLab
{
namespace
{
const char* GetRendererText(int rendererType)
{
    switch (rendererType)
    {
    case 0:
        return "opengl";
    case 1:
        return "d3d9";
    case 2:
        return "d3d11";
    case 3:
        return "ps3";
    case 5:
        return nullptr;
    case 6:
        return "xbox360";
    case 8:
        // The trailing space keeps a name containing "glesdesktop " from matching type 8.
        return "gles ";
    case 9:
        return "flash";
    case 10:
        return "glesdesktop ";
    default:
        return "";
    }
}
} // namespace

bool SubProgramMatchesRenderer(const std::string& name, int rendererType)
{
    const char* text = GetRendererText(rendererType);
    // A search for an empty text returns 0, not npos.
    return text != nullptr && name.find(text) != std::string::npos;
}
} // namespace ShaderLab
