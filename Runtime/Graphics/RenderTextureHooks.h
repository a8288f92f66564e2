#pragma once

// What render textures need of the scene layer: the pixel size of the render manager's current camera (false
// without one) and the back buffer's viewport (the render manager's window rectangle). The scene side installs
// it at engine start; without it, sized-from-camera requests fail and the back buffer keeps its viewport.
struct RenderTextureHooks
{
    bool (*currentCameraPixelSize)(float& width, float& height);
    bool (*backBufferViewport)(int viewport[4]);
};

void SetRenderTextureHooks(const RenderTextureHooks* hooks);
const RenderTextureHooks* GetRenderTextureHooks();
