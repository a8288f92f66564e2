/*
 * Tests lights, their manager and the render settings that own it. The LightTest fixture installs
 * a fresh RenderSettings as the level's manager, so each light made with MakeLight registers with
 * that settings' light manager. LightsOf runs FindActiveLights and FindRendererLights as the
 * render loop would, then reads the names back from the returned LightList. Other tests cover
 * light defaults and clamps, vertex-light data, cookie checks, the attenuation curve, lights
 * leaving the list, and the fog and defaults of RenderSettings.
 */
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "External/shaderlab/Library/GlobalFogMode.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/LogCapture.h"

namespace
{
// Lights registered with the light manager of a level's render settings, renderers at the origin.
class LightTest : public CullingSceneTest
{
protected:
    // The level's render settings for the current test, or null once a test has destroyed them.
    RenderSettings* settings = nullptr;

    void SetUp() override
    {
        CullingSceneTest::SetUp();
        settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        // Installed before any light is made, so every new light finds this manager and joins its
        // list.
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, nullptr);
        CullingSceneTest::TearDown();
    }

    static Light* MakeLight(const char* name, int type, const Vector3f& position, float range = 10.0f)
    {
        // A new game object with a transform and a light. The position places the light, and the
        // range defaults to 10.
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", "Light", nullptr);
        TransformOf(gameObject).SetPosition(position);
        Light* light = gameObject->QueryComponent<Light>();
        light->SetType(type);
        light->SetRange(range);
        return light;
    }
    // The names of the lights the manager gives the renderer, most important first.
    std::vector<std::string> LightsOf(RecordingRenderer* renderer, bool lightmapped = false)
    {
        LightManager& manager = settings->GetLightManager();
        manager.FindActiveLights();
        // The entry copies the renderer's transform info, so that info is updated first.
        renderer->UpdateTransformInfo();
        VisibleRendererEntry entry;
        entry.transform = renderer->GetTransformInfo();
        entry.renderer = renderer;
        MemoryBlock lists(64);
        MemoryBlock scratch(64);
        scratch.Allocate(24); // the ranking leaves what the caller had
        const size_t offset = manager.FindRendererLights(entry, lightmapped, lists, scratch);
        EXPECT_EQ(scratch.GetSize(), 24u);
        const LightList* list = static_cast<const LightList*>(lists.At(offset));
        std::vector<std::string> names;
        for (size_t i = 0; i < list->count; ++i)
            names.push_back(list->lights[i]->GetName());
        // Leaves the manager with no active lights between calls.
        manager.ClearActiveLights();
        return names;
    }
};

using Strings = std::vector<std::string>;
} // namespace

TEST_F(LightTest, DefaultsClampsAndRecords)
{
    Light* light = MakeLight("Point", kLightPoint, Vector3f(1, 2, 3));
    light->ResetToDefaults();
    EXPECT_EQ(light->GetType(), kLightPoint);
    EXPECT_EQ(light->GetRange(), 10.0f);
    EXPECT_EQ(light->GetSpotAngle(), 30.0f);
    EXPECT_EQ(light->GetIntensity(), 1.0f);
    EXPECT_EQ(light->GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(light->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(light->GetLightmapping(), kLightmappingAuto);
    EXPECT_FALSE(light->GetDrawHalo());
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(light->GetFlareHandle(), -1);

    // A point light's vertex data holds its world position with w 1, and a spot angle of −1 marks
    // that it has no cone.
    const VertexLightData& point = light->GetVertexLightData();
    EXPECT_EQ(point.light.position, Vector4f(1, 2, 3, 1));
    EXPECT_FLOAT_EQ(point.light.quadAtten, 0.25f);
    EXPECT_EQ(point.light.spotAngle, -1.0f);

    // A directional light carries its forward direction with w 0, no attenuation and no cone.
    Light* sun = MakeLight("Sun", kLightDirectional, Vector3f(0, 5, 0));
    // A quarter turn about x takes local +z to −y, so the stored direction has y near −1 and z
    // near 0.
    TransformOf(sun->GetGameObjectPtr()).SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265f / 2));
    const VertexLightData& directional = sun->GetVertexLightData();
    EXPECT_NEAR(directional.light.position.y, -1.0f, 1e-5f);
    EXPECT_NEAR(directional.light.position.z, 0.0f, 1e-5f);
    EXPECT_EQ(directional.light.position.w, 0.0f);
    EXPECT_EQ(directional.light.quadAtten, 0.0f);
    EXPECT_EQ(directional.light.spotAngle, -1.0f);

    // CheckConsistency clamps these whatever the light's type. Angle 0 rises to 1 and 200 falls to
    // 179, a range of −1 becomes 0, and 45 with range 2 stay as set.
    const struct
    {
        float angle, range, expectedAngle, expectedRange;
    } clamps[] = {{0.0f, -1.0f, 1.0f, 0.0f}, {200.0f, 5.0f, 179.0f, 5.0f}, {45.0f, 2.0f, 45.0f, 2.0f}};
    for (const auto& c : clamps)
    {
        light->SetSpotAngle(c.angle);
        light->SetRange(c.range);
        light->CheckConsistency();
        EXPECT_EQ(light->GetSpotAngle(), c.expectedAngle);
        EXPECT_EQ(light->GetRange(), c.expectedRange);
    }

    // An area light is baked only, whatever its lightmapping setting.
    light->SetType(kLightArea);
    light->SetLightmapping(kLightmappingRealtimeOnly);
    EXPECT_EQ(light->GetLightmappingForRender(), kLightmappingBakedOnly);
}

// A type from data outside the known four logs and never lights anything.
TEST_F(LightTest, AnUnsupportedTypeIsNeverValidToRender)
{
    LogCapture log;
    Light* light = MakeLight("Odd", 7, Vector3f(0, 0, 0));
    // Building the vertex data is the step that meets the unknown type and logs.
    light->GetVertexLightData();
    EXPECT_TRUE(log.Contains("Unsupported light type"));
    EXPECT_FALSE(light->IsValidToRender());
    RecordingRenderer* renderer = MakeRenderer("Box", Vector3f(0, 0, 1));
    // Even a renderer one unit away gets no lights.
    EXPECT_EQ(LightsOf(renderer), Strings{});
}

TEST_F(LightTest, CookiesFitTheLightType)
{
    LogCapture log;
    Texture2D* flat = ProduceObject<Texture2D>();
    flat->InitTexture(64, 32, kTexFormatRGBA32, 0);
    Texture2D* square = ProduceObject<Texture2D>();
    square->InitTexture(32, 32, kTexFormatRGBA32, 0);
    Cubemap* cube = ProduceObject<Cubemap>();
    Light* light = MakeLight("Light", kLightPoint, Vector3f(0, 0, 0));
    // A point light keeps only a cubemap and a spot light only a square 2D texture. The 64×32
    // texture is dropped from the spot light with the logged message, while a directional light
    // keeps it.
    const struct
    {
        int type;
        Texture* cookie;
        bool kept;
    } cases[] = {{kLightPoint, square, false}, {kLightPoint, cube, true}, {kLightSpot, cube, false},
                 {kLightSpot, square, true},   {kLightSpot, flat, false}, {kLightDirectional, flat, true}};
    for (const auto& c : cases)
    {
        light->SetType(c.type);
        light->SetCookie(PPtr<Texture>(c.cookie));
        light->CheckConsistency();
        EXPECT_EQ(light->GetCookie().IsNull(), !c.kept) << c.type;
    }
    EXPECT_TRUE(log.Contains("Spotlight cookies must be square (width and height must be equal)"));
}

// The falloff curve: 1 / (1 + 25 x), faded out linearly from 0.64 to 1, nothing beyond.
TEST(LightAttenuationCurve, FadesOutBetweenTheKneeAndOne)
{
    // Below the knee there is no fade, so 0.2 gives 1 / (1 + 5). 0.82 is halfway from 0.64 to 1,
    // so 1 / (1 + 20.5) is halved. At 1 and beyond the result is 0.
    EXPECT_FLOAT_EQ(LightAttenuation(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(LightAttenuation(0.2f), 1.0f / 6.0f);
    EXPECT_NEAR(LightAttenuation(0.82f), (1.0f / 21.5f) * 0.5f, 1e-6f);
    EXPECT_NEAR(LightAttenuation(1.0f), 0.0f, 1e-7f);
    EXPECT_EQ(LightAttenuation(1.5f), 0.0f);
}

// Ten point lights around a renderer give the eight most important; a forced-important dim light comes first
// and a forced-not-important one never makes it; a light whose mask misses the layer is left out.
TEST_F(LightTest, RendererGetsTheEightMostImportantLights)
{
    // The nine lights P0 to P8 sit 1 to 5 units along z, and the expected order puts closer ones
    // first. Dim takes the first of the eight slots through its +1000, and P0 to P6 fill the other
    // seven. P7, P8 and Unimportant are cut, and OtherLayer's mask holds only bit 4.
    RecordingRenderer* renderer = MakeRenderer("Box", Vector3f(0, 0, 0), 3);
    for (int i = 0; i < 9; ++i)
        MakeLight(("P" + std::to_string(i)).c_str(), kLightPoint, Vector3f(0, 0, 1.0f + 0.5f * float(i)));
    Light* dim = MakeLight("Dim", kLightPoint, Vector3f(0, 0, 8));
    dim->SetIntensity(0.05f);
    dim->SetRenderMode(kLightRenderImportant);
    MakeLight("Unimportant", kLightPoint, Vector3f(0, 0, 0.6f))->SetRenderMode(kLightRenderNotImportant);
    MakeLight("OtherLayer", kLightPoint, Vector3f(0, 0, 0.6f))->SetCullingMask(1u << 4);
    EXPECT_EQ(LightsOf(renderer), (Strings{"Dim", "P0", "P1", "P2", "P3", "P4", "P5", "P6"}));
}

// A spot light counts only when its cone reaches the renderer's bounds; one out of range, a baked light and a
// mask of 0 never; an automatic light that is baked is left out for lightmapped renderers only.
TEST_F(LightTest, SpotConesBakedLightsAndMasks)
{
    RecordingRenderer* renderer = MakeRenderer("Box", Vector3f(0, 0, 0));
    // Towards sits behind the box and faces it along the default forward. Away is turned half
    // round about y and points away from it.
    Light* towards = MakeLight("Towards", kLightSpot, Vector3f(0, 0, -3));
    Light* away = MakeLight("Away", kLightSpot, Vector3f(0, 0, -3));
    TransformOf(away->GetGameObjectPtr()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f));
    // Beside the box, aimed past it: the boxes overlap but the cone misses.
    Light* past = MakeLight("Past", kLightSpot, Vector3f(2, 0, -3));
    past->SetSpotAngle(10.0f);
    // Far's box of half-size 5 around y = 30 never meets the box at the origin.
    MakeLight("Far", kLightPoint, Vector3f(0, 30, 0), 5.0f);
    // Masked and Baked are dropped by FindActiveLights itself, before any per-renderer test.
    MakeLight("Masked", kLightDirectional, Vector3f(0, 0, 0))->SetCullingMask(0);
    Light* baked = MakeLight("Baked", kLightDirectional, Vector3f(0, 0, 0));
    baked->SetLightmapping(kLightmappingBakedOnly);
    baked->SetActuallyLightmapped(true);
    Light* automatic = MakeLight("Automatic", kLightDirectional, Vector3f(0, 0, 0));
    // Automatic is lit at intensity 0.1 so it sorts after Towards. Being automatic, it is skipped
    // once the renderer is lightmapped.
    automatic->SetActuallyLightmapped(true);
    automatic->SetIntensity(0.1f);
    EXPECT_EQ(LightsOf(renderer), (Strings{"Towards", "Automatic"}));
    EXPECT_EQ(LightsOf(renderer, true), (Strings{"Towards"}));
    (void)towards;
}

TEST_F(LightTest, LightsLeaveTheListWhenDisabledAndWhenTheSettingsGo)
{
    Light* a = MakeLight("A", kLightPoint, Vector3f(0, 0, 0));
    Light* b = MakeLight("B", kLightPoint, Vector3f(0, 0, 0));
    EXPECT_EQ(settings->GetLightManager().GetLights().Size(), 2u);
    // Disabling unlinks the light from the manager's list.
    a->SetEnabled(false);
    EXPECT_EQ(settings->GetLightManager().GetLights().Size(), 1u);
    // Re-enabling appends the light, so A is now last.
    a->SetEnabled(true);
    EXPECT_EQ(settings->GetLightManager().GetLights().Last()->GetData(), a);
    ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, nullptr);
    // Destroying the settings takes their manager with them, which unlinks B. Disabling B
    // afterwards must then work with no manager at all.
    DestroyObjectImmediate(settings);
    settings = nullptr;
    EXPECT_FALSE(b->GetListNode().IsInList());
    b->SetEnabled(false);
}

TEST_F(LightTest, RenderSettingsDefaultsClampsFogAndRename)
{
    // Out-of-range values are clamped: density 2 becomes 1 and halo strength −1 becomes 0.
    settings->SetFogDensity(2.0f);
    settings->SetHaloStrength(-1.0f);
    settings->CheckConsistency();
    EXPECT_EQ(settings->GetFogDensity(), 1.0f);
    EXPECT_EQ(settings->GetHaloStrength(), 0.0f);
    settings->ResetToDefaults();
    EXPECT_FALSE(settings->GetFog());
    EXPECT_EQ(settings->GetFogMode(), 3);
    EXPECT_FLOAT_EQ(settings->GetFogDensity(), 0.01f);
    EXPECT_EQ(settings->GetLinearFogEnd(), 300.0f);
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(settings->GetHaloStrength(), 0.5f);
    EXPECT_EQ(settings->GetFlareStrength(), 1.0f);

    // Fog off: mode 0 for the passes and no fog factor, whatever the mode says.
    settings->SetFogMode(1);
    settings->ApplyFog();
    EXPECT_EQ(ShaderLab::GetGlobalFogMode(), 0);
    EXPECT_EQ(settings->CalcFogFactor(50.0f), 0.0f);
    settings->SetFog(true);
    settings->SetFogDensity(0.1f);
    // With fog on, mode 1 gives 1 − e^(−density × distance). Here 0.1 × 10 is 1, so the factor is
    // 1 − e^−1.
    settings->ApplyFog();
    EXPECT_EQ(ShaderLab::GetGlobalFogMode(), 1);
    EXPECT_FLOAT_EQ(settings->CalcFogFactor(10.0f), 1.0f - std::exp(-1.0f));

    // The old field name m_Ambient is registered as a rename of m_AmbientLight, so data saved
    // under it maps to the new field.
    const std::list<std::string> oldNames = GetFieldRenames("RenderSettings", "m_AmbientLight");
    EXPECT_EQ(std::vector<std::string>(oldNames.begin(), oldNames.end()), Strings{"m_Ambient"});
}
