#pragma once

#include "Runtime/Utilities/Types.h"

class BaseRenderer;

// Index of a renderer's record in the culling scene; -1 when not registered.
typedef int SceneHandle;
constexpr SceneHandle kInvalidSceneHandle = -1;

// What the culling scene keeps per registered renderer (or per placeholder of an occlusion object).
struct SceneRecord
{
    BaseRenderer* renderer = nullptr;
    int layer = 0;
    // The record's object in the occlusion data; -1 for a dynamic record.
    int occlusionIndex = -1;
    int lodGroupIndex = 0;
    // The LOD levels the renderer belongs to; 0 = not LOD-controlled.
    UInt32 lodMask = 0;
    // Never collected for "OnWillRenderObject".
    UInt8 excluded = 0;
    // The game object wants "OnWillRenderObject".
    UInt8 wantsWillRenderObject = 0;
    UInt8 boundsDirty = 0;
    UInt8 pendingRemoval = 0;
};
