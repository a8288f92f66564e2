/*
 * Tests how the LOD group manager's masks decide which renderers a camera draws. Distance picks
 * one level, and bias and maximum level shift that pick. A transition band selects two levels with
 * complementary fades, a disabled group hides its renderers, a renderer keeps its first group, and
 * only eight levels register. Each test starts from the fixture's three-level group, moves the
 * camera along the z axis with CullAt, and compares the names of the renderers drawn.
 */
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/LogCapture.h"

namespace
{
using Strings = std::vector<std::string>;

// A group of three levels (heights 0.6, 0.3, 0.1, size 1: distances 1.667, 3.333 and 10) at the origin, one
// renderer per level, seen by a 60-degree camera on the z axis.
class LODGroupTest : public CullingSceneTest
{
protected:
    void SetUp() override
    {
        CullingSceneTest::SetUp();
        // Every renderer sits at the origin, so only the LOD masks decide which of them pass
        // culling.
        for (const char* name : {"L0", "L1", "L2"})
            renderers.push_back(MakeRenderer(name, Vector3f(0, 0, 0)));
        Vezud::GameObject* gameObject = CreateGameObject("Group", "Transform", nullptr);
        group = static_cast<LODGroup*>(AddComponentByName(*gameObject, "LODGroup"));
        LODGroup::LODArray lods(3);
        const float heights[3] = {0.6f, 0.3f, 0.1f};
        for (int i = 0; i < 3; ++i)
        {
            lods[size_t(i)].screenRelativeHeight = heights[i];
            lods[size_t(i)].renderers.resize(1);
            lods[size_t(i)].renderers[0].renderer = PPtr<Renderer>(renderers[size_t(i)]);
        }
        group->SetLODs(lods);
        // OnAfterLoad(0) applies the levels, so the manager entry and the renderers' masks exist
        // before any cull.
        group->OnAfterLoad(0);
        camera = MakeCamera("Camera");
    }
    Strings CullAt(float distance)
    {
        // The camera looks along +z from -distance, so distance is exactly its range to the group.
        TransformOf(camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -distance));
        return Cull(camera);
    }

    std::vector<RecordingRenderer*> renderers;
    LODGroup* group = nullptr;
    Camera* camera = nullptr;
};
} // namespace

TEST_F(LODGroupTest, DistanceSelectsOneLevelAndBeyondTheLastNothing)
{
    // A renderer's record carries its level as a bit: L1 is level 1, so its mask is 1 << 1 = 2.
    EXPECT_EQ(scene->GetRecord(renderers[1]->GetSceneHandle()).lodMask, 2u);
    // The expectations fit a camera distance d counting as d·2·tan 30° ≈ 1.155d against 1.667,
    // 3.333 and 10. So 2 gives 2.31 (L1), 8 gives 9.24 (L2), 9 gives 10.39, past the last level,
    // and 1 gives 1.15 (L0).
    EXPECT_EQ(CullAt(2.0f), Strings{"L1"});
    EXPECT_EQ(CullAt(8.0f), Strings{"L2"});
    EXPECT_EQ(CullAt(9.0f), Strings{});
    EXPECT_EQ(CullAt(1.0f), Strings{"L0"});
    // A renderer outside every group is never culled by level of detail and fades at 0.999.
    MakeRenderer("Plain", Vector3f(0, 0, 0));
    EXPECT_EQ(CullAt(9.0f), Strings{"Plain"});
    EXPECT_FLOAT_EQ(camera->GetVisibleRenderers()[0].lodFade, 0.999f);
}

TEST_F(LODGroupTest, BiasAndMaximumLevel)
{
    // Bias 2 halves the effective distance: 2.31 becomes 1.155, inside level 0. A maximum level of
    // 0 allows every level.
    GetLODGroupManager().SetLODSettings(2.0f, 0);
    EXPECT_EQ(CullAt(2.0f), Strings{"L0"});
    // Maximum level 1 keeps level 0 from being chosen, so the near camera, which would see L0,
    // gets L1.
    GetLODGroupManager().SetLODSettings(1.0f, 1);
    EXPECT_EQ(CullAt(1.0f), Strings{"L1"});
}

TEST_F(LODGroupTest, TransitionBandSelectsTwoLevelsAndFadesThem)
{
    group->SetScreenRelativeTransitionHeight(0.05f);
    group->OnAfterLoad(0);
    // The band is the gap between the reciprocals of the two heights: 1/0.55 − 1/0.6 ≈ 1.818 −
    // 1.667 ≈ 0.152, ending at level 0's distance.
    EXPECT_NEAR(GetLODGroupManager().GetEntry(group->GetManagerIndex()).fadeDistance, 1.0f / 0.55f - 1.0f / 0.6f,
                1e-5f);
    // 1.4 gives 1.617, inside the band from 1.515 to 1.667 and about two thirds of the way
    // through. So L0 fades at about 0.33 and L1 at about 0.67.
    EXPECT_EQ(CullAt(1.4f), (Strings{"L0", "L1"}));
    const VisibleRendererList& visible = camera->GetVisibleRenderers();
    EXPECT_NEAR(visible[0].lodFade, 0.33f, 0.02f);
    EXPECT_NEAR(visible[1].lodFade, 0.67f, 0.02f);
}

TEST_F(LODGroupTest, ADisabledGroupHidesItsRenderersAndASecondGroupCannotClaimThem)
{
    Vezud::GameObject* other = CreateGameObject("Other", "Transform", nullptr);
    LODGroup* second = static_cast<LODGroup*>(AddComponentByName(*other, "LODGroup"));
    LODGroup::LODArray lods(1);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.resize(1);
    lods[0].renderers[0].renderer = PPtr<Renderer>(renderers[0]);
    second->SetLODs(lods);
    LogCapture log;
    second->OnAfterLoad(0);
    // The second registration is refused with a log message naming both groups, and the renderer
    // keeps the group that claimed it first.
    EXPECT_TRUE(log.Contains("Renderer 'L0' is registered with more than one LODGroup ('Other' and 'Group')."));
    EXPECT_EQ(renderers[0]->GetLODGroup(), group);

    group->SetEnabled(false);
    group->OnAfterLoad(0);
    // A disabled group falls to the reserved entry 0, whose mask stays 0, so its renderers are
    // culled at any distance.
    EXPECT_EQ(group->GetManagerIndex(), 0);
    EXPECT_EQ(CullAt(1.0f), Strings{});
    // Without its group the renderers are drawn whatever the distance.
    group->GetGameObjectPtr()->Deactivate();
    EXPECT_EQ(CullAt(1.0f), (Strings{"L0", "L1", "L2"}));
}

// Loaded data may skip the consistency check: only the first eight levels register.
TEST_F(LODGroupTest, MoreThanEightLevelsRegisterOnlyTheFirstEight)
{
    // Heights fall by 0.08 from 0.9 to 0.18. Only level 9 holds a renderer, and that level lies
    // past the eighth.
    LODGroup::LODArray lods(10);
    for (size_t i = 0; i < lods.size(); ++i)
        lods[i].screenRelativeHeight = 0.9f - 0.08f * float(i);
    lods[9].renderers.resize(1);
    lods[9].renderers[0].renderer = PPtr<Renderer>(renderers[2]);
    group->SetLODs(lods);
    group->OnAfterLoad(0);
    EXPECT_EQ(GetLODGroupManager().GetEntry(group->GetManagerIndex()).lodCount, 8);
    // The renderer on the unregistered level is given no group at all, so it is not culled by
    // level.
    EXPECT_EQ(renderers[2]->GetLODGroup(), nullptr);
    // CheckConsistency then trims the stored array itself to eight levels.
    group->CheckConsistency();
    EXPECT_EQ(group->GetLODCount(), 8);
}
