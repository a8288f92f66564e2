// Flare slots and per-camera brightness, their fading and hiding, the quads a flare becomes, and the slots that
// lens-flare components and lights hold.

#include "Runtime/Camera/FlareManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Testing/CullingSceneTest.h"

namespace
{
// A physics manager that answers every ray with `hit` and keeps the rays asked.
class FakePhysics : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(FakePhysics, GlobalGameManager, 208, false)
public:
    FakePhysics(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }
    struct Cast
    {
        Ray ray;
        float distance;
        int mask;
    };
    bool RaycastAny(const Ray& ray, float maxDistance, int layerMask) override
    {
        casts.push_back({ray, maxDistance, layerMask});
        return hit;
    }
    bool hit = true;
    std::vector<Cast> casts;
};
IMPLEMENT_OBJECT_CLASS(FakePhysics)

// Cameras on a 320 x 320 window looking along +z, frames of 0.125 s and a level's render settings.
class FlareTest : public CullingSceneTest
{
protected:
    static constexpr float kStep = 0.125f;
    FlareManager& flares = FlareManager::Get();
    TimeManager* time = nullptr;
    RenderSettings* settings = nullptr;

    void RegisterTestClasses() override
    {
        CullingSceneTest::RegisterTestClasses();
        // Flare assets and components are not in the player's class list.
        RegisterClassLifecycleCallbacks(Flare::GetClassIDStatic(), &Flare::RegisterClass, nullptr, nullptr);
        RegisterClassLifecycleCallbacks(LensFlare::GetClassIDStatic(), &LensFlare::RegisterClass, nullptr, nullptr);
        RegisterClassLifecycleCallbacks(FakePhysics::GetClassIDStatic(), &FakePhysics::RegisterClass, nullptr, nullptr);
    }
    void SetUp() override
    {
        CullingSceneTest::SetUp();
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 320.0f));
        time = ProduceObject<TimeManager>();
        time->ResetToDefaults();
        time->ResetClock();
        time->ApplyDynamicTime(kStep);
        ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, time);
        settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        for (int index :
             {ManagerContext::kPhysicsManager, ManagerContext::kRenderSettings, ManagerContext::kTimeManager})
            ManagerContext::Instance().SetManager(index, nullptr);
        CullingSceneTest::TearDown();
    }
    // A camera with a flare layer; orthographic ones span x and y from -2 to 2.
    static Camera* FlareCamera(const char* name, bool orthographic = false)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", "Camera", "FlareLayer", nullptr);
        Camera* camera = gameObject->QueryComponent<Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(2.0f);
        return camera;
    }
    // A slot with a point flare on layer 0 that colliders on layers 1 and 2 do not hide.
    int PointFlare(const Vector3f& position)
    {
        const int slot = flares.AddFlare();
        flares.UpdateFlare(slot, nullptr, position, false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u, 6u);
        return slot;
    }
    float Brightness(Camera* camera, int slot)
    {
        const std::vector<float>* list = flares.GetBrightness(camera->GetInstanceID());
        return list != nullptr && size_t(slot) < list->size() ? (*list)[size_t(slot)] : -1.0f;
    }
    float Update(Camera* camera, int slot)
    {
        renderManager->SetCurrentCamera(camera);
        flares.Update();
        return Brightness(camera, slot);
    }
};

Flare* MakeFlare(const Flare::Elements& elements)
{
    Flare* flare = ProduceObject<Flare>();
    flare->ResetToDefaults();
    flare->SetElements(elements);
    return flare;
}

FlareElement Element(float position, float size, bool rotate, bool zoom = false)
{
    FlareElement element;
    element.m_Position = position;
    element.m_Size = size;
    element.m_Rotate = rotate;
    element.m_Zoom = zoom;
    return element;
}
} // namespace

// Freed slots are reused and start again at 0 for every camera; each camera keeps its own list while its flare
// layer is enabled.
TEST_F(FlareTest, SlotsAreReusedAndEachCameraKeepsItsOwnBrightness)
{
    Camera* front = FlareCamera("Front");
    Camera* side = FlareCamera("Side");
    TransformOf(side->GetGameObjectPtr()).SetPosition(Vector3f(100, 0, 0));
    const int first = PointFlare(Vector3f(0, 0, 5));
    const int second = PointFlare(Vector3f(100, 0, 5));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Update(front, first), 3 * kStep);
    EXPECT_EQ(Brightness(side, first), 0.0f) << "the other camera's list is untouched";
    EXPECT_EQ(Update(side, second), 3 * kStep);
    EXPECT_EQ(Brightness(side, first), 0.0f) << "off the side camera's screen";
    EXPECT_EQ(Brightness(front, second), 0.0f);

    flares.DeleteFlare(first);
    EXPECT_FALSE(flares.GetSlots()[0].used);
    EXPECT_EQ(Update(front, first), 3 * kStep) << "a free slot is not updated";
    EXPECT_EQ(flares.AddFlare(), first);
    EXPECT_EQ(flares.GetSlots().size(), 2u);
    EXPECT_EQ(Brightness(front, first), 0.0f) << "reuse starts every camera at 0";
    EXPECT_EQ(Brightness(side, second), 3 * kStep);

    FlareLayer* layer = side->GetGameObjectPtr()->QueryComponent<FlareLayer>();
    ASSERT_NE(layer, nullptr);
    layer->SetEnabled(false);
    EXPECT_EQ(flares.GetBrightness(side->GetInstanceID()), nullptr);
    layer->SetEnabled(true);
    EXPECT_EQ(*flares.GetBrightness(side->GetInstanceID()), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(flares.AddFlare(), 2);
    EXPECT_EQ(flares.GetBrightness(front->GetInstanceID())->size(), 3u);
}

// In at 3 and out at 1.5 times the frame time, clamped to [0, 1]; on screen means strictly inside the viewport and
// nearer than the far plane.
TEST_F(FlareTest, FlaresFadeInAtThreeAndOutAtOneAndAHalfTimesTheFrameTime)
{
    ASSERT_EQ(time->GetDeltaTime(), kStep);
    Camera* camera = FlareCamera("Eye", true);
    const int slot = PointFlare(Vector3f(0, 0, 5));
    EXPECT_EQ(Update(camera, slot), 0.375f);
    EXPECT_EQ(Update(camera, slot), 0.75f);
    EXPECT_EQ(Update(camera, slot), 1.0f);
    EXPECT_EQ(Update(camera, slot), 1.0f);

    struct Case
    {
        Vector3f position;
        float viewportX;
    };
    const Case offScreen[] = {{Vector3f(2, 0, 5), 1.0f}, {Vector3f(-2, 0, 5), 0.0f}};
    float expected = 1.0f;
    for (const Case& c : offScreen)
    {
        ASSERT_EQ(camera->WorldToViewportPoint(c.position).x, c.viewportX);
        flares.UpdateFlare(slot, nullptr, c.position, false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u, 6u);
        expected -= 0.1875f;
        EXPECT_EQ(Update(camera, slot), expected) << "viewport x " << c.viewportX;
    }
    flares.UpdateFlare(slot, nullptr, Vector3f(1.99f, 1.99f, 5), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u, 6u);
    EXPECT_EQ(Update(camera, slot), expected + 0.375f) << "just inside";
    flares.UpdateFlare(slot, nullptr, Vector3f(0, 0, camera->GetFar() + 1), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u,
                       6u);
    EXPECT_EQ(Update(camera, slot), expected + 0.375f - 0.1875f) << "beyond the far plane";
    for (int i = 0; i < 8; ++i)
        Update(camera, slot);
    EXPECT_EQ(Brightness(camera, slot), 0.0f);
}

// Colliders hide a flare along the ray from the camera; the ray ignores the flare's ignore layers. A flare whose own
// layer is among them keeps its brightness and casts nothing.
TEST_F(FlareTest, CollidersHideFlaresUnlessTheirOwnLayerIsIgnored)
{
    FakePhysics* physics = ProduceObject<FakePhysics>();
    ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, physics);
    Camera* camera = FlareCamera("Eye");
    TransformOf(camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -1));
    const int point = PointFlare(Vector3f(0, 1.4f, 3.8f));
    EXPECT_EQ(Update(camera, point), 0.0f);
    ASSERT_EQ(physics->casts.size(), 1u);
    const FakePhysics::Cast cast = physics->casts[0];
    EXPECT_EQ(cast.ray.origin, Vector3f(0, 0, -1));
    EXPECT_NEAR(cast.ray.direction.y, 0.28f, 1e-6f);
    EXPECT_NEAR(cast.ray.direction.z, 0.96f, 1e-6f);
    EXPECT_NEAR(cast.distance, 5.0f, 1e-5f);
    EXPECT_EQ(cast.mask, int(~6u));
    physics->hit = false;
    EXPECT_EQ(Update(camera, point), 0.375f);

    // A directional flare tests the camera position plus its direction and casts against it, 10,000 long.
    flares.UpdateFlare(point, nullptr, Vector3f(0, 0, -1), true, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u << 4, 0u);
    physics->casts.clear();
    EXPECT_EQ(Update(camera, point), 0.75f);
    ASSERT_EQ(physics->casts.size(), 1u);
    EXPECT_EQ(physics->casts[0].ray.direction, Vector3f(0, 0, 1));
    EXPECT_EQ(physics->casts[0].distance, 10000.0f);
    EXPECT_EQ(physics->casts[0].mask, -1);

    // Its own layer 4 among the ignored ones: neither hidden nor shown.
    physics->hit = true;
    physics->casts.clear();
    flares.UpdateFlare(point, nullptr, Vector3f(0, 0, 3), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u << 4, 1u << 4);
    EXPECT_EQ(Update(camera, point), 0.75f);
    flares.UpdateFlare(point, nullptr, Vector3f(0, 0, -3), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u << 4,
                       (1u << 4) | 6u);
    EXPECT_EQ(Update(camera, point), 0.75f);
    EXPECT_TRUE(physics->casts.empty());
    flares.UpdateFlare(point, nullptr, Vector3f(0, 0, 3), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u << 4, 6u);
    EXPECT_EQ(Update(camera, point), 0.5625f) << "hidden again once its layer counts";
}

// Images cut from the texture layouts, inset by half a texel except the lower edges of layout 1's large images.
TEST(FlareLayout, ImageRectanglesFollowTheLayout)
{
    const float hx = 1.0f / 128, hy = 1.0f / 64;
    struct Case
    {
        int layout;
        UInt32 image;
        FlareImageRect rect;
    };
    const Case cases[] = {
        {0, 0, {hx, 1 - hx, hy, 0.5f - hy}},
        {0, 4, {0.5f + hx, 1 - hx, 0.75f + hy, 1 - hy}},
        {1, 0, {0, 1 - hx, 0, 0.5f - hy}},
        {1, 2, {0, 0.5f - hx, 0.75f, 1 - hy}},
        {1, 10, {0.75f + hx, 1 - hx, 0.875f + hy, 1 - hy}},
        {2, 0, {hx, 1 - hx, hy, 1 - hy}},
        {3, 3, {0.5f + hx, 1 - hx, 0.5f + hy, 1 - hy}},
        {5, 6, {0.5f + hx, 0.75f - hx, 0.25f + hy, 0.5f - hy}},
    };
    for (const Case& c : cases)
    {
        const FlareImageRect r = Flare::GetImageRect(c.layout, c.image, hx, hy);
        EXPECT_FLOAT_EQ(r.uLo, c.rect.uLo) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(r.uHi, c.rect.uHi) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(r.vLo, c.rect.vLo) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(r.vHi, c.rect.vHi) << c.layout << " " << c.image;
    }
}

// Quads at the flare's depth: along the line through the view axis, sized by depth (and brightness when zoomed),
// rotated ones with their diagonal toward the light, or (1, 0) for a light on the axis; v flipped.
TEST_F(FlareTest, ElementQuadsFollowTheLineThroughTheScreenCentre)
{
    Flare* flare = MakeFlare({Element(0, 1, true), Element(1, 1, false), Element(2, 1, false, true)});
    flare->SetTextureLayout(3);
    FlareVertex v[12];
    // On the axis (within the threshold): the rotated diagonal lies along x.
    ASSERT_EQ(flare->WriteVertices(Vector3f(0.001f, 0.001f, -10), 0.5f, ColorRGBAf(1, 1, 1, 1), v), 3);
    const float s = -0.1f; // size 1 x depth -10 x 0.01
    EXPECT_NEAR(v[0].position.x, 0.001f - 1.4f * s, 1e-6f);
    EXPECT_NEAR(v[0].position.y, 0.001f, 1e-6f);
    EXPECT_NEAR(v[1].position.x, 0.001f, 1e-6f);
    EXPECT_NEAR(v[1].position.y, 0.001f - 1.4f * s, 1e-6f);
    EXPECT_EQ(v[0].position.z, -10.0f);
    EXPECT_EQ(v[0].uv, Vector2f(0.5f, 1.0f));
    EXPECT_EQ(v[2].uv, Vector2f(0.0f, 0.5f));

    ASSERT_EQ(flare->WriteVertices(Vector3f(3, 4, -10), 0.5f, ColorRGBAf(1, 1, 1, 1), v), 3);
    // Rotated toward (0.6, 0.8).
    EXPECT_NEAR(v[0].position.x, 3 - 1.4f * s * 0.6f, 1e-5f);
    EXPECT_NEAR(v[0].position.y, 4 - 1.4f * s * 0.8f, 1e-5f);
    EXPECT_NEAR(v[1].position.x, 3 + 1.4f * s * 0.8f, 1e-5f);
    EXPECT_NEAR(v[1].position.y, 4 - 1.4f * s * 0.6f, 1e-5f);
    // Position 1 on the view axis, unrotated.
    EXPECT_NEAR(v[4].position.x, -s, 1e-6f);
    EXPECT_NEAR(v[4].position.y, -s, 1e-6f);
    EXPECT_NEAR(v[6].position.x, s, 1e-6f);
    // Position 2 mirrors the light through the centre; zoomed, it is half the size at brightness 0.5.
    EXPECT_NEAR(v[8].position.x, -3 - 0.5f * s, 1e-5f);
    EXPECT_NEAR(v[8].position.y, -4 - 0.5f * s, 1e-5f);
    EXPECT_NEAR(v[10].position.x, -3 + 0.5f * s, 1e-5f);
}

// Light-coloured elements take the slot's colour and fade with the brightness when they fade; others always fade.
// A flare that uses fog dims with the render settings' fog at its depth.
TEST_F(FlareTest, ColoursFadeWithTheBrightnessAndTheFog)
{
    FlareElement own = Element(0, 1, false);
    own.m_UseLightColor = false;
    own.m_Fade = false;
    own.m_Color = ColorRGBAf(1, 0.5f, 1, 1);
    FlareElement lit = Element(0, 1, false);
    lit.m_Color = ColorRGBAf(1, 1, 1, 1);
    FlareElement steady = lit;
    steady.m_Fade = false;
    Flare* flare = MakeFlare({own, lit, steady});
    FlareVertex v[12];
    const ColorRGBAf slot(0.25f, 0.5f, 1, 1);
    flare->WriteVertices(Vector3f(0, 0, -5), 0.5f, slot, v);
    EXPECT_EQ(v[0].color, ColorRGBA(128, 64, 128, 128));
    EXPECT_EQ(v[3].color, v[0].color);
    EXPECT_EQ(v[4].color, ColorRGBA(32, 64, 128, 128));
    EXPECT_EQ(v[8].color, ColorRGBA(64, 128, 255, 255));

    settings->SetFog(true);
    settings->SetFogDensity(0.1f);
    flare->WriteVertices(Vector3f(0, 0, -5), 1.0f, slot, v);
    const int dimmed = int(std::exp(-0.25f) * 255.0f + 0.5f);
    EXPECT_EQ(v[0].color.r, dimmed);
    EXPECT_EQ(v[8].color, ColorRGBA(64, 128, 255, 255)) << "neither faded nor fogged";
    flare->SetUseFog(false);
    flare->WriteVertices(Vector3f(0, 0, -5), 1.0f, slot, v);
    EXPECT_EQ(v[0].color.r, 255);
}

// A lens flare holds a slot while enabled: its position (or +Z axis), brightness, colour, own layer and ignore layers.
TEST_F(FlareTest, LensFlaresHoldASlotWhileEnabled)
{
    Flare* flare = MakeFlare({FlareElement()});
    Vezud::GameObject* gameObject = CreateGameObject("Sun", "Transform", "LensFlare", nullptr);
    gameObject->SetLayer(3);
    TransformOf(gameObject).SetPosition(Vector3f(1, 2, 3));
    LensFlare* lens = gameObject->QueryComponent<LensFlare>();
    EXPECT_EQ(lens->GetIgnoreLayers(), 6u);
    lens->SetFlare(PPtr<Flare>(flare));
    lens->SetBrightness(0.5f);
    lens->SetColor(ColorRGBAf(1, 0, 0, 1));
    lens->SetEnabled(false);
    EXPECT_EQ(lens->GetHandle(), -1);
    lens->SetEnabled(true);
    ASSERT_EQ(lens->GetHandle(), 0);
    const FlareSlot& slot = flares.GetSlots()[0];
    EXPECT_TRUE(slot.used);
    EXPECT_EQ(slot.flare, flare->GetInstanceID());
    EXPECT_EQ(slot.position, Vector3f(1, 2, 3));
    EXPECT_FALSE(slot.directional);
    EXPECT_EQ(slot.brightness, 0.5f);
    EXPECT_EQ(slot.color, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(slot.layerMask, 1u << 3);
    EXPECT_EQ(slot.ignoreLayers, 6u);

    lens->SetDirectional(true);
    TransformOf(gameObject).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2));
    lens->UpdateFlare();
    EXPECT_TRUE(slot.directional);
    EXPECT_NEAR(slot.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(slot.position.z, 0.0f, 1e-6f);
    lens->SetEnabled(false);
    EXPECT_EQ(lens->GetHandle(), -1);
    EXPECT_FALSE(flares.GetSlots()[0].used);
}

// A light with a flare asset holds a slot while enabled: the flare strength, its final colour and ignore layers 1
// and 2; a directional light's flare lies along its +Z axis.
TEST_F(FlareTest, LightsHoldAFlareSlotWhileEnabled)
{
    Flare* flare = MakeFlare({FlareElement()});
    Vezud::GameObject* gameObject = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    TransformOf(gameObject).SetPosition(Vector3f(4, 5, 6));
    Light* light = gameObject->QueryComponent<Light>();
    light->SetEnabled(false);
    light->SetFlare(PPtr<Flare>(flare));
    EXPECT_EQ(light->GetFlareHandle(), -1);
    settings->SetFlareStrength(0.25f);
    light->SetIntensity(0.5f);
    light->SetEnabled(true);
    ASSERT_EQ(light->GetFlareHandle(), 0);
    const FlareSlot& slot = flares.GetSlots()[0];
    EXPECT_EQ(slot.flare, flare->GetInstanceID());
    EXPECT_EQ(slot.position, Vector3f(4, 5, 6));
    EXPECT_EQ(slot.brightness, 0.25f);
    EXPECT_EQ(slot.color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(slot.layerMask, 1u);
    EXPECT_EQ(slot.ignoreLayers, 6u);

    light->SetType(kLightDirectional);
    light->SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(slot.directional);
    EXPECT_EQ(slot.position, Vector3f(0, 0, 1));
    light->SetFlare(PPtr<Flare>());
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_FALSE(flares.GetSlots()[0].used);
}
