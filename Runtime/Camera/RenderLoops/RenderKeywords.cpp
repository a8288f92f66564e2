/*
 * Keeps the render keyword numbers in one zero-initialized global. RegisterRenderKeywords fills it
 * through the keyword table's name lookup, and GetRenderKeywords returns it, reading zeros until
 * registration has run.
 */
#include "Runtime/Camera/RenderLoops/RenderKeywords.h"

#include "External/shaderlab/Library/ShaderKeywords.h"

namespace
{
RenderKeywords g_Keywords = {};
} // namespace

void RegisterRenderKeywords()
{
    using ShaderKeywords::GetIndex;
    g_Keywords.lightmapOff = GetIndex("LIGHTMAP_OFF");
    g_Keywords.lightmapOn = GetIndex("LIGHTMAP_ON");
    g_Keywords.dirLightmapOff = GetIndex("DIRLIGHTMAP_OFF");
    g_Keywords.dirLightmapOn = GetIndex("DIRLIGHTMAP_ON");
    g_Keywords.enableLODFade = GetIndex("ENABLE_LOD_FADE");
    // The shadow names fill shadows in the order listed, so each index keeps the meaning given in
    // the header.
    static const char* const kShadows[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                           "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (int i = 0; i < 7; ++i)
        g_Keywords.shadows[i] = GetIndex(kShadows[i]);
    g_Keywords.vertexLightOn = GetIndex("VERTEXLIGHT_ON");
    g_Keywords.softParticlesOn = GetIndex("SOFTPARTICLES_ON");
}

const RenderKeywords& GetRenderKeywords()
{
    return g_Keywords;
}
