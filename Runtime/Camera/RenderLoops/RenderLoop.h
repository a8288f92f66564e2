#pragma once

#include <string>

#include "Runtime/Camera/Culler.h"

class Camera;
class ImageFilters;
class RenderTexture;
class Shader;
struct RenderLoop;
namespace Vezud
{
class Material;
}

// One camera's drawing of its visible renderers: every material slot becomes a render object, split at queue
// 2500 into an opaque and a transparent queue, sorted, and drawn pass by pass with vertex lights, lightmaps and
// batching; the sky and the after-opaque image effects come between the queues, renderables of the render
// manager at their queue. Main thread.
RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);

// Rendering path 0 (vertex lit) draws; 1 and 2 are not on this platform and log instead of drawing.
void DoRenderLoop(RenderLoop& loop, int renderingPath, const VisibleRendererList& visible);
// The visible renderers drawn with a replacement shader: per slot the replacement's subshader whose tag value
// matches the material shader's (subshader 0 without a tag); no lights, lightmaps or renderables.
void RenderReplacementObjects(const VisibleRendererList& visible, Shader* shader, const std::string& tag);
// The camera's image-effect stage: after the opaque queues (opaqueOnly) or when the camera is done.
void RenderLoopImageEffects(RenderLoop& loop, RenderTexture* target, bool opaqueOnly);
// After a camera's render: the grab passes' temporary textures go back to the pool.
void RenderLoopCleanup(RenderLoop& loop);

// The pass filter of the vertex-lit loop, by the pass's required options and light mode (0 always, 1 vertex,
// 2 lightmapped, 3 lightmapped RGBM).
bool ShouldRenderPass(int options, int requiredOptions, int lightMode, bool lightmapped, bool rgbm);
// Every required option of the pass of the material shader's first subshader is set in the quality level.
bool PassMeetsQualityOptions(int passIndex, Vezud::Material& material);

// On only while a queue is drawn: the device then skips binding a pass's textures again when they are the
// set it bound last.
void EnableTextureStateReuse();
void DisableTextureStateReuse();
bool IsTextureStateReuseEnabled();
