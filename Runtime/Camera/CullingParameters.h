#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

// How per-layer far distances are measured.
enum LayerDistanceMode
{
    kLayerDistanceNone = 0,
    kLayerDistancePlanar = 1,
    kLayerDistanceSpherical = 2,
};

// A camera's view of the scene for one cull: frustum planes, layers and their distances, occlusion use.
struct CameraCullData
{
    static constexpr int kMaxPlanes = 10;

    Vector3f position;
    float fieldOfView = 60.0f;
    float orthographicSize = 1.0f;
    int pixelHeight = 0;
    Plane planes[kMaxPlanes];
    int planeCount = 0;
    UInt32 cullingMask = 0;
    float layerDistances[32] = {};
    int layerDistanceMode = kLayerDistanceNone;
    bool orthographic = false;
    bool occlusionCulling = false;
    // One byte per LOD group for the duration of one cull.
    const UInt8* lodVisibility = nullptr;
    // The occlusion query's scratch memory during one cull.
    void* occlusionScratch = nullptr;
    Matrix4x4f viewProjection;
    Vector3f cameraPosition;
};
