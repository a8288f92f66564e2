#include "Runtime/Filters/Misc/TrailRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Testing/SteppedClockSceneTest.h"

namespace
{
class TrailRendererTest : public SteppedClockSceneTest
{
protected:
    void SetUp() override
    {
        SteppedClockSceneTest::SetUp();
        Vezud::GameObject* gameObject = CreateGameObject("Trail", "Transform", "TrailRenderer", nullptr);
        trail = gameObject->QueryComponent<TrailRenderer>();
        transform = &TransformOf(gameObject);
    }
    // One frame: the clock, then the changed-renderer step that runs the trail's update.
    void Frame()
    {
        Tick();
        Renderer::UpdateChangedRenderers();
    }
    void MoveTo(const Vector3f& position)
    {
        transform->SetPosition(position);
        Frame();
    }

    TrailRenderer* trail = nullptr;
    Transform* transform = nullptr;
};
} // namespace

TEST_F(TrailRendererTest, RecordsOnlyMovesBeyondTheMinimumDistance)
{
    trail->SetMinVertexDistance(0.5f);
    Frame();
    // The first update records the position (moved is set at creation).
    EXPECT_EQ(trail->GetPointCount(), 1u);
    // Exactly the minimum distance is not enough; a longer move is.
    MoveTo(Vector3f(0.5f, 0, 0));
    EXPECT_EQ(trail->GetPointCount(), 1u);
    MoveTo(Vector3f(0.75f, 0, 0));
    EXPECT_EQ(trail->GetPointCount(), 2u);
    EXPECT_EQ(trail->GetPoint(0), Vector3f(0.75f, 0, 0));
    // Standing still records nothing.
    Frame();
    Frame();
    EXPECT_EQ(trail->GetPointCount(), 2u);
}

TEST_F(TrailRendererTest, PointsExpireAndTheTrailHidesAtTwoPoints)
{
    trail->SetTime(0.3f);
    Frame();
    MoveTo(Vector3f(1, 0, 0));
    MoveTo(Vector3f(2, 0, 0));
    EXPECT_EQ(trail->GetPointCount(), 3u);
    EXPECT_TRUE(trail->GetSceneVisible());
    // Three frames after it was recorded the oldest point has outlived 0.3 s.
    Frame();
    EXPECT_EQ(trail->GetPointCount(), 2u);
    EXPECT_FALSE(trail->GetSceneVisible());
    Frame();
    Frame();
    EXPECT_EQ(trail->GetPointCount(), 0u);
    // The trail keeps itself on the changed list.
    EXPECT_TRUE(trail->IsPendingSceneUpdate());
}

TEST_F(TrailRendererTest, StripFollowsTheObjectAndBoundsGrowByTheLargerFullWidth)
{
    trail->SetWidths(0.5f, 2.0f);
    Frame();
    MoveTo(Vector3f(4, 0, 0));
    // Between recorded points the head follows the object.
    trail->SetMinVertexDistance(10.0f);
    MoveTo(Vector3f(6, 0, 0));
    ASSERT_EQ(trail->GetPointCount(), 2u);

    // A camera at z = 10 looking down -z: world to camera is a translation here.
    Matrix4x4f worldToCamera;
    worldToCamera.SetTranslate(Vector3f(0, 0, -10));
    StripVertex out[4];
    ASSERT_TRUE(trail->BuildTrailStrip(worldToCamera, out));
    EXPECT_EQ(out[0].position.x, 6.0f);
    EXPECT_FLOAT_EQ(std::fabs(out[0].position.y - out[1].position.y), 0.5f);
    EXPECT_EQ(out[2].position.x, 0.0f);
    EXPECT_FLOAT_EQ(std::fabs(out[2].position.y - out[3].position.y), 2.0f);
    // Head white and opaque, tail transparent.
    EXPECT_EQ(out[0].color, ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(out[3].color.a, 0);
    EXPECT_EQ(out[0].u, 0.0f);
    EXPECT_EQ(out[3].u, 1.0f);

    const AABB& bounds = trail->GetTrailBounds();
    EXPECT_EQ(bounds.GetMin(), Vector3f(-2, -2, -2));
    EXPECT_EQ(bounds.GetMax(), Vector3f(8, 2, 2));
}

TEST_F(TrailRendererTest, AutodestructAfterGrowingPastTwoPointsAndShrinkingBack)
{
    trail->SetAutodestruct(true);
    trail->SetTime(0.3f);
    const SInt32 id = trail->GetGameObjectPtr()->GetInstanceID();
    Frame();
    MoveTo(Vector3f(1, 0, 0));
    EXPECT_EQ(trail->GetAutodestructState(), 1);
    MoveTo(Vector3f(2, 0, 0));
    EXPECT_EQ(trail->GetAutodestructState(), 2);
    Frame();
    EXPECT_EQ(trail->GetPointCount(), 2u);
    RunDueCalls();
    EXPECT_EQ(InstanceIDToObjectNoLock(id), nullptr);
}
