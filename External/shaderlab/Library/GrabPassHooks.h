#pragma once

#include "Runtime/Math/Matrix4x4.h"

namespace ShaderLab
{
// What a grab pass reads of the render manager's current camera: its pixel rectangle, its projection and
// whether it renders in high dynamic range (its HDR flag and its use of it).
struct GrabPassCamera
{
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    Matrix4x4f projection;
    bool hdr = false;
};

// Installed by the scene side at engine start; without it (or without a current camera) grab passes do nothing.
struct GrabPassHooks
{
    bool (*currentCamera)(GrabPassCamera& camera);
};

void SetGrabPassHooks(const GrabPassHooks* hooks);
const GrabPassHooks* GetGrabPassHooks();
} // namespace ShaderLab
