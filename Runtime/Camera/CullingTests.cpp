/*
 * Checks the culler and culling scene through a shared scene fixture: which renderers a camera's
 * cull keeps by frustum, mask and per-layer distance, how a renderer's visibility rolls over
 * between frames, and how scene records are removed and added. It also covers what happens when a
 * script changes the scene or culls again from inside a cull. Cull answers the names of the
 * renderers it kept, and TakeEvents hands over the recorded messages and clears them. Further
 * tests cover lightmap indices, the identity transform, per-renderer properties, object bounds and
 * bounds-culled animation.
 */
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CustomPropertyBlock.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/LogCapture.h"

namespace
{
using Strings = std::vector<std::string>;

// Adds nothing to CullingSceneTest; it puts the tests below under one suite name over that
// fixture's scene and helpers.
class CullingTest : public CullingSceneTest
{
};
} // namespace

TEST_F(CullingTest, FrustumMaskAndLayerDistances)
{
    // Front at z 10 is kept while Behind at -10 and Beyond at 1200 are dropped, so the default
    // camera faces +z with its far plane short of 1200.
    Camera* camera = MakeCamera("Camera");
    MakeRenderer("Front", Vector3f(0, 0, 10));
    MakeRenderer("Behind", Vector3f(0, 0, -10));
    MakeRenderer("Beyond", Vector3f(0, 0, 1200));
    // The fourth argument is the layer: Masked sits on 3, which the mask below clears, and the two
    // at z 15 and 30 sit on 4.
    MakeRenderer("Masked", Vector3f(0, 1, 10), 3);
    MakeRenderer("NearOnFour", Vector3f(0, 0, 15), 4);
    MakeRenderer("FarOnFour", Vector3f(0, 0, 30), 4);
    camera->SetCullingMask(~(1u << 3));
    float distances[32] = {};
    // Layer 4 gets a far distance of 20, keeping NearOnFour at 15 and dropping FarOnFour at 30;
    // every other layer stays at 0.
    distances[4] = 20.0f;
    camera->SetLayerCullDistances(distances);
    EXPECT_EQ(Cull(camera), (Strings{"Front", "NearOnFour"}));

    // Spherical distances measure to the bounds' centre: 51 units away is beyond 50 even when the box reaches closer.
    RecordingRenderer* wide = MakeRenderer("WideOnFive", Vector3f(0, 0, 51), 5);
    wide->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
    MakeRenderer("CloseOnFive", Vector3f(0, 0, 49), 5);
    // Layer 4 back at 0 means no limit in spherical mode, so FarOnFour returns; layer 5's limit is
    // compared squared: 49² = 2401 is within 2500 and keeps CloseOnFive, while 51² = 2601 drops
    // WideOnFive.
    distances[4] = 0.0f;
    distances[5] = 50.0f;
    camera->SetLayerCullDistances(distances);
    camera->SetLayerCullSpherical(true);
    EXPECT_EQ(Cull(camera), (Strings{"Front", "NearOnFour", "FarOnFour", "CloseOnFive"}));

    // A mask of 0 touches nothing, and an inactive camera's cull is empty unless forced.
    camera->SetCullingMask(0);
    EXPECT_EQ(Cull(camera), Strings{});
    camera->SetCullingMask(~0u);
    camera->GetGameObjectPtr()->Deactivate();
    EXPECT_EQ(Cull(camera), Strings{});
    // With the full mask back, the forced cull keeps five: Front, Masked (layer 3 has no
    // distance), NearOnFour, FarOnFour and CloseOnFive.
    camera->CullView(true, false);
    EXPECT_EQ(Visible(camera).size(), 5u);
}

// One renderer through one frame: its state at the frame start, whether a camera sees it, the calls of the frame
// and of the next frame's roll-over, and its state after that.
struct VisibilityCase
{
    // True when a cull and a roll-over before the frame make the renderer start out visible.
    bool visibleAtStart;
    // True when it stays in front of the camera; otherwise it is moved to z -10, behind it.
    bool seen;
    // Messages of the frame's culls, without the "will render R" entries.
    Strings duringFrame;
    Strings atRollOver;
    // The scene's visibility state of its record after the roll-over; the table uses 2 where the
    // frame saw it and 0 where it did not.
    int stateAfter;
};

class VisibilityTest : public CullingTest, public testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(VisibilityTest, FollowsTheStateTable)
{
    const VisibilityCase& c = GetParam();
    Camera* camera = MakeCamera("Camera");
    // With true as the last argument, R reports its messages as events for TakeEvents.
    RecordingRenderer* renderer = MakeRenderer("R", Vector3f(0, 0, 10), 0, true);
    if (c.visibleAtStart)
    {
        Cull(camera);
        scene->UpdateVisibilityStates();
    }
    // Drops the setup's events so that only this frame's are compared.
    TakeEvents();
    if (!c.seen)
        TransformOf(renderer->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
    Cull(camera);
    // A second camera seeing it in the same frame changes nothing.
    Cull(camera);
    Strings events = TakeEvents();
    // Only the visibility messages are compared, so the will-render ones are removed.
    std::erase(events, "will render R");
    EXPECT_EQ(events, c.duringFrame);
    // In the middle of a frame, a renderer turns visible as soon as a cull sees it. One that was
    // already visible stays visible until the roll-over, even if no cull saw it.
    EXPECT_EQ(renderer->IsVisible(), c.visibleAtStart || c.seen);
    scene->UpdateVisibilityStates();
    EXPECT_EQ(TakeEvents(), c.atRollOver);
    EXPECT_EQ(scene->GetVisibilityState(renderer->GetSceneHandle()), c.stateAfter);
}

// Hidden and seen hears "visible R" during the frame and ends at 2. Hidden and unseen hears
// nothing and ends at 0. Visible and seen hears nothing and stays at 2. Visible and unseen hears
// "invisible R" only at the roll-over and ends at 0.
INSTANTIATE_TEST_SUITE_P(Culling, VisibilityTest,
                         testing::Values(VisibilityCase{false, true, {"visible R"}, {}, 2},
                                         VisibilityCase{false, false, {}, {}, 0}, VisibilityCase{true, true, {}, {}, 2},
                                         VisibilityCase{true, false, {}, {"invisible R"}, 0}),
                         [](const testing::TestParamInfo<VisibilityCase>& info)
                         {
                             // Names each row from its two flags, such as HiddenAndSeen, so that a
                             // failure names its case.
                             return std::string(info.param.visibleAtStart ? "Visible" : "Hidden") +
                                    (info.param.seen ? "AndSeen" : "AndNotSeen");
                         });

TEST_F(CullingTest, RemovingHandleThreeOfTenMovesTheLastRecordIntoItsPlace)
{
    Camera* camera = MakeCamera("Camera");
    std::vector<RecordingRenderer*> renderers;
    for (int i = 0; i < 10; ++i)
        renderers.push_back(MakeRenderer(("R" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 10)));
    // Handles follow creation order here, so R9 holds the last slot, 9.
    ASSERT_EQ(renderers[9]->GetSceneHandle(), 9);
    Cull(camera);
    // After one cull and a roll-over, all ten records read state 2, R9's included.
    scene->UpdateVisibilityStates();
    ASSERT_EQ(scene->GetVisibilityState(9), 2);
    // Disabling R3 removes its record at once: the last record, R9's, moves into slot 3 and R9 is
    // told its new handle, which leaves nine records.
    renderers[3]->SetEnabled(false);
    EXPECT_EQ(scene->GetRecordCount(), 9);
    EXPECT_EQ(renderers[3]->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(renderers[9]->GetSceneHandle(), 3);
    EXPECT_EQ(scene->GetRecord(3).renderer, static_cast<BaseRenderer*>(renderers[9]));
    // The moved record reads state 1 in its new slot, though it read 2 in slot 9.
    EXPECT_EQ(scene->GetVisibilityState(3), 1);
    // The last record goes without telling anyone a new handle.
    renderers[8]->SetEnabled(false);
    EXPECT_EQ(scene->GetRecordCount(), 8);
    EXPECT_EQ(renderers[9]->GetSceneHandle(), 3);
    // Disabled, it heard that it became invisible; enabled again, it waits for the next refresh.
    renderers[3]->SetEnabled(true);
    EXPECT_EQ(renderers[3]->GetSceneHandle(), kInvalidSceneHandle);
    Renderer::UpdateChangedRenderers();
    // It is appended after the eight records, so its new handle is 8.
    EXPECT_EQ(renderers[3]->GetSceneHandle(), 8);
    LogCapture log;
    // Handle 42 lies beyond the eight records, so removal answers null and logs the error.
    EXPECT_EQ(scene->RemoveRecord(42), nullptr);
    EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
}

// Disabled from "OnWillRenderObject", a renderer stays in that camera's list and leaves the scene after the camera.
TEST_F(CullingTest, RemovalFromOnWillRenderObjectWaitsForTheEndOfTheCamera)
{
    Camera* camera = MakeCamera("Camera");
    RecordingRenderer* renderer = MakeRenderer("Self", Vector3f(0, 0, 10), 0, true);
    MakeRenderer("Other", Vector3f(0, 0, 12));
    // Self disables itself from its own OnWillRenderObject during the cull.
    ProbeOf(renderer)->onWillRender = [](RendererMessageProbe& probe)
    { probe.GetGameObjectPtr()->QueryComponent<Renderer>()->SetEnabled(false); };
    // This cull still keeps both, and the scene still holds two records, though Self has already
    // lost its handle.
    EXPECT_EQ(Cull(camera), (Strings{"Self", "Other"}));
    EXPECT_EQ(scene->GetRecordCount(), 2);
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    // A later cull of the frame skips the pending removal.
    EXPECT_EQ(Cull(camera), (Strings{"Other"}));
    // Only now is Self's record removed; Other, in the last slot 1, moves into slot 0.
    scene->ApplyDeferredRemovals();
    EXPECT_EQ(scene->GetRecordCount(), 1);
    EXPECT_EQ(scene->GetRecord(0).renderer->GetRendererComponent()->GetName(), "Other");
}

// A renderer enabled from "OnWillRenderObject" is refused while the scene is locked; it is queued again and joins
// at the next refresh.
TEST_F(CullingTest, ARendererEnabledWhileTheSceneIsLockedJoinsAtTheNextRefresh)
{
    Camera* camera = MakeCamera("Camera");
    RecordingRenderer* watcher = MakeRenderer("Watcher", Vector3f(0, 0, 10), 0, true);
    // A static lets the callback below, which captures nothing, reach Late.
    static RecordingRenderer* s_Late;
    s_Late = MakeRenderer("Late", Vector3f(0, 0, 12));
    // Late starts disabled, so it has no record when the cull begins.
    s_Late->SetEnabled(false);
    ProbeOf(watcher)->onWillRender = [](RendererMessageProbe& probe)
    {
        // Enabling Late and refreshing while the cull is running: the scene refuses the record, so
        // Late stays queued.
        s_Late->SetEnabled(true);
        Renderer::UpdateChangedRenderers();
        // Clears itself so that it runs only in the first cull.
        probe.onWillRender = nullptr;
    };
    EXPECT_EQ(Cull(camera), (Strings{"Watcher"}));
    EXPECT_EQ(s_Late->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_TRUE(s_Late->IsPendingSceneUpdate());
    // Outside a cull the refresh succeeds, and the next cull keeps Late.
    Renderer::UpdateChangedRenderers();
    EXPECT_EQ(Cull(camera), (Strings{"Watcher", "Late"}));
}

TEST_F(CullingTest, CullingTheSameCameraFromItsOwnCullIsRefused)
{
    // Static for the same reason as above: the callback captures nothing.
    static Camera* s_Camera;
    s_Camera = MakeCamera("Camera");
    RecordingRenderer* renderer = MakeRenderer("R", Vector3f(0, 0, 10), 0, true);
    ProbeOf(renderer)->onWillRender = [](RendererMessageProbe& probe)
    {
        // Cleared before the nested cull so that the callback does not fire again inside it.
        probe.onWillRender = nullptr;
        s_Camera->CullView(true, false);
    };
    LogCapture log;
    // The inner cull emptied the list the outer one was filling.
    EXPECT_EQ(Cull(s_Camera), Strings{});
    EXPECT_TRUE(log.Contains("Recursive culling with the same camera is not possible"));
}

TEST_F(CullingTest, FlushingWhileRenderingIsReportedAndStillEmptiesTheList)
{
    Camera* camera = MakeCamera("Camera");
    MakeRenderer("R", Vector3f(0, 0, 10));
    ASSERT_EQ(Cull(camera).size(), 1u);
    // Raises the nesting count as if rendering were under way; it is lowered again right after the
    // flush, so the count ends where it began.
    AdjustRenderingNesting(true);
    LogCapture log;
    camera->EnsureCuller().Flush();
    AdjustRenderingNesting(false);
    EXPECT_TRUE(log.Contains("Flushing Culler but we havent completed rendering"));
    // Despite the report, the flush still emptied the camera's visible list.
    EXPECT_TRUE(camera->GetVisibleRenderers().empty());
}

TEST_F(CullingTest, LightmapIndexAbove255OrBelowMinusOneIsRefused)
{
    RecordingRenderer* renderer = MakeRenderer("R", Vector3f(0, 0, 10));
    const struct
    {
        int index;
        int stored;
        bool error;
    } cases[] = {{-1, 255, false}, {255, 255, false}, {7, 7, false}, {256, 255, true}, {-2, 255, true}};
    for (const auto& c : cases)
    {
        LogCapture log;
        renderer->SetLightmapIndex(c.index);
        EXPECT_EQ(renderer->GetLightmapIndex(), c.stored) << c.index;
        EXPECT_EQ(log.Contains("Lightmap index must be less than 256"), c.error) << c.index;
        log.Clear();
    }
    // The stored 255 reads back as -1 through the int accessor.
    EXPECT_EQ(renderer->GetLightmapIndexInt(), -1);
    // An in-range index such as 253 makes the renderer lightmapped.
    renderer->SetLightmapIndex(253);
    EXPECT_TRUE(renderer->IsLightmapped());
}

TEST_F(CullingTest, ABatchedRendererWithoutARootUsesTheIdentityTransform)
{
    // Creates the shared transform that renderers without a root use; CleanupIdentityTransform at
    // the end removes it again.
    Renderer::InitializeIdentityTransform();
    RecordingRenderer* renderer = MakeRenderer("Batched", Vector3f(5, 0, 0));
    renderer->SetMaterialCount(2);
    // Two materials but only one subset index: material 0 uses 4, and material 1, past the list,
    // uses its own index, 1.
    renderer->SetSubsetIndices({4});
    EXPECT_EQ(renderer->GetRenderTransform(), Renderer::GetIdentityTransform());
    EXPECT_EQ(renderer->GetSubsetIndex(0), 4);
    EXPECT_EQ(renderer->GetSubsetIndex(1), 1);
    AABB bounds;
    // Drawn with the identity transform, its bounds centre on the origin rather than on its
    // object's position, (5, 0, 0).
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(Renderer::GetIdentityTransform()->GetHideFlags(), 13);
    Renderer::CleanupIdentityTransform();
    EXPECT_EQ(Renderer::GetIdentityTransform(), nullptr);
}

// A renderer's own values reach the material only for the properties the subshader uses.
TEST_F(CullingTest, CustomPropertiesApplyWhereTheSubshaderUsesThem)
{
    RecordingRenderer* renderer = MakeRenderer("R", Vector3f(0, 0, 10));
    SharedObjectPtr<ShaderLab::PropertySheet> material{new ShaderLab::PropertySheet()};
    const int used[] = {3, 5, 9};
    // Without a block, applying sets nothing and answers false.
    EXPECT_FALSE(renderer->ApplyCustomProperties(*material, used, 3));

    auto block = std::make_unique<CustomPropertyBlock>();
    block->AddColor(5, ColorRGBAf(1, 0.5f, 0.25f, 1));
    // Name 4 gets a value but is not among the used IDs 3, 5 and 9, so it never reaches the
    // material.
    block->AddFloat(4, 2.0f);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(7, 0, 0));
    block->AddMatrix(9, matrix);
    block->AddFloat(3, 0.5f);
    renderer->SetCustomProperties(std::move(block));
    // A subshader that uses no properties takes none, yet the renderer has them.
    EXPECT_TRUE(renderer->ApplyCustomProperties(*material, nullptr, 0));
    EXPECT_FALSE(material->HasProperty(3));
    EXPECT_TRUE(renderer->ApplyCustomProperties(*material, used, 3));
    // The colour at 5 arrives as a vector with the same four components.
    EXPECT_EQ(material->GetVector(5), Vector4f(1, 0.5f, 0.25f, 1));
    ASSERT_NE(material->GetMatrix(9), nullptr);
    EXPECT_EQ(material->GetMatrix(9)->GetPosition(), Vector3f(7, 0, 0));
    EXPECT_FLOAT_EQ(material->GetFloat(3), 0.5f);
    EXPECT_FALSE(material->HasProperty(4));
}

TEST_F(CullingTest, ObjectBoundsComeFromAShowingRenderer)
{
    RecordingRenderer* renderer = MakeRenderer("R", Vector3f(5, 0, 0));
    Vezud::GameObject& gameObject = *renderer->GetGameObjectPtr();
    const Vector3f half(0.5f, 0.5f, 0.5f);
    // The world box scales the half-extent 0.5 on each axis, so (2, 1, 1) gives (1, 0.5, 0.5)
    // about (5, 0, 0), while the local box keeps centre 0 and half-extent 0.5.
    for (const Vector3f& scale : {Vector3f(2, 2, 2), Vector3f(2, 1, 1)})
    {
        TransformOf(&gameObject).SetLocalScale(scale);
        AABB bounds;
        ASSERT_TRUE(GetObjectWorldBounds(gameObject, bounds));
        EXPECT_EQ(bounds.m_Center, Vector3f(5, 0, 0));
        EXPECT_EQ(bounds.m_Extent, Scale(half, scale));
        ASSERT_TRUE(GetObjectLocalBounds(gameObject, bounds));
        EXPECT_NEAR(Magnitude(bounds.m_Center), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(bounds.m_Extent - half), 0.0f, 1e-5f);
    }
    // Nothing to draw, or an inactive object: no bounds.
    renderer->SetSceneVisible(false);
    // Filled with ones first, so the test can see the failing call reset it.
    AABB bounds(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetObjectWorldBounds(gameObject, bounds));
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0));
    renderer->SetSceneVisible(true);
    // Deactivation fails the local query too, which resets the centre to the origin.
    gameObject.Deactivate();
    EXPECT_FALSE(GetObjectLocalBounds(gameObject, bounds));
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 0));

    // Without a showing renderer, a mesh filter's mesh gives its bounds.
    Vezud::GameObject* filtered = CreateGameObject("Filtered", "Transform", "MeshFilter", nullptr);
    TransformOf(filtered).SetPosition(Vector3f(0, 3, 0));
    TransformOf(filtered).SetLocalScale(Vector3f(2, 2, 2));
    // A mesh filter with no mesh yet gives no bounds.
    EXPECT_FALSE(GetObjectWorldBounds(*filtered, bounds));
    Mesh* mesh = ProduceObject<Mesh>();
    mesh->SetBounds(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
    filtered->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    // The mesh box has centre (1, 0, 0) and half-extent 1; under scale 2 at (0, 3, 0) it becomes
    // centre (2, 3, 0) with half-extent 2 in the world.
    ASSERT_TRUE(GetObjectWorldBounds(*filtered, bounds));
    EXPECT_EQ(bounds.m_Center, Vector3f(2, 3, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(2, 2, 2));
    ASSERT_TRUE(GetObjectLocalBounds(*filtered, bounds));
    // Local bounds are the mesh's own box, unscaled.
    EXPECT_EQ(bounds.m_Center, Vector3f(1, 0, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(1, 1, 1));
}

// Animations culled by their clips' or their own bounds animate while a camera's cull sees those bounds: at once
// when seen, until a frame starts that no camera saw them in.
TEST_F(CullingTest, BoundsCulledAnimationsAnimateWhileACameraSeesTheirBounds)
{
    // Installs a time manager and an animation manager; both are cleared again at the end.
    TimeManager* time = ProduceObject<TimeManager>();
    time->ResetToDefaults();
    AnimationManager* manager = ProduceObject<AnimationManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
    ManagerContext::Instance().SetManager(ManagerContext::kAnimationManager, manager);
    Camera* camera = MakeCamera("Camera");

    AnimationClip* clip = ProduceObject<AnimationClip>();
    clip->SetName("Walk");
    clip->SetWrapMode(kWrapModeLoop);
    // The clip's box is a unit box around the animated object. Its one curve holds Child at x 7
    // for the whole loop, so x 7 shows that the clip was sampled and 0 that it was not.
    clip->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    Vector3Curve record;
    record.path = "Child";
    record.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(7, 0, 0)));
    record.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(7, 0, 0)));
    clip->GetPositionCurves().push_back(record);
    clip->NotifyChanged();
    const auto makeAnimation = [&](const char* name, int cullingType, const Vector3f& position)
    {
        Vezud::GameObject* root = CreateGameObject(name, "Transform", "Animation", nullptr);
        Vezud::GameObject* child = CreateGameObject("Child", "Transform", nullptr);
        TransformOf(child).SetParent(&TransformOf(root));
        TransformOf(root).SetPosition(position);
        Animation* animation = root->QueryComponent<Animation>();
        animation->GetClips().push_back(clip);
        animation->SetCullingType(cullingType);
        // Every animation gets the same user box, but only those culled by user bounds are tested
        // against it: Ahead at z 10 is seen by its clip box even though its user box lies at z
        // -20.
        animation->SetUserAABB(AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1)));
        animation->OnAfterLoad(0);
        animation->Play("Walk", Animation::kStopSameLayer);
        return animation;
    };
    const auto childX = [](Animation* animation)
    { return TransformOf(animation->GetGameObjectPtr()).GetChild(0)->GetLocalPosition().x; };

    Animation* ahead = makeAnimation("Ahead", Animation::kCulling_BasedOnClipBounds, Vector3f(0, 0, 10));
    Animation* behind = makeAnimation("Behind", Animation::kCulling_BasedOnClipBounds, Vector3f(0, 0, -10));
    // Its own bounds lie 30 units back from it: behind the camera.
    Animation* user = makeAnimation("User", Animation::kCulling_BasedOnUserBounds, Vector3f(0, 0, 10));
    // UserSeen's user box lands at z 10, in front of the camera.
    Animation* userSeen = makeAnimation("UserSeen", Animation::kCulling_BasedOnUserBounds, Vector3f(0, 0, 40));
    Animation* masked = makeAnimation("Masked", Animation::kCulling_BasedOnClipBounds, Vector3f(0, 0, 10));
    // Masked is in front of the camera but on layer 3, which the mask clears.
    masked->GetGameObjectPtr()->SetLayer(3);
    camera->SetCullingMask(~(1u << 3));
    // Nothing animates before a cull has seen its bounds.
    for (Animation* animation : {ahead, behind, user, userSeen, masked})
        EXPECT_FALSE(animation->GetManagerNode().IsInList()) << animation->GetName();

    // The cull adds the animations it saw to the animation manager and samples them at once.
    Cull(camera);
    for (Animation* animation : {ahead, userSeen})
    {
        EXPECT_TRUE(animation->GetManagerNode().IsInList()) << animation->GetName();
        EXPECT_EQ(childX(animation), 7.0F) << animation->GetName();
    }
    for (Animation* animation : {behind, user, masked})
    {
        EXPECT_FALSE(animation->GetManagerNode().IsInList()) << animation->GetName();
        EXPECT_EQ(childX(animation), 0.0F) << animation->GetName();
    }

    // Seen in the frame before: still animated; seen by no camera since: hidden at the next frame's start.
    scene->UpdateVisibilityStates();
    EXPECT_TRUE(ahead->GetManagerNode().IsInList());
    // A second roll-over with no cull in between drops Ahead from the manager and marks it
    // invisible.
    scene->UpdateVisibilityStates();
    EXPECT_FALSE(ahead->GetManagerNode().IsInList());
    EXPECT_FALSE(ahead->IsVisible());

    // Destroyed, an animation leaves the scene's list; without a culling scene one always animates.
    DestroyGameObjectHierarchy(*userSeen->GetGameObjectPtr());
    Cull(camera);
    EXPECT_TRUE(ahead->GetManagerNode().IsInList());
    // With no scene registered, even Sceneless, behind the camera, joins the manager when it is
    // made.
    ManagerContext::Instance().SetManager(ManagerContext::kScene, nullptr);
    Animation* sceneless = makeAnimation("Sceneless", Animation::kCulling_BasedOnClipBounds, Vector3f(0, 0, -10));
    EXPECT_TRUE(sceneless->GetManagerNode().IsInList());
    // Restores the scene and clears the two managers this test installed.
    ManagerContext::Instance().SetManager(ManagerContext::kScene, scene);
    ManagerContext::Instance().SetManager(ManagerContext::kAnimationManager, nullptr);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
}
