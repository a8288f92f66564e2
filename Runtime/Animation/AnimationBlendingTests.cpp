/*
 * Tests the Animation component's blending. Each test builds a root with one child, adds clips
 * with constant or linear curves, enables their states with weights, layers and blend modes, then
 * samples and reads the transforms or materials back. The fixture registers a NotificationManager
 * before making any GameObject and clears it only after the hierarchy is destroyed. Curves must be
 * pushed onto a clip before Enable runs, because Enable notifies every clip of changes just before
 * it looks the state up by name. Sample always updates before it samples, so state changes made
 * between calls are seen by the next sample.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Uses two equal keys rather than one, since AOneKeyCurveNeverAnimates expects a one-key curve to
// leave the transform alone; the path "" binds the animated root.
Vector3Curve ConstantPosition(const char* path, const Vector3f& value)
{
    Vector3Curve record;
    record.path = path;
    record.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, value));
    record.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, value));
    return record;
}

// From the value at 0 to the value at 1 along a straight line.
Vector3Curve LinearPosition(const char* path, const Vector3f& from, const Vector3f& to)
{
    Vector3Curve record;
    record.path = path;
    KeyframeTpl<Vector3f> first(0.0F, from);
    KeyframeTpl<Vector3f> last(1.0F, to);
    // Both inner slopes equal the change over the unit interval, which makes the segment a
    // straight line; for 0 to 4 the slope is 4, and the looping test expects 2 at the wrapped time
    // 0.5.
    first.outSlope = last.inSlope = to - from;
    record.curve.AddKey(first);
    record.curve.AddKey(last);
    return record;
}

// An animated root with one child, "Child", and the clips its animation plays.
class AnimationBlendingTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The manager is set before any GameObject is made so the objects and the animation
        // created next can find it through ManagerContext.
        m_Notifications = ProduceObject<NotificationManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kNotificationManager, m_Notifications);
        m_Root = MakeGameObject("Root");
        m_Child = MakeGameObject("Child");
        TransformOf(m_Child).SetParent(&TransformOf(m_Root));
        // AddComponent returns the base type; the assert ends SetUp early so no test runs with a
        // null animation.
        m_Animation = static_cast<Animation*>(AddComponent(*m_Root, Animation::GetClassIDStatic()));
        ASSERT_NE(m_Animation, nullptr);
    }
    void TearDown() override
    {
        // The hierarchy is destroyed while the notification manager is still registered, and only
        // then is the registration cleared.
        DestroyGameObjectHierarchy(*m_Root);
        ManagerContext::Instance().SetManager(ManagerContext::kNotificationManager, nullptr);
        SceneTest::TearDown();
    }

    // Appends a fresh clip to the animation's list; Enable later finds the state by this same
    // name.
    AnimationClip* Clip(const char* name)
    {
        AnimationClip* clip = ProduceObject<AnimationClip>();
        clip->SetName(name);
        m_Animation->GetClips().push_back(clip);
        return clip;
    }
    // Enables the state of the clip with the weight and layer; the blend mode 1 makes it additive.
    AnimationState* Enable(const char* name, float weight, int layer = 0, int blendMode = 0)
    {
        // NotifyChanged resets each clip's cached time range and fires the changed hook, so curves
        // pushed after Clip() was called are taken into account.
        for (const PPtr<AnimationClip>& clip : m_Animation->GetClips())
            if (clip.Get() != nullptr)
                clip->NotifyChanged();
        AnimationState* state = m_Animation->GetState(name);
        EXPECT_NE(state, nullptr) << name;
        state->SetEnabled(true);
        state->SetWeight(weight);
        state->SetLayer(layer);
        state->SetBlendMode(blendMode);
        return state;
    }
    // The dirty marks of the states reach the animation in its update; this samples after them.
    void Sample()
    {
        // The update runs with 0.0, so the times the tests set through SetTime are the ones
        // sampled, as the 0.25 case in SampledTimesFollowTheCurvesAndTheWrapMode expects.
        m_Animation->UpdateAnimation(0.0);
        m_Animation->SampleAndApply();
    }
    Vector3f RootPosition() { return TransformOf(m_Root).GetLocalPosition(); }

    NotificationManager* m_Notifications = nullptr;
    Vezud::GameObject* m_Root = nullptr;
    Vezud::GameObject* m_Child = nullptr;
    Animation* m_Animation = nullptr;
};

// One row of the blend table; values, weights and layers are parallel vectors with one entry per
// state, and expected is the root's x after sampling.
struct BlendCase
{
    const char* name;
    std::vector<float> values;
    std::vector<float> weights;
    std::vector<int> layers;
    float expected;
};

TEST_F(AnimationBlendingTest, LayersAndWeightsShareEachMember)
{
    // Weights within a layer are expected to be normalized: 0 and 4 at equal weights give (0 + 4)
    // / 2 = 2 whether the weights are 1 or 0.5, and a lone 0.3 still drives fully to 2. An upper
    // layer at 0.25 gives 4 * 0.25 + 0 * 0.75 = 1.
    const BlendCase cases[] = {
        {"one state of weight 0.3 drives alone", {2}, {0.3F}, {0}, 2.0F},
        {"1 + 1 in a layer average", {0, 4}, {1, 1}, {0, 0}, 2.0F},
        {"0.5 + 0.5 in a layer average", {0, 4}, {0.5F, 0.5F}, {0, 0}, 2.0F},
        {"a full upper layer hides the lower", {4, 0}, {1, 1}, {1, 0}, 4.0F},
        {"an upper layer at 0.25 leaves 0.75", {4, 0}, {0.25F, 1}, {1, 0}, 1.0F},
    };
    for (const BlendCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // States and clips are dropped between cases so the names S0, S1, and so on bind to this
        // case's fresh clips only.
        m_Animation->ReleaseStates();
        m_Animation->GetClips().clear();
        for (size_t i = 0; i < c.values.size(); ++i)
            Clip(("S" + std::to_string(i)).c_str())
                ->GetPositionCurves()
                .push_back(ConstantPosition("", Vector3f(c.values[i], 0, 0)));
        for (size_t i = 0; i < c.values.size(); ++i)
            Enable(("S" + std::to_string(i)).c_str(), c.weights[i], c.layers[i]);
        Sample();
        EXPECT_FLOAT_EQ(RootPosition().x, c.expected);
    }
}

// Only the upper layer animates the root and only the lower animates the child, so each member is
// expected to follow its single layer at full weight: the root's x is 4 and the child's y is 3.
TEST_F(AnimationBlendingTest, MembersOnlyOneLayerAnimatesFollowItFully)
{
    AnimationClip* upper = Clip("Upper");
    upper->GetPositionCurves().push_back(ConstantPosition("", Vector3f(4, 0, 0)));
    AnimationClip* lower = Clip("Lower");
    lower->GetPositionCurves().push_back(ConstantPosition("", Vector3f(0, 0, 0)));
    lower->GetPositionCurves().push_back(ConstantPosition("Child", Vector3f(0, 3, 0)));
    Enable("Upper", 1, 1);
    Enable("Lower", 1, 0);
    Sample();
    EXPECT_FLOAT_EQ(RootPosition().x, 4.0F);
    EXPECT_FLOAT_EQ(TransformOf(m_Child).GetLocalPosition().y, 3.0F);
    EXPECT_EQ(m_Animation->GetAnimatedChannelMask(), 1);
    ASSERT_EQ(m_Animation->GetAnimatedRootTransforms().size(), 1U);
    EXPECT_EQ(m_Animation->GetAnimatedRootTransforms()[0], &TransformOf(m_Root));
}

TEST_F(AnimationBlendingTest, OppositeHemispheresBlendToTheirOrientation)
{
    const Quaternionf q = QuaternionNormalizeSafe(Quaternionf(0.0F, 0.38268343F, 0.0F, 0.9238795F));
    // Builds q and -q, which stand for the same orientation; an equal-weight blend of the two must
    // not cancel out to a degenerate rotation.
    for (float sign : {1.0F, -1.0F})
    {
        QuaternionCurve record;
        const Quaternionf value(sign * q.x, sign * q.y, sign * q.z, sign * q.w);
        record.curve.AddKey(KeyframeTpl<Quaternionf>(0.0F, value));
        record.curve.AddKey(KeyframeTpl<Quaternionf>(1.0F, value));
        Clip(sign > 0 ? "Plus" : "Minus")->GetRotationCurves().push_back(record);
    }
    Enable("Plus", 1);
    Enable("Minus", 1);
    Sample();
    const Quaternionf result = TransformOf(m_Root).GetLocalRotation();
    // The absolute dot product accepts the result with either sign, since both signs give the same
    // orientation.
    EXPECT_NEAR(std::fabs(Dot(result, q)), 1.0F, 1e-5F);
}

TEST_F(AnimationBlendingTest, AOneKeyCurveNeverAnimates)
{
    // The root starts at 7, so any write by the one-key curve, through the blend or through
    // SampleAnimation, would show up as a change in x.
    TransformOf(m_Root).SetLocalPosition(Vector3f(7, 0, 0));
    Vector3Curve single;
    single.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(1, 1, 1)));
    AnimationClip* clip = Clip("Single");
    clip->GetPositionCurves().push_back(single);
    Enable("Single", 1);
    Sample();
    EXPECT_EQ(RootPosition().x, 7.0F);
    SampleAnimation(*m_Root, *clip, 0.0F, kWrapModeDefault);
    EXPECT_EQ(RootPosition().x, 7.0F);
}

TEST_F(AnimationBlendingTest, ManyStatesTakeTheUncachedPathWithTheSameValues)
{
    // Both counts are expected to skip the active-state cache (RebuildActiveStateCache returns
    // false). Equal weights on the values 0 to count - 1 average to (count - 1) / 2, e.g. 16 for
    // 33 states; the tolerance absorbs float summation error.
    for (int count : {33, 500})
    {
        SCOPED_TRACE(count);
        m_Animation->ReleaseStates();
        m_Animation->GetClips().clear();
        for (int i = 0; i < count; ++i)
            Clip(("S" + std::to_string(i)).c_str())
                ->GetPositionCurves()
                .push_back(ConstantPosition("", Vector3f(float(i), 0, 0)));
        for (int i = 0; i < count; ++i)
            Enable(("S" + std::to_string(i)).c_str(), 1);
        Sample();
        EXPECT_FALSE(m_Animation->RebuildActiveStateCache());
        EXPECT_NEAR(RootPosition().x, float(count - 1) / 2.0F, 1e-2F);
    }
}

TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirOffsetFromTheFirstKey)
{
    Clip("Base")->GetPositionCurves().push_back(ConstantPosition("", Vector3f(1, 0, 0)));
    Clip("Add")->GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(2, 0, 0)));
    Enable("Base", 1);
    // Blend mode 1 is additive. Its offset at the clamped time 1 is 2 - 0 = 2, so weight 0.5 adds
    // 1 to the base 1, giving 2.
    AnimationState* additive = Enable("Add", 0.5F, 0, 1);
    additive->SetWrapMode(kWrapModeClampForever);
    additive->SetTime(1.0F);
    Sample();
    EXPECT_FLOAT_EQ(RootPosition().x, 2.0F);
    // The expected 3 = 1 + 2 shows that a weight above 1 is treated like a weight of 1 for this
    // additive state.
    additive->SetWeight(3.0F);
    Sample();
    EXPECT_FLOAT_EQ(RootPosition().x, 3.0F);
}

TEST_F(AnimationBlendingTest, MixingTransformsLimitTheTransformCurves)
{
    Vezud::GameObject* grandChild = MakeGameObject("Leaf");
    TransformOf(grandChild).SetParent(&TransformOf(m_Child));
    AnimationClip* clip = Clip("Mix");
    for (const char* path : {"", "Child", "Child/Leaf"})
        clip->GetPositionCurves().push_back(ConstantPosition(path, Vector3f(5, 0, 0)));
    for (bool recursive : {false, true})
    {
        SCOPED_TRACE(recursive);
        // States are released and all positions zeroed on each pass, so the mixing transform and
        // the writes from the previous pass cannot carry over.
        m_Animation->ReleaseStates();
        for (Vezud::GameObject* object : {m_Root, m_Child, grandChild})
            TransformOf(object).SetLocalPosition(Vector3f(0, 0, 0));
        AnimationState* state = Enable("Mix", 1);
        // Only the child is a mixing transform, so the root is expected to stay at 0, and the leaf
        // moves only when recursive is true.
        state->AddMixingTransform(&TransformOf(m_Child), recursive);
        Sample();
        EXPECT_EQ(RootPosition().x, 0.0F);
        EXPECT_EQ(TransformOf(m_Child).GetLocalPosition().x, 5.0F);
        EXPECT_EQ(TransformOf(grandChild).GetLocalPosition().x, recursive ? 5.0F : 0.0F);
    }
}

TEST_F(AnimationBlendingTest, FloatCurvesBindGenericMembersAndMaterialProperties)
{
    FloatCurve x;
    x.classID = 4;
    x.attribute = "m_LocalPosition.x";
    x.curve.AddKey(Keyframe(0.0F, 6.0F));
    x.curve.AddKey(Keyframe(1.0F, 6.0F));
    // The alpha curve copies the two keys of 6 and changes only the class and attribute;
    // "[1]._Color.a" names material slot 1.
    FloatCurve alpha = x;
    alpha.classID = 21;
    alpha.attribute = "[1]._Color.a";
    AnimationClip* clip = Clip("Floats");
    clip->GetFloatCurves().push_back(x);
    clip->GetFloatCurves().push_back(alpha);
    Renderer* renderer = static_cast<Renderer*>(AddComponent(*m_Root, MeshRenderer::GetClassIDStatic()));
    ASSERT_NE(renderer, nullptr);
    // Two material slots are needed so index 1 is in range. The test expects two bound curves: a
    // generic float and a material color whose .a suffix gives component 3, bound to this
    // renderer.
    renderer->SetMaterialCount(2);
    Enable("Floats", 1);
    Sample();
    EXPECT_EQ(RootPosition().x, 6.0F);
    EXPECT_EQ(m_Animation->GetAnimatedChannelMask(), 1);
    ASSERT_EQ(m_Animation->GetBoundCurves().size(), 2U);
    EXPECT_EQ(m_Animation->GetBoundCurves()[0].Kind(), kBoundFloat);
    const BoundCurve& material = m_Animation->GetBoundCurves()[1];
    EXPECT_EQ(material.Kind(), kBoundMaterialColor);
    EXPECT_EQ(material.MaterialComponent(), 3);
    EXPECT_EQ(material.targetObject, renderer);
}

// Builds a material curve with the same class ID as the alpha curve above, holding value at both
// keys 0 and 1.
FloatCurve ConstantMaterialCurve(const char* attribute, float value)
{
    FloatCurve record;
    record.classID = 21;
    record.attribute = attribute;
    record.curve.AddKey(Keyframe(0.0F, value));
    record.curve.AddKey(Keyframe(1.0F, value));
    return record;
}

// Each material kind lands in the renderer's own instance of the indexed material, never in the shared one, through
// the blend and through SampleAnimation; an index past the material count writes nothing.
TEST_F(AnimationBlendingTest, MaterialCurvesWriteTheRenderersInstance)
{
    const int color = ShaderLab::PropertyNameToID("_Color");
    const int glow = ShaderLab::PropertyNameToID("_Glow");
    const int mainTex = ShaderLab::PropertyNameToID("_MainTex");
    Vezud::Material* shared = Vezud::Material::CreateObject(0);
    shared->SetName("Shared");
    shared->SetColor(color, ColorRGBAf(1, 1, 1, 1));
    Renderer* renderer = static_cast<Renderer*>(AddComponent(*m_Root, MeshRenderer::GetClassIDStatic()));
    renderer->SetMaterialCount(2);
    renderer->SetMaterialAt(PPtr<Object>(shared), 1);
    AnimationClip* clip = Clip("Materials");
    // Covers a color component, a plain float and three texture-environment fields on slot 1, plus
    // slot 5, which lies past the two slots and must write nothing.
    for (const FloatCurve& record :
         {ConstantMaterialCurve("[1]._Color.a", 0.25F), ConstantMaterialCurve("[1]._Glow", 3),
          ConstantMaterialCurve("[1]._MainTex.rotation", 45), ConstantMaterialCurve("[1]._MainTex.scale.y", 2),
          ConstantMaterialCurve("[1]._MainTex.offset.x", 0.5F), ConstantMaterialCurve("[5]._Glow", 9)})
        clip->GetFloatCurves().push_back(record);
    const auto instanceOfSlot = [&]() { return dynamic_cast<Vezud::Material*>(renderer->GetMaterial(1).Get()); };
    // The untouched channels (red stays 1, scale x stays 1) show that only the named component is
    // written. The unchanged material count shows that the [5] curve did not grow the list.
    const auto expectWritten = [&](Vezud::Material* instance)
    {
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(instance, shared);
        EXPECT_EQ(instance->GetOwner(), renderer->GetInstanceID());
        EXPECT_EQ(instance->GetName(), "Shared (Instance)");
        EXPECT_FLOAT_EQ(instance->GetColor(color).a, 0.25F);
        EXPECT_FLOAT_EQ(instance->GetColor(color).r, 1.0F);
        EXPECT_FLOAT_EQ(instance->GetFloat(glow), 3.0F);
        const ShaderLab::TexEnv* env = instance->GetProperties().GetTexEnv(mainTex);
        ASSERT_NE(env, nullptr);
        EXPECT_FLOAT_EQ(env->GetRotation(), 45.0F);
        EXPECT_FLOAT_EQ(env->GetScaleX(), 1.0F);
        EXPECT_FLOAT_EQ(env->GetScaleY(), 2.0F);
        EXPECT_FLOAT_EQ(env->GetOffsetX(), 0.5F);
        EXPECT_EQ(renderer->GetMaterialCount(), 2);
    };

    // The only state has weight 0.3, yet the full curve values are expected because it is the only
    // contributor.
    Enable("Materials", 0.3F);
    Sample();
    Vezud::Material* instance = instanceOfSlot();
    expectWritten(instance);
    EXPECT_FLOAT_EQ(shared->GetColor(color).a, 1.0F);
    // The next sample writes the same instance again.
    instance->SetFloat(glow, 0);
    Sample();
    EXPECT_EQ(instanceOfSlot(), instance);
    EXPECT_FLOAT_EQ(instance->GetFloat(glow), 3.0F);

    // Putting the shared material back into slot 1 makes SampleAnimation create a new instance,
    // which the test expects to differ from the first.
    renderer->SetMaterialAt(PPtr<Object>(shared), 1);
    SampleAnimation(*m_Root, *clip, 0.5F, kWrapModeLoop);
    expectWritten(instanceOfSlot());
    EXPECT_NE(instanceOfSlot(), instance);
}

TEST_F(AnimationBlendingTest, ADestroyedBoundComponentRebuildsOnce)
{
    AnimationClip* clip = Clip("Both");
    clip->GetPositionCurves().push_back(ConstantPosition("", Vector3f(2, 0, 0)));
    clip->GetPositionCurves().push_back(ConstantPosition("Child", Vector3f(3, 0, 0)));
    Enable("Both", 1);
    Sample();
    // The first sample binds the curves once. After the child is destroyed, two more samples are
    // expected to rebuild only once between them, leaving the root curve as the single bound
    // curve.
    EXPECT_EQ(m_Animation->GetRebuildCount(), 1);
    DestroyGameObjectHierarchy(*m_Child);
    m_Child = nullptr;
    // The root is zeroed so its x of 2 proves the surviving root curve is still applied after the
    // rebuild.
    TransformOf(m_Root).SetLocalPosition(Vector3f(0, 0, 0));
    Sample();
    Sample();
    EXPECT_EQ(m_Animation->GetRebuildCount(), 2);
    EXPECT_EQ(RootPosition().x, 2.0F);
    EXPECT_EQ(m_Animation->GetBoundCurves().size(), 1U);
}

TEST_F(AnimationBlendingTest, SampledTimesFollowTheCurvesAndTheWrapMode)
{
    AnimationClip* clip = Clip("Line");
    clip->GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(4, 0, 0)));
    AnimationState* state = Enable("Line", 1);
    state->SetTime(0.25F);
    Sample();
    // The blend at time 0.25 must match the curve's own clamped evaluation at that time.
    EXPECT_FLOAT_EQ(RootPosition().x, clip->GetPositionCurves()[0].curve.EvaluateClamp(0.25F).x);
    // Loop past the end samples the wrapped time.
    SampleAnimation(*m_Root, *clip, 1.5F, kWrapModeLoop);
    EXPECT_FLOAT_EQ(RootPosition().x, 2.0F);
}
} // namespace
