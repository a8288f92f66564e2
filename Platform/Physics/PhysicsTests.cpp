/*
 * Checks the physics layer through its public calls. Each fixture test gets a fresh SDK and scene
 * whose reports land in a RecordingOutput, so a test can check both the results and the exact
 * error codes reported. Small helpers build shape, actor and mesh descriptions from the static
 * square and cube arrays, and meshes are cooked into a byte stream before they are created from
 * it. The cases cover raycasts, bounds after resizing, group collision filtering, material
 * combining and indexing, refusal of invalid input, parameters, cooked-mesh reading, mesh
 * reference counts, skeletons and allocator routing.
 */
#include "Platform/Physics/Physics.h"
#include "Platform/Physics/RecordingOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Physics;

// Two triangles: the unit square in the XY plane at z = 0, corners (0,0), (1,0), (1,1), (0,1).
const float kSquare[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// Indices into kSquare: triangle 0 is corners 0, 1, 2 and triangle 1 is corners 0, 2, 3, which
// splits the square along its (0,0) to (1,1) diagonal.
const uint16_t kSquareTriangles[] = {0, 1, 2, 0, 2, 3};
// The corners of the cube of side 2 around the origin.
const float kCube[] = {-1, -1, -1, 1, -1, -1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};

// The description points at the static arrays, so it stays valid after the call. Callers that
// change numTriangles or triangles get a different mesh from the same points.
TriangleMeshDesc SquareDesc()
{
    TriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    // Three 16-bit indices per triangle make 3 × 2 = 6 bytes, which matches kMesh16BitIndices.
    desc.triangleStrideBytes = 6;
    desc.points = kSquare;
    desc.triangles = kSquareTriangles;
    desc.flags = kMesh16BitIndices;
    return desc;
}

// The arguments are half extents. The tests expect Box(1, 2, 3) at x = 10 to be struck at x = 9,
// and Box(10, 1, 10) at y = -1 to have its top at y = 0.
ShapeDesc Box(float x, float y, float z)
{
    ShapeDesc desc;
    desc.type = kShapeBox;
    desc.dimensions = Vec3{x, y, z};
    return desc;
}

ShapeDesc Sphere(float radius)
{
    ShapeDesc desc;
    desc.type = kShapeSphere;
    desc.radius = radius;
    return desc;
}

// Height is the full length of the cylinder part along Y, without the caps, so a capsule of radius
// 0.5 and height 2 reaches y = 1 + 0.5 = 1.5.
ShapeDesc Capsule(float radius, float height)
{
    ShapeDesc desc;
    desc.type = kShapeCapsule;
    desc.radius = radius;
    desc.height = height;
    return desc;
}

// Sets only the position and leaves the rest of the Pose at its default.
Pose At(float x, float y, float z)
{
    Pose pose;
    pose.position = Vec3{x, y, z};
    return pose;
}

class PhysicsLayer : public ::testing::Test
{
protected:
    // No allocator is given, and every report goes to output, which the tests read through codes
    // and messages.
    void SetUp() override
    {
        sdk = CreateSDK(nullptr, &output);
        scene = sdk->CreateScene(SceneDesc());
    }
    // The allocator test below expects no allocation to remain once the SDK is released.
    void TearDown() override { sdk->Release(); }

    // With no body the actor is static. desc keeps the caller's shape address, which only has to
    // live through the CreateActor call.
    Actor* StaticActor(const ShapeDesc& shape, const Pose& pose)
    {
        ActorDesc desc;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        desc.globalPose = pose;
        return scene->CreateActor(desc);
    }
    // Same as StaticActor but with a default BodyDesc, which makes the actor dynamic. body is a
    // local, so its address is valid only within this CreateActor call.
    Actor* DynamicActor(const ShapeDesc& shape, const Pose& pose)
    {
        BodyDesc body;
        ActorDesc desc;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        desc.globalPose = pose;
        desc.body = &body;
        return scene->CreateActor(desc);
    }
    // Cooks the square and builds a mesh from the cooked bytes. A failed cook is recorded by
    // EXPECT_TRUE, but the test goes on and CreateTriangleMesh then sees whatever the stream
    // holds.
    TriangleMesh* SquareMesh()
    {
        BytesStream stream;
        EXPECT_TRUE(CookTriangleMesh(SquareDesc(), stream, &output));
        return sdk->CreateTriangleMesh(stream);
    }
    // Only points are given, with no triangles, so convex cooking builds the hull from the eight
    // cube corners itself.
    ConvexMesh* CubeHull()
    {
        TriangleMeshDesc desc;
        desc.numVertices = 8;
        desc.points = kCube;
        BytesStream stream;
        EXPECT_TRUE(CookConvexMesh(desc, stream, &output));
        return sdk->CreateConvexMesh(stream);
    }
    // Where a unit box dropped from y = 3 onto the floor box (top at y = 0) is after two seconds.
    float DropOntoFloor(uint16_t floorGroup, uint16_t boxGroup, uint32_t floorFlags)
    {
        scene->SetGravity(Vec3{0, -9.81f, 0});
        scene->SetTiming(1.0f, 8, kTimeStepVariable);
        ShapeDesc floor = Box(10, 1, 10);
        floor.group = floorGroup;
        floor.shapeFlags = floorFlags;
        StaticActor(floor, At(0, -1, 0));
        ShapeDesc box = Box(0.5f, 0.5f, 0.5f);
        box.group = boxGroup;
        Actor* body = DynamicActor(box, At(0, 3, 0));
        // 120 steps of 1/60 s make the two seconds. A box resting on the floor has its centre at
        // 0.5, while one falling freely from 3 reaches 3 - 0.5 × 9.81 × 2² ≈ -16.6; the callers
        // tell the two apart this way.
        for (int step = 0; step < 120; ++step)
        {
            scene->Simulate(1.0f / 60.0f);
            scene->FetchResults();
        }
        return body->GetGlobalPose().position.y;
    }

    RecordingOutput output;
    SDK* sdk = nullptr;
    Scene* scene = nullptr;
};

TEST_F(PhysicsLayer, RayHitsEachShapeKindAtTheRightDistance)
{
    TriangleMesh* square = SquareMesh();
    ConvexMesh* hull = CubeHull();
    ASSERT_NE(square, nullptr);
    ASSERT_NE(hull, nullptr);
    ShapeDesc triangles;
    triangles.type = kShapeTriangleMesh;
    triangles.triangleMesh = square;
    ShapeDesc convex;
    convex.type = kShapeConvex;
    convex.convexMesh = hull;
    // Every shape sits at x = 10; the ray runs down the X axis from the origin (the square: from z = -5).
    struct Case
    {
        const char* name;
        ShapeDesc shape;
        Pose pose;
        Ray ray;
        float distance;
    };
    // The sphere ray's direction has length 2, yet the expected distance is 8.5. So a hit distance
    // is in world units along the ray, not in multiples of the direction.
    const Case cases[] = {
        {"box", Box(1, 2, 3), At(10, 0, 0), Ray{{0, 0, 0}, {1, 0, 0}}, 9.0f},
        {"sphere", Sphere(1.5f), At(10, 0, 0), Ray{{0, 0, 0}, {2, 0, 0}}, 8.5f},
        // Lying along Y, the capsule is as thick as its radius across X.
        {"capsule", Capsule(0.5f, 2.0f), At(10, 0, 0), Ray{{0, 0, 0}, {1, 0, 0}}, 9.5f},
        // Hit on its cap from above: cylinder half height 1 plus radius 0.5.
        {"capsule cap", Capsule(0.5f, 2.0f), At(10, 0, 0), Ray{{10, 10, 0}, {0, -1, 0}}, 8.5f},
        {"convex", convex, At(10, 0, 0), Ray{{0, 0, 0}, {1, 0, 0}}, 9.0f},
        {"triangle mesh", triangles, At(10, 0, 0), Ray{{10.25f, 0.5f, -5}, {0, 0, 1}}, 5.0f},
    };
    for (const Case& c : cases)
    {
        Actor* actor = StaticActor(c.shape, c.pose);
        ASSERT_NE(actor, nullptr) << c.name;
        RaycastHit hit;
        ASSERT_TRUE(actor->GetShapes()[0]->Raycast(c.ray, 100.0f, 0xFFFFFFFF, hit, false)) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.name;
        EXPECT_EQ(hit.shape, actor->GetShapes()[0]) << c.name;
        RaycastHit miss;
        // A maximum distance 0.1 short of the surface must give no hit, so the distance limit is
        // honoured.
        EXPECT_FALSE(actor->GetShapes()[0]->Raycast(c.ray, c.distance - 0.1f, 0xFFFFFFFF, miss, false)) << c.name;
        // Every case places its shape at x = 10, so the actor is removed now; otherwise the next
        // ray could strike the old shape first.
        scene->ReleaseActor(*actor);
    }
    // No case may have reported an error or an assertion.
    EXPECT_TRUE(output.messages.empty());
}

TEST_F(PhysicsLayer, TriangleMeshHitGivesFaceAndBarycentricCoordinates)
{
    ShapeDesc desc;
    desc.type = kShapeTriangleMesh;
    desc.triangleMesh = SquareMesh();
    // The square lies at z = 2 and each ray starts at z = -1, hence the distance 3 in every case.
    Actor* actor = StaticActor(desc, At(0, 0, 2));
    Shape* shape = actor->GetShapes()[0];
    struct Case
    {
        float x, y;
        uint32_t face;
        float u, v;
    };
    // Triangle 0 is (0,0) (1,0) (1,1); triangle 1 is (0,0) (1,1) (0,1).
    const Case cases[] = {{0.75f, 0.25f, 0, 0.5f, 0.25f}, {0.25f, 0.75f, 1, 0.25f, 0.5f}, {0.9f, 0.1f, 0, 0.8f, 0.1f}};
    // u and v weight the triangle's second and third corners. For (0.75, 0.25) in triangle 0, x =
    // u + v and y = v give v = 0.25 and u = 0.5. For (0.25, 0.75) in triangle 1, x = u and y = u +
    // v give u = 0.25 and v = 0.5.
    for (const Case& c : cases)
    {
        RaycastHit hit;
        ASSERT_TRUE(shape->Raycast(Ray{{c.x, c.y, -1}, {0, 0, 1}}, 10.0f, 0xFFFFFFFF, hit, false));
        EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_NEAR(hit.u, c.u, 1e-4f);
        EXPECT_NEAR(hit.v, c.v, 1e-4f);
        // Only the size of the normal's Z part is checked, so either side of the face passes.
        EXPECT_NEAR(std::fabs(hit.worldNormal.z), 1.0f, 1e-4f);
    }
}

TEST_F(PhysicsLayer, HiddenShapesAndLongRays)
{
    Actor* actor = StaticActor(Box(1, 1, 1), At(0, 0, 50));
    Shape* shape = actor->GetShapes()[0];
    RaycastHit hit;
    // The largest finite distance is a usable ray.
    ASSERT_TRUE(shape->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 3.4028235e38f, 0xFFFFFFFF, hit, false));
    // The box at z = 50 with half extent 1 is struck on its near face at 49.
    EXPECT_NEAR(hit.distance, 49.0f, 2e-3f);
    // With raycasting disabled, the same ray misses.
    shape->SetFlag(kDisableRaycasting, true);
    EXPECT_FALSE(shape->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f, 0xFFFFFFFF, hit, false));
    shape->SetFlag(kDisableRaycasting, false);
    // The flag is restored first, so this miss comes from the zero-length direction alone.
    EXPECT_FALSE(shape->Raycast(Ray{{0, 0, 0}, {0, 0, 0}}, 100.0f, 0xFFFFFFFF, hit, false));
}

TEST_F(PhysicsLayer, ResizingReplacesTheChildAndMovesTheBounds)
{
    Actor* actor = StaticActor(Box(1, 1, 1), At(5, 0, 0));
    Shape* shape = actor->GetShapes()[0];
    // New half extents (2, 3, 4) around x = 5 give min.x = 5 - 2 = 3, max.y = 3 and max.z = 4, and
    // the ray from the origin meets the face at x = 3.
    shape->SetDimensions(Vec3{2, 3, 4});
    const Bounds bounds = shape->GetWorldBounds();
    EXPECT_NEAR(bounds.min.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.max.y, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.max.z, 4.0f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(shape->Raycast(Ray{{0, 0, 0}, {1, 0, 0}}, 100.0f, 0, hit, false));
    EXPECT_NEAR(hit.distance, 3.0f, 2e-3f);

    Actor* capsule = StaticActor(Capsule(1, 2), At(0, 0, 0));
    Shape* capsuleShape = capsule->GetShapes()[0];
    // Height 4 and radius 0.5 give max.y = 4 / 2 + 0.5 = 2.5 and max.x = 0.5.
    capsuleShape->SetHeight(4);
    capsuleShape->SetRadius(0.5f);
    const Bounds capsuleBounds = capsuleShape->GetWorldBounds();
    EXPECT_NEAR(capsuleBounds.max.y, 2.5f, 1e-5f);
    EXPECT_NEAR(capsuleBounds.max.x, 0.5f, 1e-5f);
    // The local pose of a static actor's shape moves it within the actor.
    Pose pose = At(0, 10, 0);
    // The actor stays at the origin, so a global y of 10 becomes local y 10, and the bottom of the
    // bounds rises to 10 - 2.5 = 7.5.
    capsuleShape->SetGlobalPose(pose);
    EXPECT_NEAR(capsuleShape->GetLocalPose().position.y, 10.0f, 1e-5f);
    EXPECT_NEAR(capsuleShape->GetWorldBounds().min.y, 7.5f, 1e-5f);
    // The scene bounds cover both actors: the box reaches x = 5 + 2 = 7 and the moved capsule
    // reaches y = 10 + 2.5 = 12.5.
    const Bounds world = scene->GetWorldBounds();
    EXPECT_NEAR(world.max.x, 7.0f, 1e-5f);
    EXPECT_NEAR(world.max.y, 12.5f, 1e-5f);
}

TEST_F(PhysicsLayer, GroupCollisionFlagsDecideWhatCollides)
{
    struct Case
    {
        uint16_t floorGroup, boxGroup;
        bool disablePair;
        uint32_t floorFlags;
        bool rests;
    };
    const Case cases[] = {
        {0, 0, false, 0, true},
        {3, 5, false, 0, true},
        {3, 5, true, 0, false},
        {5, 3, true, 0, false},
        // A trigger reports and does not hold.
        {0, 0, false, kTriggerEnable, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh scene, so the previous case's actors and pair flags are gone.
        sdk->ReleaseScene(*scene);
        scene = sdk->CreateScene(SceneDesc());
        if (c.disablePair)
            scene->SetGroupCollisionFlag(3, 5, false);
        // Disabling (3, 5) is read back through (5, 3), so the pair flag is symmetric. Pairs start
        // enabled, as (3, 3) shows.
        EXPECT_EQ(scene->GetGroupCollisionFlag(5, 3), !c.disablePair);
        EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 3));
        const float y = DropOntoFloor(c.floorGroup, c.boxGroup, c.floorFlags);
        if (c.rests)
            EXPECT_NEAR(y, 0.5f, 0.05f) << c.floorGroup << " " << c.boxGroup;
        else
            EXPECT_LT(y, -5.0f) << c.floorGroup << " " << c.boxGroup;
    }
}

TEST_F(PhysicsLayer, GroupChangesReachBodiesAlreadyTouching)
{
    scene->SetGravity(Vec3{0, -9.81f, 0});
    scene->SetTiming(1.0f, 8, kTimeStepVariable);
    Actor* floor = StaticActor(Box(10, 1, 10), At(0, -1, 0));
    Actor* body = DynamicActor(Box(0.5f, 0.5f, 0.5f), At(0, 0.5f, 0));
    // The box starts resting on the floor top, with its centre at 0.5, and should stay there for
    // half a second.
    for (int step = 0; step < 30; ++step)
        scene->Simulate(1.0f / 60.0f);
    EXPECT_NEAR(body->GetGlobalPose().position.y, 0.5f, 0.05f);
    // The box keeps group 0. Once the floor moves to group 7 and the 0-7 pair is disabled, a
    // second of free fall takes the box about 4.9 down, well below -1.
    floor->GetShapes()[0]->SetGroup(7);
    scene->SetGroupCollisionFlag(0, 7, false);
    for (int step = 0; step < 60; ++step)
        scene->Simulate(1.0f / 60.0f);
    EXPECT_LT(body->GetGlobalPose().position.y, -1.0f);
}

TEST(PhysicsCombine, ModesAsTable)
{
    struct Case
    {
        float a;
        int modeA;
        float b;
        int modeB;
        float expected;
    };
    const Case cases[] = {
        {0.2f, kCombineAverage, 0.6f, kCombineAverage, 0.4f},   {0.2f, kCombineMin, 0.6f, kCombineAverage, 0.2f},
        {0.2f, kCombineAverage, 0.6f, kCombineMultiply, 0.12f}, {0.2f, kCombineMax, 0.6f, kCombineMin, 0.6f},
        {0.2f, kCombineMultiply, 0.6f, kCombineMax, 0.6f},      {0.9f, kCombineMin, 0.3f, kCombineMin, 0.3f},
    };
    // In these rows the mode that comes later in the order average, min, multiply, max is applied
    // to both values, from whichever side it comes. Min against average gives 0.2, average against
    // multiply gives 0.2 × 0.6 = 0.12, and max beats both min and multiply.
    for (const Case& c : cases)
        EXPECT_NEAR(Combine(c.a, c.modeA, c.b, c.modeB), c.expected, 1e-6f) << c.modeA << " " << c.modeB;
}

TEST_F(PhysicsLayer, MaterialCombineSetsTheBounce)
{
    // A restitution 1 ball on a restitution 0 floor: average keeps half the bounce, maximum all of it.
    float peaks[2];
    for (int mode = 0; mode < 2; ++mode)
    {
        sdk->ReleaseScene(*scene);
        scene = sdk->CreateScene(SceneDesc());
        scene->SetGravity(Vec3{0, -10, 0});
        scene->SetTiming(1.0f, 8, kTimeStepVariable);
        MaterialDesc bouncy;
        bouncy.restitution = 1.0f;
        bouncy.restitutionCombineMode = mode == 0 ? kCombineAverage : kCombineMax;
        Material* material = scene->CreateMaterial(bouncy);
        ASSERT_NE(material, nullptr);
        StaticActor(Box(10, 1, 10), At(0, -1, 0));
        ShapeDesc ball = Sphere(0.5f);
        ball.materialIndex = material->GetMaterialIndex();
        // The ball's radius is 0.5, so starting at 5.5 its bottom is 5 above the floor top. With
        // restitution combined to 0.5 it rises about 0.5² × 5 = 1.25, so its centre peaks near
        // 1.75. Combined to 1, it returns close to 5.5.
        Actor* body = DynamicActor(ball, At(0, 5.5f, 0));
        float peak = -1.0f;
        bool bounced = false;
        float last = 5.5f;
        // 240 steps of 1/120 s cover two seconds: about one second to fall and one to climb back.
        for (int step = 0; step < 240; ++step)
        {
            scene->Simulate(1.0f / 120.0f);
            const float y = body->GetGlobalPose().position.y;
            // Peaks count only once the ball has started rising, so the starting height is never
            // taken as a peak.
            if (y > last)
                bounced = true;
            if (bounced)
                peak = std::max(peak, y);
            last = y;
        }
        peaks[mode] = peak;
    }
    EXPECT_GT(peaks[1], 4.0f);
    EXPECT_GT(peaks[0], 0.7f);
    EXPECT_LT(peaks[0], 3.0f);
}

TEST_F(PhysicsLayer, MaterialsByIndex)
{
    // A new scene already holds material 0.
    EXPECT_EQ(scene->GetNbMaterials(), 1u);
    MaterialDesc desc;
    desc.dynamicFriction = 0.5f;
    Material* a = scene->CreateMaterial(desc);
    Material* b = scene->CreateMaterial(desc);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetMaterialIndex(), 1);
    EXPECT_EQ(b->GetMaterialIndex(), 2);
    // After the release, index 1 resolves to material 0, and the next material takes the freed
    // index 1.
    scene->ReleaseMaterial(*a);
    EXPECT_EQ(scene->GetMaterialFromIndex(1), scene->GetMaterialFromIndex(0));
    EXPECT_EQ(scene->CreateMaterial(desc)->GetMaterialIndex(), 1);
    MaterialDesc saved;
    b->SaveToDesc(saved);
    EXPECT_FLOAT_EQ(saved.dynamicFriction, 0.5f);
    // Material 0 stays.
    scene->ReleaseMaterial(*scene->GetMaterialFromIndex(0));
    // Releasing material 0 is refused, and that is the only error this test reports.
    EXPECT_EQ(output.codes, std::vector<int>{kErrorInvalidOperation});
}

TEST_F(PhysicsLayer, InvalidDescriptionsAreRefusedAndReported)
{
    MaterialDesc negativeFriction;
    negativeFriction.staticFriction = -0.1f;
    MaterialDesc combineAboveThree;
    combineAboveThree.frictionCombineMode = 4;
    MaterialDesc bounceAboveOne;
    bounceAboveOne.restitution = 1.5f;
    MaterialDesc shortDirection;
    shortDirection.flags = kMaterialAnisotropic;
    shortDirection.dirOfAnisotropy = Vec3{0, 0.5f, 0};
    // Each of these is refused with one kErrorInvalidParameter: negative friction, a combine mode
    // of 4, restitution above 1, and an anisotropy direction of length 0.5.
    for (const MaterialDesc& desc : {negativeFriction, combineAboveThree, bounceAboveOne, shortDirection})
        EXPECT_EQ(scene->CreateMaterial(desc), nullptr);
    Material* material = scene->CreateMaterial(MaterialDesc());
    // LoadFromDesc refuses the same way, which makes the fifth report.
    EXPECT_FALSE(material->LoadFromDesc(combineAboveThree));

    ShapeDesc noMaterial = Box(1, 1, 1);
    noMaterial.materialIndex = kInvalidMaterialIndex;
    ShapeDesc notFinite = Box(1, 1, 1);
    notFinite.localPose.position.x = NAN;
    ShapeDesc badGroup = Box(1, 1, 1);
    badGroup.group = 32;
    ShapeDesc noMesh;
    noMesh.type = kShapeTriangleMesh;
    // Six shape descriptions are refused, then a pose at infinity. With the five material reports
    // that makes the 12 codes below, and no actor is left behind.
    for (const ShapeDesc& desc : {noMaterial, notFinite, badGroup, noMesh, Sphere(0), Box(-1, 1, 1)})
        EXPECT_EQ(StaticActor(desc, Pose()), nullptr);
    EXPECT_EQ(StaticActor(Box(1, 1, 1), At(INFINITY, 0, 0)), nullptr);
    EXPECT_EQ(scene->GetNbActors(), 0u);
    EXPECT_EQ(output.codes, std::vector<int>(12, kErrorInvalidParameter));
}

TEST_F(PhysicsLayer, ParametersAnswerWhatWasSet)
{
    // These are the defaults before anything is set.
    EXPECT_FLOAT_EQ(sdk->GetParameter(kBounceThreshold), -2.0f);
    EXPECT_FLOAT_EQ(sdk->GetParameter(kDefaultSleepLinearVelocitySquared), 0.0225f);
    for (int parameter : {1, 2, 3, 4, 7, 8, 73, 98, 127})
    {
        sdk->SetParameter(parameter, float(parameter) + 0.5f);
        EXPECT_FLOAT_EQ(sdk->GetParameter(parameter), float(parameter) + 0.5f);
    }
    // 128 is past the accepted indexes: the write is reported once and the read gives 0.
    sdk->SetParameter(128, 1.0f);
    EXPECT_FLOAT_EQ(sdk->GetParameter(128), 0.0f);
    EXPECT_EQ(output.codes.size(), 1u);
}

TEST_F(PhysicsLayer, ActorsShapesAndCounts)
{
    ShapeDesc shapes[2] = {Box(1, 1, 1), Sphere(1)};
    // The sphere sits 5 up in the actor, so with radius 1 its top is at 6.
    shapes[1].localPose = At(0, 5, 0);
    ActorDesc desc;
    desc.shapes = shapes;
    desc.shapeCount = 2;
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(scene->GetNbStaticShapes(), 2u);
    Shape* sphere = actor->GetShapes()[1];
    EXPECT_TRUE(sphere->Is(kShapeSphere));
    EXPECT_NEAR(sphere->GetWorldBounds().max.y, 6.0f, 1e-5f);
    actor->ReleaseShape(*actor->GetShapes()[0]);
    // The sphere moved into the freed place and keeps its pose.
    ASSERT_EQ(actor->GetNbShapes(), 1u);
    EXPECT_EQ(actor->GetShapes()[0], sphere);
    EXPECT_NEAR(sphere->GetWorldBounds().max.y, 6.0f, 1e-5f);
    // Moving the actor carries the shape along; its local x is 0, so its global x becomes 1.
    actor->SetGlobalPosition(Vec3{1, 0, 0});
    EXPECT_NEAR(sphere->GetGlobalPose().position.x, 1.0f, 1e-6f);
    EXPECT_EQ(scene->GetNbActors(), 1u);
    EXPECT_EQ(scene->GetNbJoints(), 0u);
    scene->ReleaseActor(*actor);
    EXPECT_EQ(scene->GetNbActors(), 0u);
    // Releasing the actor also removes its remaining shape from the static count.
    EXPECT_EQ(scene->GetNbStaticShapes(), 0u);
}

TEST_F(PhysicsLayer, CookedMeshesRoundTrip)
{
    BytesStream stream;
    ASSERT_TRUE(CookTriangleMesh(SquareDesc(), stream, &output));
    CookedMesh mesh;
    // The cooked form holds the 16-bit indices as uint32 values.
    ASSERT_TRUE(ReadCookedMesh(stream, kCookedTriangleMesh, mesh, &output));
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[2].x, 1.0f);
    EXPECT_EQ(mesh.vertices[2].y, 1.0f);
    EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    TriangleMeshDesc cube;
    cube.numVertices = 8;
    cube.points = kCube;
    BytesStream convex;
    ASSERT_TRUE(CookConvexMesh(cube, convex, &output));
    ASSERT_TRUE(ReadCookedMesh(convex, kCookedConvexMesh, mesh, &output));
    EXPECT_EQ(mesh.vertices.size(), 8u);
    // The hull keeps all eight corners and has 36 indices: twelve triangles, two per cube face.
    EXPECT_EQ(mesh.triangles.size(), 36u);
    EXPECT_TRUE(output.messages.empty());

    // Flat points make no hull; an index past the vertices is no mesh.
    TriangleMeshDesc flat;
    flat.numVertices = 4;
    flat.points = kSquare;
    BytesStream refused;
    EXPECT_FALSE(CookConvexMesh(flat, refused, &output));
    const uint16_t outside[] = {0, 1, 4};
    TriangleMeshDesc bad = SquareDesc();
    bad.numTriangles = 1;
    bad.triangles = outside;
    EXPECT_FALSE(CookTriangleMesh(bad, refused, &output));
    // Neither refused cook writes to the stream, and each one reports one code.
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_EQ(output.codes.size(), 2u);
}

TEST_F(PhysicsLayer, CookedMeshReaderRefusesWhatDoesNotFit)
{
    BytesStream good;
    ASSERT_TRUE(CookTriangleMesh(SquareDesc(), good, &output));
    const std::vector<uint8_t> bytes = good.bytes;
    // Copies the good bytes and overwrites the four bytes at offset in native byte order.
    auto patched = [&](size_t offset, uint32_t value)
    {
        std::vector<uint8_t> copy = bytes;
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    };
    const float nan = NAN;
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    // As the patches below show, the header holds five 32-bit fields: magic at 0, version at 4,
    // kind at 8, vertex count at 12 and triangle count at 16. Four vertices of three floats
    // follow, then 32-bit indices.
    const size_t header = 20;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    // header + 4 × 12 + 8 is the third index of the first triangle, set to 4 when there are only 4
    // vertices. header + 4 is vertex 0's y, set to NaN.
    const Case cases[] = {
        {"empty", {}},
        {"cut in the header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)},
        {"cut in the triangles", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"magic", patched(0, 0x12345678)},
        {"version", patched(4, 2)},
        {"kind", patched(8, kCookedConvexMesh)},
        {"vertex count past the data", patched(12, 5)},
        {"vertex count past the maximum", patched(12, kMaxCookedVertices + 1)},
        {"huge triangle count", patched(16, 0xFFFFFFFF)},
        {"no triangles", patched(16, 0)},
        {"index out of range", patched(header + 4 * 12 + 8, 4)},
        {"vertex not finite", patched(header + 4, nanBits)},
    };
    for (const Case& c : cases)
    {
        BytesStream stream;
        stream.bytes = c.data;
        // Cleared for each case, so each refusal must report exactly one code.
        output.codes.clear();
        EXPECT_EQ(sdk->CreateTriangleMesh(stream), nullptr) << c.name;
        EXPECT_EQ(output.codes.size(), 1u) << c.name;
    }
    BytesStream stream;
    stream.bytes = bytes;
    // The unpatched bytes still load, so each refusal came from its own change.
    EXPECT_NE(sdk->CreateTriangleMesh(stream), nullptr);
}

TEST_F(PhysicsLayer, MeshesAreSharedAndReleasedOnlyWhenUnused)
{
    TriangleMesh* mesh = SquareMesh();
    ShapeDesc desc;
    desc.type = kShapeTriangleMesh;
    desc.triangleMesh = mesh;
    Actor* a = StaticActor(desc, At(0, 0, 0));
    Actor* b = StaticActor(desc, At(0, 0, 5));
    // Each shape holds a reference.
    EXPECT_EQ(mesh->GetReferenceCount(), 2u);
    scene->ReleaseActor(*a);
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
    // Releasing a mesh still in use is refused with kErrorInvalidOperation, and the mesh keeps
    // working for b. The ray meets b's square, at z = 5, at distance 5.
    sdk->ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(output.codes, std::vector<int>{kErrorInvalidOperation});
    RaycastHit hit;
    EXPECT_TRUE(b->GetShapes()[0]->Raycast(Ray{{0.5f, 0.5f, 0}, {0, 0, 1}}, 10, 0, hit, false));
    scene->ReleaseActor(*b);
    // The mesh is now unused, so the release goes through without a further code.
    sdk->ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(output.codes.size(), 1u);
}

TEST_F(PhysicsLayer, SkeletonsKeepTheirLists)
{
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const uint32_t triangles[] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    SimpleTriangleMesh mesh;
    mesh.numVertices = 4;
    mesh.numTriangles = 4;
    mesh.points = points;
    mesh.triangles = triangles;
    CCDSkeleton* skeleton = sdk->CreateCCDSkeleton(mesh);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetVertexCount(), 4u);
    // Index 4 is the second triangle's middle corner, 3, so the triangle list is kept as given.
    EXPECT_EQ(skeleton->GetTriangles()[4], 3u);
    EXPECT_EQ(skeleton->GetVertices()[3].z, 1.0f);
    const uint32_t outside[] = {0, 1, 9};
    mesh.numTriangles = 1;
    mesh.triangles = outside;
    // An index of 9 with four vertices is refused.
    EXPECT_EQ(sdk->CreateCCDSkeleton(mesh), nullptr);
    sdk->ReleaseCCDSkeleton(*skeleton);
}

// Counts what Bullet allocates through it.
class CountingAllocator final : public Allocator
{
public:
    // live counts allocations not yet freed and total counts all allocations. The alignment is
    // raised to at least 16.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        ++total;
        return ::operator new(size, std::align_val_t(alignment < 16 ? 16 : alignment));
    }
    void Free(void* memory) override
    {
        // Freeing null changes no count.
        if (memory == nullptr)
            return;
        --live;
        ::operator delete(memory, std::align_val_t(16));
    }
    int live = 0;
    int total = 0;
};

TEST(PhysicsAllocator, BulletMemoryGoesThroughTheAllocator)
{
    CountingAllocator allocator;
    SDK* sdk = CreateSDK(&allocator, nullptr);
    Scene* scene = sdk->CreateScene(SceneDesc());
    ShapeDesc box = Box(1, 1, 1);
    ActorDesc desc;
    desc.shapes = &box;
    desc.shapeCount = 1;
    scene->CreateActor(desc);
    EXPECT_GT(allocator.total, 0);
    sdk->Release();
    // Nothing allocated through the allocator remains once the SDK is released.
    EXPECT_EQ(allocator.live, 0);
}
} // namespace
