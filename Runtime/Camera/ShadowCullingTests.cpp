/*
 * Checks the shadow culling helpers against hand-worked numbers. The fade sphere is tested at a
 * 150 shadow distance, along with the cap at the far plane and the close-fit case that leaves
 * outputs alone. The tests cover every value FillShadowCullInput writes for the default camera and
 * the fallback when an explicit projection does not meet at the eye. They end with a spot light's
 * pyramid corners.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Testing/CullingSceneTest.h"

namespace
{
class ShadowCullingTest : public CullingSceneTest
{
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    // Vectors are compared per component within 1e-3, enough for the rounding of matrix products.
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A point is inside when no one of the six planes has it on its negative side.
bool Inside(const Plane* planes, const Vector3f& p)
{
    for (int i = 0; i < 6; ++i)
        if (planes[i].GetDistanceToPoint(p) < 0.0f)
            return false;
    return true;
}
} // namespace

TEST_F(ShadowCullingTest, FadeSphereSitsAheadOfTheCameraByTheFieldOfView)
{
    Camera* camera = MakeCamera("Camera", Vector3f(1, 2, 3));
    ShadowQuality quality;
    quality.shadowDistance = 150.0f;
    quality.shadowProjection = 1;
    Vector3f center;
    float radius = 0.0f;
    ASSERT_TRUE(ComputeShadowFadeSphere(*camera, quality, center, radius));
    // The default 60 degree view gives bias (1 - 60/180) * 0.4 = 0.267. The centre is 0.267 * 150
    // = 40 ahead of (1, 2, 3) along +z, and the radius is 150 * 0.733 = 110.
    ExpectNear(center, Vector3f(1, 2, 43));
    EXPECT_NEAR(radius, 110.0f, 1e-3f);

    // A shadow distance beyond the far plane is cut to it; close fitting has no sphere.
    camera->SetFar(100.0f);
    EXPECT_FLOAT_EQ(ShadowDistanceForCamera(*camera, quality), 100.0f);
    quality.shadowProjection = 0;
    center = Vector3f(7, 7, 7);
    EXPECT_FALSE(ComputeShadowFadeSphere(*camera, quality, center, radius));
    // The sentinel centre shows that a false result writes nothing.
    EXPECT_EQ(center, Vector3f(7, 7, 7));
}

TEST_F(ShadowCullingTest, InputHoldsShadowAndCameraFrustaAndTheCameraSettings)
{
    Camera* camera = MakeCamera("Camera");
    float distances[32] = {};
    distances[3] = 25.0f;
    camera->SetLayerCullDistances(distances);
    camera->SetLayerCullSpherical(true);
    ShadowQuality quality;
    quality.shadowDistance = 150.0f;
    ShadowCullInput input;
    FillShadowCullInput(*camera, Vector3f(0, 0, 0), quality, input);

    EXPECT_EQ(input.camera, camera);
    ExpectNear(input.viewDirection, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(input.shadowDistance, 150.0f);
    EXPECT_FLOAT_EQ(input.nearPlane, 0.3f);
    EXPECT_FLOAT_EQ(input.farPlane, 1000.0f);
    // 150 / 1000.
    EXPECT_FLOAT_EQ(input.shadowRangeFraction, 0.15f);
    EXPECT_FLOAT_EQ(input.pixelWidth, 480.0f);
    EXPECT_FLOAT_EQ(input.pixelHeight, 320.0f);
    EXPECT_TRUE(CompareApproximately(input.worldToClip, camera->GetViewProjectionMatrix(), 1e-5f));
    // The shadow frustum ends at the 150 shadow distance and the camera frustum at the 1000 far
    // plane. Points just either side of each are checked, and 0.2 falls before the 0.3 near plane.
    EXPECT_TRUE(Inside(input.shadowPlanes, Vector3f(0, 0, 149)));
    EXPECT_FALSE(Inside(input.shadowPlanes, Vector3f(0, 0, 151)));
    EXPECT_TRUE(Inside(input.cameraPlanes, Vector3f(0, 0, 999)));
    EXPECT_FALSE(Inside(input.cameraPlanes, Vector3f(0, 0, 1001)));
    EXPECT_FALSE(Inside(input.cameraPlanes, Vector3f(0, 0, 0.2f)));
    EXPECT_TRUE(input.shadowFadeValid);
    // The same 110 radius as the previous test, squared.
    EXPECT_NEAR(input.shadowFadeRadiusSqr, 110.0f * 110.0f, 0.1f);
    EXPECT_FLOAT_EQ(input.layerCullDistances[3], 25.0f);
    EXPECT_TRUE(input.layerCullSpherical);

    // An explicit projection whose frustum does not meet at the eye is culled with the camera's own.
    Matrix4x4f ortho;
    // An orthographic frustum has parallel edges. Pushing its near corners out by 1000 / 0.3 from
    // the eye overshoots the far corners, so the convergence check fails.
    ortho.SetOrtho(-5, 5, -5, 5, 0.3f, 1000.0f);
    camera->SetExplicitProjection(ortho);
    FillShadowCullInput(*camera, Vector3f(0, 0, 0), quality, input);
    // The expected matrix is rebuilt the same way FillShadowCullInput does for its fallback.
    Matrix4x4f own = camera->BuildProjectionWithClip(0.3f, 1000.0f);
    own *= camera->GetWorldToCameraMatrix();
    EXPECT_TRUE(CompareApproximately(input.worldToClip, own, 1e-5f));
}

TEST(ShadowCulling, SpotLightPyramidReachesTheRangeAtTheSpotAngle)
{
    // Range 10 and a spot angle of 90 degrees (cotangent of 45 is 1), moved by (1, 2, 3).
    Matrix4x4f lightToWorld;
    lightToWorld.SetTranslate(Vector3f(1, 2, 3));
    SpotLightShape light;
    light.range = 10.0f;
    light.cotanHalfSpotAngle = 1.0f;
    Vector3f points[5];
    SpotLightPyramidPoints(light, lightToWorld, points);
    ExpectNear(points[0], Vector3f(1, 2, 3));
    // c = 10 / 1 = 10. The corners are (±10, ±10, 10) shifted by (1, 2, 3).
    ExpectNear(points[1], Vector3f(-9, -8, 13));
    ExpectNear(points[2], Vector3f(11, -8, 13));
    ExpectNear(points[3], Vector3f(11, 12, 13));
    ExpectNear(points[4], Vector3f(-9, 12, 13));
}
