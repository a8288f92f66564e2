#pragma once

// What rendering reads of the current quality level. The player installs the hooks at engine start; without
// them the defaults below hold.
struct RenderingQuality
{
    int antiAliasing = 0;
    bool softVegetation = false;
    bool softParticles = false;
    float shadowDistance = 15.0f;
    int shadowProjection = 1;
    // Bones a skinned vertex blends: 1, 2 or 4.
    int blendWeights = 1;
};

struct RenderingQualityHooks
{
    void (*read)(RenderingQuality& quality);
};

void SetRenderingQualityHooks(const RenderingQualityHooks* hooks);
RenderingQuality GetRenderingQuality();
