#pragma once

// The shader keywords the renderer switches, each by its number in the keyword table. Registered once at
// start-up, in a fixed order, so that later keywords get fixed numbers too. Main thread.
struct RenderKeywords
{
    int lightmapOff;
    int lightmapOn;
    int dirLightmapOff;
    int dirLightmapOn;
    int enableLODFade;
    int shadows[7]; // off, depth, screen, cube, soft, split spheres, native
    int vertexLightOn;
    int softParticlesOn;
};

// Registers the render keywords with the keyword table (again after the table was cleaned up).
void RegisterRenderKeywords();
const RenderKeywords& GetRenderKeywords();
