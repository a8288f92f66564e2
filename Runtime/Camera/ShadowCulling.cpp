/*
 * Builds one camera's geometry for shadow and light culling. The shadow distance is capped at the
 * camera's far plane. The fade sphere and the shadow far plane both come from that distance.
 * FillShadowCullInput gathers these, the camera's matrices, viewport and per-layer cull distances
 * into one ShadowCullInput. It swaps in the camera's own projection when an explicit one does not
 * converge on the eye. SpotLightPyramidPoints gives the apex and base corners bounding a spot
 * light's cone.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Math/Rect.h"

float ShadowDistanceForCamera(const Camera& camera, const ShadowQuality& quality)
{
    return std::min(quality.shadowDistance, camera.GetFar());
}

float ShadowSphereBias(const Camera& camera)
{
    // A 60 degree view gives (1 - 60/180) * 0.4 = 0.267. A view of 180 degrees or more gives 0,
    // which centres the sphere on the camera.
    return std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f) * 0.4f;
}

bool ComputeShadowFadeSphere(Camera& camera, const ShadowQuality& quality, Vector3f& center, float& radius)
{
    if (quality.shadowProjection == 0)
        return false;
    const float distance = ShadowDistanceForCamera(camera, quality);
    const float bias = ShadowSphereBias(camera);
    // The view-space point (0, 0, -bias * distance) is turned into world space, and view space
    // looks down -z, so it lies ahead of the camera. With distance 150 and bias 0.267 the centre
    // is 40 ahead and the radius 110, so the far edge still reaches 150.
    center = camera.GetWorldPosition() +
             camera.GetViewToWorldMatrix().MultiplyVector3(Vector3f(0.0f, 0.0f, -bias * distance));
    radius = distance * (1.0f - bias);
    return true;
}

namespace
{
// Whether the frustum's edges meet at the eye: each near corner pushed out by far / near lands on its far corner.
bool FrustumConvergesOnEye(const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearPlane, float farPlane)
{
    // The near plane must be positive to serve as a divisor. The negated test also rejects NaN.
    if (!(nearPlane > 0.0f))
        return false;
    Vector3f corners[8];
    GetFrustumPoints(clipToWorld, corners);
    const float scale = farPlane / nearPlane;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        const Vector3f pushed = eye + (nearCorner - eye) * scale;
        // The pushed corner may miss by at most a tenth of the near-to-far edge (0.01 when
        // squared). The negated form fails on NaN as well.
        if (!(SqrMagnitude(pushed - farCorner) <= 0.01f * SqrMagnitude(farCorner - nearCorner)))
            return false;
    }
    return true;
}
} // namespace

void FillShadowCullInput(Camera& camera, const Vector3f& eyePosition, const ShadowQuality& quality,
                         ShadowCullInput& out)
{
    out.camera = &camera;
    const float distance = ShadowDistanceForCamera(camera, quality);
    out.shadowDistance = distance;
    const Matrix4x4f viewToWorld = camera.GetViewToWorldMatrix();
    // The third column is the camera's z axis in world space. View space looks down -z, so forward
    // is its negation.
    out.viewDirection = -Vector3f(viewToWorld.Get(0, 2), viewToWorld.Get(1, 2), viewToWorld.Get(2, 2));
    out.eyePosition = eyePosition;
    out.nearPlane = camera.GetEffectiveNearPlane();
    out.farPlane = camera.GetEffectiveFarPlane();
    const Rectf rect = camera.GetScreenViewportRect();
    out.pixelWidth = rect.width;
    out.pixelHeight = rect.height;
    // With shadow distance 150 and far 1000 this gives 0.15.
    out.shadowRangeFraction = distance / out.farPlane;

    out.worldToClip = camera.GetViewProjectionMatrix();
    // The inverse is what FrustumConvergesOnEye reads the frustum corners from.
    InvertMatrix4x4Full(out.worldToClip, out.clipToWorld);
    // An explicit projection that does not meet at the eye is replaced by the camera's own for culling.
    if (!FrustumConvergesOnEye(out.clipToWorld, eyePosition, out.nearPlane, out.farPlane))
    {
        // The camera's projection for its own near and far planes, times world-to-camera, gives a
        // world-to-clip whose frustum meets at the eye.
        out.worldToClip = camera.BuildProjectionWithClip(camera.GetNear(), camera.GetFar());
        out.worldToClip *= camera.GetWorldToCameraMatrix();
        InvertMatrix4x4Full(out.worldToClip, out.clipToWorld);
    }

    // The planes are built with the far plane at the shadow distance. baseFarDistance receives the
    // far constant without that distance.
    camera.BuildCullingPlanes(out.shadowPlanes, out.worldToClip, distance, out.baseFarDistance, true);
    std::copy(out.shadowPlanes, out.shadowPlanes + 6, out.cameraPlanes);
    // Index 5 is the far plane. Setting its constant to baseFarDistance + far moves the camera
    // set's far plane out to the far clip plane, while the other five planes match the shadow set.
    out.cameraPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    out.shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    // These are kept when ComputeShadowFadeSphere returns false and leaves its outputs alone: a
    // radius of 1e15 (1e30 squared) that fades nothing.
    out.shadowFadeRadius = 1e15f;
    out.shadowFadeValid = ComputeShadowFadeSphere(camera, quality, out.shadowFadeCenter, out.shadowFadeRadius);
    out.shadowFadeRadiusSqr = out.shadowFadeRadius * out.shadowFadeRadius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
}

void SpotLightPyramidPoints(const SpotLightShape& light, const Matrix4x4f& lightToWorld, Vector3f points[5])
{
    const float r = light.range;
    // Half-width of the square base at distance r is r * tan(half angle) = r / cotan. Range 10
    // with cotan 1 puts the base corners at (±10, ±10, 10) in light space, listed from (-c, -c)
    // round to (-c, c).
    const float c = r / light.cotanHalfSpotAngle;
    points[0] = lightToWorld.GetPosition();
    points[1] = lightToWorld.MultiplyPoint3(Vector3f(-c, -c, r));
    points[2] = lightToWorld.MultiplyPoint3(Vector3f(c, -c, r));
    points[3] = lightToWorld.MultiplyPoint3(Vector3f(c, c, r));
    points[4] = lightToWorld.MultiplyPoint3(Vector3f(-c, c, r));
}
