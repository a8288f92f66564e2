/*
 * Tests the navigation crowd on a fixture mesh: capacity growth and slot reuse, refusal without a
 * mesh, pending move requests and mesh stamps, stopping and resuming, and the height correction.
 * Each test gets a fresh crowd started with a capacity of 4 and a maximum agent radius of 5.
 * Agents are walked by requesting a target at the mesh point nearest a wanted position, then
 * stepping the crowd in 0.05-second updates.
 */
#include "Platform/Navigation/Navigation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Testing/NavMeshFixtures.h"

namespace
{
dtCrowdAgentParams AgentParams(float speed = 3.5f)
{
    dtCrowdAgentParams params;
    // Zeroing first leaves every field not set below at 0, so the agent uses query filter 0 and
    // obstacle-avoidance parameter set 0.
    std::memset(&params, 0, sizeof(params));
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = speed;
    params.collisionQueryRange = 6.0f;
    params.pathOptimizationRange = 15.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    return params;
}

class CrowdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Mesh = BuildFlatQuadNavMesh(10.0f);
        ASSERT_NE(m_Mesh, nullptr);
        ASSERT_TRUE(m_Crowd.Init(4, 5.0f, m_Mesh.get()));
    }

    dtPolyRef NearestPoly(const float* point, float* nearest)
    {
        dtPolyRef ref = 0;
        // The search uses the crowd's own half extents and filter 0, the filter AgentParams
        // selects, so the target polygon is one the agent can use.
        EXPECT_TRUE(dtStatusSucceed(m_Crowd.GetNavMeshQuery()->findNearestPoly(point, m_Crowd.GetQueryHalfExtents(),
                                                                               m_Crowd.GetFilter(0), &ref, nearest)));
        return ref;
    }

    int WalkingAgent(const float* from, const float* to)
    {
        const int agent = m_Crowd.AddAgent(from, AgentParams());
        float nearest[3];
        const dtPolyRef ref = NearestPoly(to, nearest);
        EXPECT_TRUE(m_Crowd.RequestMoveTarget(agent, ref, nearest));
        return agent;
    }

    void Run(float seconds)
    {
        // Float steps: one second gives about 20 updates, or one more through rounding.
        for (float t = 0.0f; t < seconds; t += 0.05f)
            m_Crowd.Update(0.05f);
    }

    NavMeshPtr m_Mesh;
    Navigation::Crowd m_Crowd;
};

TEST_F(CrowdTest, CapacityGrowsToTheCeilingAndFreedSlotsAreReused)
{
    // SetUp started the crowd with 4 slots; the slots grow as agents join and always stay above
    // the newest index.
    EXPECT_EQ(m_Crowd.GetAgentCount(), 4);
    const float at[3] = {5.0f, 0.0f, 5.0f};
    for (int i = 0; i < Navigation::Crowd::kMaxAgents; ++i)
    {
        ASSERT_EQ(m_Crowd.AddAgent(at, AgentParams()), i);
        EXPECT_GT(m_Crowd.GetAgentCount(), i);
    }
    EXPECT_EQ(m_Crowd.GetAgentCount(), Navigation::Crowd::kMaxAgents);
    EXPECT_EQ(m_Crowd.AddAgent(at, AgentParams()), -1);
    // The freed slot is handed out again, so at the ceiling the next agent takes 17 instead of
    // failing.
    m_Crowd.RemoveAgent(17);
    EXPECT_EQ(m_Crowd.AddAgent(at, AgentParams()), 17);
    EXPECT_EQ(m_Crowd.GetAgent(Navigation::Crowd::kMaxAgents), nullptr);

    m_Crowd.Purge();
    EXPECT_EQ(m_Crowd.GetActiveAgentCount(), 0);
    for (int i = 0; i < m_Crowd.GetAgentCount(); ++i)
        EXPECT_FALSE(m_Crowd.GetAgent(i)->active) << i;
}

TEST_F(CrowdTest, WithoutAMeshNothingJoins)
{
    Navigation::Crowd crowd;
    const float at[3] = {5.0f, 0.0f, 5.0f};
    EXPECT_EQ(crowd.GetNavMeshQuery(), nullptr);
    EXPECT_EQ(crowd.AddAgent(at, AgentParams()), -1);
    // Both refusals, a null mesh and a zero radius, leave the crowd with no mesh and no slots; the
    // Update after them must do nothing.
    EXPECT_FALSE(crowd.Init(4, 5.0f, nullptr));
    EXPECT_FALSE(crowd.Init(4, 0.0f, m_Mesh.get()));
    EXPECT_EQ(crowd.GetAgentCount(), 0);
    crowd.Update(0.1f);
}

TEST_F(CrowdTest, RequestsArePendingUntilPlannedAndCarryTheMeshStamp)
{
    const float from[3] = {1.0f, 0.0f, 1.0f}, to[3] = {9.0f, 0.0f, 9.0f};
    const int agent = WalkingAgent(from, to);
    // Right after the request the path is not planned yet; on this mesh one update of 100 search
    // iterations is enough.
    EXPECT_TRUE(m_Crowd.IsMoveRequestPending(agent));
    EXPECT_EQ(m_Crowd.GetPathStamp(agent), m_Crowd.GetNavMeshStamp());
    m_Crowd.Update(0.05f);
    EXPECT_FALSE(m_Crowd.IsMoveRequestPending(agent));
    EXPECT_TRUE(m_Crowd.IsCorridorValid(agent));
    EXPECT_FALSE(m_Crowd.IsPathPartial(agent));

    ASSERT_TRUE(m_Crowd.ResetMoveTarget(agent));
    EXPECT_EQ(m_Crowd.GetPathStamp(agent), 0u);

    // A new start takes every agent off and advances the stamp.
    const unsigned int stamp = m_Crowd.GetNavMeshStamp();
    ASSERT_TRUE(m_Crowd.Init(4, 5.0f, m_Mesh.get()));
    EXPECT_EQ(m_Crowd.GetNavMeshStamp(), stamp + 1);
    EXPECT_EQ(m_Crowd.GetActiveAgentCount(), 0);
    EXPECT_FALSE(m_Crowd.GetAgent(agent)->active);
}

TEST_F(CrowdTest, AStoppedAgentKeepsItsPathAndMovesOnWhenResumed)
{
    const float from[3] = {1.0f, 0.0f, 5.0f}, to[3] = {9.0f, 0.0f, 5.0f};
    const int agent = WalkingAgent(from, to);
    m_Crowd.Stop(agent);
    // Parameters given while stopped are kept for the resume, but the live speed stays 0.
    m_Crowd.UpdateAgentParameters(agent, AgentParams(6.0f));
    EXPECT_TRUE(m_Crowd.IsStopped(agent));
    Run(1.0f);
    EXPECT_NEAR(m_Crowd.GetAgent(agent)->npos[0], 1.0f, 0.01f);
    EXPECT_EQ(m_Crowd.GetAgent(agent)->params.maxSpeed, 0.0f);

    m_Crowd.Resume(agent);
    EXPECT_FALSE(m_Crowd.IsStopped(agent));
    EXPECT_EQ(m_Crowd.GetAgent(agent)->params.maxSpeed, 6.0f);
    Run(1.0f);
    // From x = 1, at a speed of 6 and an acceleration of 8, the agent passes x = 3 within the
    // second.
    EXPECT_GT(m_Crowd.GetAgent(agent)->npos[0], 3.0f);
}

class FixedHeight : public Navigation::HeightQuery
{
public:
    dtStatus GetHeight(dtPolyRef ref, const float*, float* height) const override
    {
        if (ref == 0)
            return DT_FAILURE;
        *height = 0.75f;
        return DT_SUCCESS;
    }
};

TEST_F(CrowdTest, TheHeightQueryCorrectsEveryAgentAfterTheUpdate)
{
    const float from[3] = {2.0f, 0.0f, 2.0f}, to[3] = {8.0f, 0.0f, 8.0f};
    const int agent = WalkingAgent(from, to);
    m_Crowd.Update(0.05f);
    // Before a height query is set, the agent stays at the mesh height, 0 within 0.2.
    EXPECT_NEAR(m_Crowd.GetAgent(agent)->npos[1], 0.0f, 0.2f);
    FixedHeight height;
    m_Crowd.SetHeightQuery(&height);
    m_Crowd.Update(0.05f);
    // Exact equality, because the correction writes the query's height straight into the position
    // after the update.
    EXPECT_EQ(m_Crowd.GetAgent(agent)->npos[1], 0.75f);
}
} // namespace
