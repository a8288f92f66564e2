#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

class Camera;

// The current quality level's shadow fields (the caller reads them from the quality settings).
struct ShadowQuality
{
    float shadowDistance = 15.0f;
    // 0 fits shadows closely to the view; anything else fades them out over a sphere around the camera.
    int shadowProjection = 1;
};

// What a spot light's bounds are made of: its range and the cotangent of half its spot angle.
struct SpotLightShape
{
    float range = 10.0f;
    float cotanHalfSpotAngle = 1.0f;
};

// One camera's input to shadow and light culling.
struct ShadowCullInput
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f worldToClip;
    Vector3f eyePosition;
    Vector3f viewDirection;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // The far plane's constant without its distance from the eye.
    float baseFarDistance = 0.0f;
    // Far plane at the camera's far clip plane.
    Plane cameraPlanes[6];
    // Far plane at the shadow distance.
    Plane shadowPlanes[6];
    Vector3f shadowFadeCenter;
    float shadowFadeRadius = 1e15f;
    float shadowFadeRadiusSqr = 1e30f;
    bool shadowFadeValid = false;
    float shadowDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    // Shadow distance / far.
    float shadowRangeFraction = 0.0f;
};

// The quality level's shadow distance, at most the camera's far clip plane.
float ShadowDistanceForCamera(const Camera& camera, const ShadowQuality& quality);
// How far ahead of the camera the fade sphere sits, as a share of the shadow distance: wider views less.
float ShadowSphereBias(const Camera& camera);
// False (outputs untouched) when the quality level fits shadows closely; else the sphere over which shadows fade.
bool ComputeShadowFadeSphere(Camera& camera, const ShadowQuality& quality, Vector3f& center, float& radius);
void FillShadowCullInput(Camera& camera, const Vector3f& eyePosition, const ShadowQuality& quality,
                         ShadowCullInput& out);
// The apex and the four far corners of a spot light's pyramid in world space.
void SpotLightPyramidPoints(const SpotLightShape& light, const Matrix4x4f& lightToWorld, Vector3f points[5]);
