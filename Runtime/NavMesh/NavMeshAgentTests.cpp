/*
 * Tests of navigation agents on small prebuilt meshes. Each test loads a mesh through the fixture,
 * puts agents on game objects and steps frames. A frame advances the time manager and then the
 * navigation manager, which moves the crowd and copies each agent's position back to its
 * transform. Some tests call the agent's own update directly, with a velocity written into its
 * crowd record. Others drive NavMeshSettings and the manager's loading to watch agents join and
 * leave the crowd.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourCommon.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Testing/LogCapture.h"
#include "Testing/NavMeshFixtures.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// The engine with a time manager that advances 1/20 s a frame, and the navigation manager of the class start-up.
class NavMeshAgentTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // If SceneTest's set-up failed fatally, no time manager is installed and the test stops
        // here.
        if (HasFatalFailure())
            return;
        m_Time = ProduceObject<TimeManager>();
        m_Time->ResetToDefaults();
        m_Time->SetCaptureFrameRate(20);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
        // The helpers below dereference the manager without a check, so a missing one must stop
        // the test here.
        ASSERT_NE(NavMeshManagerInstance(), nullptr);
    }
    void TearDown() override
    {
        // The context holds the raw pointer to this test's time manager, so it is cleared before
        // SceneTest tears the scene down.
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
        SceneTest::TearDown();
    }

    NavMeshManager& Manager() { return *NavMeshManagerInstance(); }
    Navigation::Crowd& Crowd() { return *Manager().GetCrowd(); }

    void Load(NavMeshPtr mesh, const HeightmapDataVector* heightmaps = nullptr)
    {
        ASSERT_NE(mesh, nullptr);
        // The previous mesh lives until the crowd has let go of it.
        NavMeshPtr previous = std::move(m_Mesh);
        m_Mesh = std::move(mesh);
        // LoadNavMesh takes every agent off the crowd before it switches. The crowd object is only
        // created once a mesh with a usable first tile arrives.
        Manager().LoadNavMesh(m_Mesh.get(), heightmaps);
        ASSERT_NE(Manager().GetCrowd(), nullptr);
    }

    NavMeshAgent* MakeAgent(const Vector3f& at)
    {
        // The object is made inactive so the component is added before activation. Activating then
        // enables the agent, which joins the crowd if a mesh is loaded.
        Vezud::GameObject* gameObject = MakeGameObject("agent", false);
        TransformOf(gameObject).SetPosition(at);
        NavMeshAgent* agent = ProduceObject<NavMeshAgent>();
        gameObject->AddComponentInternal(agent);
        gameObject->Activate();
        return agent;
    }

    static Transform& TransformOfAgent(NavMeshAgent* agent) { return TransformOf(agent->GetGameObjectPtr()); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Time comes first, so the navigation step reads this frame's delta time: 1/20 s, or 0
            // when the time scale is 0.
            m_Time->UpdateFrameTime();
            NavigationFrameUpdate();
        }
    }

    TimeManager* m_Time = nullptr;
    NavMeshPtr m_Mesh;
};

float DistanceXZ(const Vector3f& a, const Vector3f& b)
{
    // Horizontal distance only, so the agent's height on the mesh does not count.
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(NavMeshAgentTest, WalksToItsDestinationAndStopsWithinItsStoppingDistance)
{
    Load(BuildFlatQuadNavMesh(10.0f));
    NavMeshAgent* agent = MakeAgent(Vector3f(1.0f, 0.0f, 1.0f));
    // -1 is the handle of an agent that is not in the crowd.
    ASSERT_NE(agent->GetAgentHandle(), -1);
    agent->SetStoppingDistance(0.5f);
    const Vector3f goal(8.0f, 0.0f, 8.0f);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_NEAR(DistanceXZ(agent->GetDestination(), goal), 0.0f, 1e-3f);
    // 200 frames of 1/20 s give 10 s of walking for a diagonal of about 9.9 units.
    Frames(200);

    const Vector3f at = TransformOfAgent(agent).GetPosition();
    EXPECT_LE(DistanceXZ(at, goal), 0.5f);
    const dtCrowdAgent* crowdAgent = Crowd().GetAgent(agent->GetAgentHandle());
    // The transform holds exactly the crowd's position after the last frame.
    EXPECT_EQ(at, Vector3f(crowdAgent->npos));
    EXPECT_LT(dtVlen(crowdAgent->vel), 0.01f);
    // The stop let go of the target; the heading follows the walk, north-east.
    EXPECT_EQ(agent->GetTargetPolyRef(), ~0u);
    EXPECT_NEAR(agent->GetCachedYaw(), kPI / 4.0f,
                0.1f); // Its own moves were not announced to it, and the class's handling of them is as it was.
    EXPECT_FALSE(
        MessageHandlerInstance().HasMessageCallback(NavMeshAgent::GetClassIDStatic(), kTransformChanged.messageID));
}

TEST_F(NavMeshAgentTest, FindsItsWayRoundTheCornerOfAnL)
{
    Load(BuildLShapedNavMesh());
    NavMeshAgent* agent = MakeAgent(Vector3f(10.0f, 0.0f, 2.0f));
    agent->SetStoppingDistance(0.3f);
    const Vector3f goal(2.0f, 0.0f, 10.0f);
    ASSERT_TRUE(agent->SetDestination(goal));
    bool inTheCorner = false;
    // One frame at a time, so every intermediate position is checked and not just the end.
    for (int i = 0; i < 300; ++i)
    {
        Frames(1);
        const Vector3f at = TransformOfAgent(agent).GetPosition();
        // Never across the missing quarter.
        EXPECT_FALSE(at.x > 4.01f && at.z > 4.01f) << at.x << ", " << at.z;
        // The quarter beyond both arms is missing, so the walk must pass through the square x, z <
        // 4 that both arms share.
        inTheCorner = inTheCorner || (at.x < 4.0f && at.z < 4.0f);
    }
    EXPECT_TRUE(inTheCorner);
    EXPECT_LE(DistanceXZ(TransformOfAgent(agent).GetPosition(), goal), 0.3f);
}

TEST_F(NavMeshAgentTest, DestinationsOnTheTargetPolygonAdjustAndFarOnesAreRefused)
{
    Load(BuildLShapedNavMesh());
    NavMeshAgent* agent = MakeAgent(Vector3f(2.0f, 0.0f, 2.0f));
    const int handle = agent->GetAgentHandle();
    ASSERT_TRUE(agent->SetDestination(Vector3f(10.0f, 0.0f, 2.0f)));
    // ~0u is the target polygon of an agent that has none.
    const unsigned int target = agent->GetTargetPolyRef();
    ASSERT_NE(target, ~0u);
    // Half a unit on, still on the polygon of (10, 0, 2): the target position moves and the
    // polygon stays.
    ASSERT_TRUE(agent->SetDestination(Vector3f(10.5f, 0.0f, 2.5f)));
    EXPECT_EQ(agent->GetTargetPolyRef(), target);
    EXPECT_NEAR(Crowd().GetAgent(handle)->targetPos[0], 10.5f, 1e-3f);

    // No polygon within the query's extents: the target stays.
    const Vector3f kept = agent->GetDestination();
    EXPECT_FALSE(agent->SetDestination(Vector3f(40.0f, 0.0f, 40.0f)));
    EXPECT_EQ(agent->GetDestination(), kept);
    EXPECT_EQ(agent->GetTargetPolyRef(), target);
    EXPECT_NEAR(Crowd().GetAgent(handle)->targetPos[0], 10.5f, 1e-3f);

    // Up the other arm is another polygon: a new request.
    ASSERT_TRUE(agent->SetDestination(Vector3f(2.0f, 0.0f, 11.0f)));
    EXPECT_NE(agent->GetTargetPolyRef(), target);
    // A new polygon needs a path request that the crowd has not yet served.
    EXPECT_TRUE(Crowd().IsMoveRequestPending(handle));
}

TEST_F(NavMeshAgentTest, CallsOffTheMeshLogAndAnswerNeutrally)
{
    NavMeshAgent* agent = MakeAgent(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(agent->GetAgentHandle(), -1);
    // Capture starts after MakeAgent, so only the three calls below can have logged.
    LogCapture log;
    // With no crowd, the remaining distance is infinite.
    EXPECT_EQ(agent->GetRemainingDistance(), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(agent->SetDestination(Vector3f(2.0f, 0.0f, 2.0f)));
    agent->ResetPath();
    const std::string text = log.Text();
    for (const char* call : {"GetRemainingDistance", "SetDestination", "ResetPath"})
        EXPECT_TRUE(log.Contains(std::string("\"") + call +
                                 "\" can only be called on an active agent that has been placed on a NavMesh."))
            << text;
    // The message also carries the agent's source path.
    EXPECT_TRUE(log.Contains("Runtime/NavMesh/NavMeshAgent")) << text;
}

TEST_F(NavMeshAgentTest, AgentsJoinWhileEnabledAndLeaveWhenDisabledOrDestroyed)
{
    NavMeshAgent* early = MakeAgent(Vector3f(1.0f, 0.0f, 1.0f));
    Load(BuildFlatQuadNavMesh(10.0f));
    // Enabled before the mesh came: not placed until it is enabled again.
    EXPECT_EQ(early->GetAgentHandle(), -1);
    early->SetEnabled(false);
    early->SetEnabled(true);
    EXPECT_NE(early->GetAgentHandle(), -1);

    NavMeshAgent* agent = MakeAgent(Vector3f(5.0f, 0.0f, 5.0f));
    ASSERT_NE(agent->GetAgentHandle(), -1);
    // The crowd record points back at its component. The manager reaches agents through this
    // pointer each frame and on unload.
    EXPECT_EQ(Crowd().GetAgent(agent->GetAgentHandle())->params.userData, agent);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 2);
    agent->SetEnabled(false);
    EXPECT_EQ(agent->GetAgentHandle(), -1);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 1);
    agent->SetEnabled(true);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 2);
    DestroyGameObjectHierarchy(*agent->GetGameObjectPtr());
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 1);
    // Freed without any notice: its destructor still takes it off the crowd.
    DeleteGameObjectWithComponents(early->GetGameObjectPtr());
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 0);
    // Frames with an empty crowd must run without touching the freed agents.
    Frames(3);

    // Past the crowd's ceiling an agent stays off the mesh with an error.
    for (int i = 0; i < Navigation::Crowd::kMaxAgents; ++i)
        ASSERT_NE(MakeAgent(Vector3f(5.0f, 0.0f, 5.0f))->GetAgentHandle(), -1);
    LogCapture log;
    EXPECT_EQ(MakeAgent(Vector3f(5.0f, 0.0f, 5.0f))->GetAgentHandle(), -1);
    EXPECT_TRUE(log.Contains("The agent stays off the NavMesh: its crowd holds at most 128 agents.")) << log.Text();
}

TEST_F(NavMeshAgentTest, SettingsWithoutAMeshEmptyTheCrowdExceptOnAPlayModeLoad)
{
    Load(BuildFlatQuadNavMesh(10.0f));
    NavMeshAgent* agent = MakeAgent(Vector3f(5.0f, 0.0f, 5.0f));
    NavMeshSettings* settings = ProduceObject<NavMeshSettings>();
    settings->ResetToDefaults();
    // Instance ID 0: the settings name no mesh.
    EXPECT_EQ(settings->GetNavMeshInstanceID(), 0);

    // A mode 0 load in play mode returns early, so the crowd and its agent are untouched.
    settings->OnAfterLoad(0);
    EXPECT_NE(agent->GetAgentHandle(), -1);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 1);

    // Any other mode loads a null mesh, which empties the crowd and detaches its mesh.
    settings->OnAfterLoad(1);
    EXPECT_EQ(agent->GetAgentHandle(), -1);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 0);
    EXPECT_EQ(Crowd().GetNavMesh(), nullptr);
    // Without a mesh nothing joins and the frame does nothing.
    agent->SetEnabled(false);
    agent->SetEnabled(true);
    EXPECT_EQ(agent->GetAgentHandle(), -1);
    Frames(2);
}

TEST_F(NavMeshAgentTest, AnotherMeshTakesEveryAgentOffAndAMeshWithoutAgentRadiusIsRefused)
{
    Load(BuildFlatQuadNavMesh(10.0f));
    NavMeshAgent* first = MakeAgent(Vector3f(5.0f, 0.0f, 5.0f));
    // Slot 0, because the crowd was empty before this agent.
    ASSERT_EQ(first->GetAgentHandle(), 0);
    Load(BuildLShapedNavMesh());
    // Loading another mesh first calls each agent's RemoveFromManager, which clears its handle.
    EXPECT_EQ(first->GetAgentHandle(), -1);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 0);
    // The slot the first agent had now belongs to another, which the first one leaving does not touch.
    NavMeshAgent* second = MakeAgent(Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_EQ(second->GetAgentHandle(), 0);
    // Its handle is already -1, so disabling must not free slot 0, which the second agent now
    // holds.
    first->SetEnabled(false);
    EXPECT_EQ(Crowd().GetActiveAgentCount(), 1);
    EXPECT_EQ(Crowd().GetAgent(0)->params.userData, second);

    NavMeshBuildOptions thin;
    // A radius of 0 makes the crowd's Init fail, and the manager logs an error and stops.
    thin.agentRadius = 0.0f;
    LogCapture log;
    Load(BuildFlatQuadNavMesh(10.0f, 0.0f, thin));
    EXPECT_TRUE(log.Contains("The NavMesh cannot carry agents: its agent radius is 0.")) << log.Text();
    EXPECT_EQ(second->GetAgentHandle(), -1);
    EXPECT_EQ(Crowd().GetNavMesh(), nullptr);
    Frames(2);
}

TEST_F(NavMeshAgentTest, AFrameOfNoTimeMovesNoAgent)
{
    Load(BuildFlatQuadNavMesh(10.0f));
    NavMeshAgent* agent = MakeAgent(Vector3f(1.0f, 0.0f, 5.0f));
    // Eight units east along z = 5.
    ASSERT_TRUE(agent->SetDestination(Vector3f(9.0f, 0.0f, 5.0f)));
    Frames(5);
    const Vector3f before = TransformOfAgent(agent).GetPosition();
    const float yaw = agent->GetCachedYaw();
    // Five frames of 1/20 s must have moved it east before time is frozen.
    ASSERT_GT(before.x, 1.0f);
    // Scale 0 gives a delta time of 0, and the manager's update returns before the crowd or any
    // agent's update runs.
    m_Time->SetScale(0.0f);
    Frames(5);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(TransformOfAgent(agent).GetPosition(), before);
    EXPECT_EQ(Vector3f(Crowd().GetAgent(agent->GetAgentHandle())->npos), before);
    EXPECT_EQ(agent->GetCachedYaw(), yaw);
    m_Time->SetScale(1.0f);
    Frames(1);
    // Back at scale 1, the next frame resumes the walk from where it stopped.
    EXPECT_GT(TransformOfAgent(agent).GetPosition().x, before.x);
}

// The velocity the crowd left, then the agent's own update.
float YawAfter(NavMeshAgent* agent, Navigation::Crowd& crowd, float vx, float vz, float dt)
{
    // No crowd update runs in between, so the agent's update reads exactly this velocity.
    dtCrowdAgent* record = crowd.GetEditableAgent(agent->GetAgentHandle());
    record->vel[0] = vx;
    record->vel[1] = 0.0f;
    record->vel[2] = vz;
    agent->UpdateState(dt);
    return agent->GetCachedYaw();
}

// The same heading: a difference of whole turns.
float AngleBetween(float a, float b)
{
    const float turn = 2.0f * kPI;
    // fmod keeps the sign of a - b, so d lies in (-2pi, 2pi), and one more whole turn folds it
    // into [-pi, pi]. For a = 3pi/2 and b = 0, d = 3pi/2 > pi, which gives -pi/2.
    const float d = std::fmod(a - b, turn);
    return d > kPI ? d - turn : (d < -kPI ? d + turn : d);
}

// A velocity (x, z) whose x * x + z * z is exactly 0.001 in single precision.
bool ExactSpeedSquared(float& x, float& z)
{
    // x steps one float at a time through [0.02, 0.021). Since 0.02 squared is 0.0004, z starts
    // near the root of 0.0006, about 0.0245, and the four floats from there upward are tried.
    // Returns false if no pair sums exactly.
    for (x = 0.02f; x < 0.021f; x = std::nextafter(x, 1.0f))
    {
        z = std::sqrt(0.001f - x * x);
        for (int i = 0; i < 4; ++i, z = std::nextafter(z, 1.0f))
            if (x * x + z * z == 0.001f)
                return true;
    }
    return false;
}

TEST_F(NavMeshAgentTest, TurnsTheShortWayAtItsAngularSpeedAndNotWhenBarelyMoving)
{
    Load(BuildFlatQuadNavMesh(10.0f));
    NavMeshAgent* agent = MakeAgent(Vector3f(5.0f, 0.0f, 5.0f));
    // Facing -x (yaw -pi/2), walking -z (heading pi): 3pi/2 apart, a quarter turn the short way.
    TransformOfAgent(agent).SetRotation(Quaternionf(0.0f, std::sin(-kPI / 4.0f), 0.0f, std::cos(-kPI / 4.0f)));
    agent->SetAngularSpeed(90.0f);
    // Half a second at 90 degrees a second, downwards.
    EXPECT_NEAR(AngleBetween(YawAfter(agent, Crowd(), 0.0f, -1.0f, 0.5f), -kPI / 2.0f), -kPI / 4.0f, 1e-4f);
    agent->SetAngularSpeed(3600.0f);
    // 3600 degrees a second for a full second is enough to reach the heading pi.
    EXPECT_NEAR(AngleBetween(YawAfter(agent, Crowd(), 0.0f, -1.0f, 1.0f), kPI), 0.0f, 1e-4f);
    // A yaw of pi is a half turn about y, whose quaternion has y = 1 or -1.
    EXPECT_NEAR(std::fabs(TransformOfAgent(agent).GetRotation().y), 1.0f, 1e-4f);

    // x^2 + z^2 exactly 0.001 is not a walk; the least step above it is.
    float x = 0.0f, z = 0.0f;
    ASSERT_TRUE(ExactSpeedSquared(x, z));
    const float yaw = agent->GetCachedYaw();
    // A squared speed of exactly 0.001 leaves the yaw as it was, even with a full second to turn.
    EXPECT_EQ(YawAfter(agent, Crowd(), x, z, 1.0f), yaw);
    float faster = z;
    // Moves z up one float at a time until the squared speed just exceeds 0.001.
    while (x * x + faster * faster <= 0.001f)
        faster = std::nextafter(faster, 1.0f);
    EXPECT_NE(YawAfter(agent, Crowd(), x, faster, 1.0f), yaw);
}

TEST_F(NavMeshAgentTest, LoadingSetsTheAvoidanceSetsOffMeshSlotsAndTheHeightQuery)
{
    NavMeshBuildOptions options;
    // One link, from (2, 0, 2) to (8, 0, 8).
    options.offMeshLinks = {2.0f, 0.0f, 2.0f, 8.0f, 0.0f, 8.0f};
    Load(BuildFlatQuadNavMesh(10.0f, 0.0f, options));
    // Set 0 is the crowd's own; sets 1 to 4 must copy it except for the adaptive sampling.
    const dtObstacleAvoidanceParams base = *Crowd().GetObstacleAvoidanceParams(0);
    const struct
    {
        unsigned char divisions, rings, depth;
    } sets[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i)
    {
        const dtObstacleAvoidanceParams& params = *Crowd().GetObstacleAvoidanceParams(i + 1);
        EXPECT_EQ(params.adaptiveDivs, sets[i].divisions) << i + 1;
        EXPECT_EQ(params.adaptiveRings, sets[i].rings) << i + 1;
        EXPECT_EQ(params.adaptiveDepth, sets[i].depth) << i + 1;
        EXPECT_EQ(params.velBias, base.velBias) << i + 1;
        EXPECT_EQ(params.weightToi, base.weightToi) << i + 1;
        EXPECT_EQ(params.gridSize, base.gridSize) << i + 1;
    }

    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_Mesh.get())->getTile(0);
    int links = 0;
    for (int p = 0; p < tile->header->polyCount; ++p)
        if (tile->polys[p].getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            // The loader marks each off-mesh connection with 1 in its fifth vertex slot, and the
            // link from the options is the only such polygon.
            EXPECT_EQ(tile->polys[p].verts[4], 1);
            ++links;
        }
    EXPECT_EQ(links, 1);
    // Neither height maps nor height-mesh data: no height query.
    EXPECT_EQ(Crowd().GetHeightQuery(), nullptr);

    Heightmap heightmap;
    // A flat 2 by 2 height map scaled to 10 by 10 units, placed at the origin.
    heightmap.SetHeights(2, 2, {0, 0, 0, 0}, Vector3f(10.0f, 1.0f, 10.0f));
    const HeightmapDataVector heightmaps = {{Vector3f(0.0f, 0.0f, 0.0f), &heightmap}};
    NavMeshBuildOptions withHeights;
    withHeights.heightMesh = true;
    const struct
    {
        bool heightMesh;
        const HeightmapDataVector* heightmaps;
        bool installed;
    } cases[] = {{false, nullptr, false}, {false, &heightmaps, true}, {true, nullptr, true}, {true, &heightmaps, true}};
    for (const auto& c : cases)
    {
        Load(BuildFlatQuadNavMesh(10.0f, 0.0f, c.heightMesh ? withHeights : NavMeshBuildOptions()), c.heightmaps);
        EXPECT_EQ(Crowd().GetHeightQuery() != nullptr, c.installed) << c.heightMesh;
        if (c.installed)
        {
            EXPECT_EQ(Crowd().GetHeightQuery(), Manager().GetHeightMeshQuery());
            // The offset is 1.05 times the mesh's climb, so this expects a climb of 0.4 from the
            // fixture.
            EXPECT_FLOAT_EQ(Manager().GetHeightMeshQuery()->GetVerticalOffset(), 1.05f * 0.4f);
        }
    }
}
} // namespace
