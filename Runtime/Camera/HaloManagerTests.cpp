// The halo records of a level, the strips they become and the halos lights and halo components keep.

#include "Runtime/Camera/HaloManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Testing/CullingSceneTest.h"

namespace
{
class HaloManagerTest : public CullingSceneTest
{
protected:
    HaloManager* halos = nullptr;
    RenderSettings* settings = nullptr;

    void RegisterTestClasses() override
    {
        CullingSceneTest::RegisterTestClasses();
        // Halo components are not in the player's class list.
        RegisterClassLifecycleCallbacks(Halo::GetClassIDStatic(), &Halo::RegisterClass, nullptr, nullptr);
    }
    void SetUp() override
    {
        CullingSceneTest::SetUp();
        halos = ProduceObject<HaloManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kHaloManager, halos);
        settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kHaloManager, nullptr);
        CullingSceneTest::TearDown();
    }
    std::vector<int> Handles() const
    {
        std::vector<int> handles;
        for (const HaloRecord& record : halos->GetHalos())
            handles.push_back(record.handle);
        return handles;
    }
};

HaloRecord RecordAt(float z, float size, ColorRGBA color = ColorRGBA(200, 100, 50, 255), int layerMask = 1)
{
    HaloRecord record;
    record.position = Vector3f(1.0f, 2.0f, z);
    record.size = size;
    record.color = color;
    record.layerMask = layerMask;
    return record;
}

// A camera at the origin looking along +z: view z is minus world z.
Matrix4x4f LookingAlongZ()
{
    Matrix4x4f m;
    m.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    return m;
}
} // namespace

TEST_F(HaloManagerTest, HandlesGrowFromOneAndDeletingKeepsTheRest)
{
    EXPECT_EQ(halos->AddHalo(), 1);
    EXPECT_EQ(halos->AddHalo(), 2);
    EXPECT_EQ(halos->AddHalo(), 3);
    halos->UpdateHalo(2, Vector3f(0, 0, 7), ColorRGBA(1, 2, 3, 4), 2.0f, 8);
    halos->DeleteHalo(2);
    EXPECT_EQ(Handles(), (std::vector<int>{1, 3}));
    // A handle without a record changes nothing.
    halos->UpdateHalo(2, Vector3f(0, 0, 1), ColorRGBA(), 9.0f, 1);
    halos->DeleteHalo(2);
    EXPECT_EQ(Handles(), (std::vector<int>{1, 3}));
    EXPECT_EQ(halos->GetHalos()[1].size, 1.0f);
    EXPECT_EQ(halos->GetHalos()[1].color, ColorRGBA(0, 0, 0, 255));
    EXPECT_EQ(halos->AddHalo(), 4);
    halos->DeleteHalo(4);
    halos->DeleteHalo(3);
    EXPECT_EQ(halos->AddHalo(), 2);
}

// One size in front the colour is scaled by 0 (black and transparent), fading in to the full colour at two sizes;
// nearer ones and those on layers the camera does not render are left out.
TEST(HaloStrips, FadeInBetweenOneAndTwoSizesAndSkipWhatTheCameraMisses)
{
    const ColorRGBA colour(200, 100, 50, 255);
    const HaloRecord records[] = {
        RecordAt(2.0f, 2.0f), RecordAt(4.0f, 2.0f),  RecordAt(3.0f, 2.0f),
        RecordAt(1.9f, 2.0f), RecordAt(-5.0f, 2.0f), RecordAt(10.0f, 2.0f, colour, 1 << 5),
    };
    std::vector<HaloVertex> vertices(6 * HaloManager::kVerticesPerHalo);
    const int written = HaloManager::WriteHalos(records, 6, LookingAlongZ(), ~(1u << 5), vertices.data());
    ASSERT_EQ(written, 3);
    auto colourOf = [&](int halo) { return vertices[size_t(halo * HaloManager::kVerticesPerHalo)].color; };
    EXPECT_EQ(colourOf(0), ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(colourOf(1), colour);
    // Halfway: k = 128.
    EXPECT_EQ(colourOf(2), ColorRGBA(100, 50, 25, 127));

    // The strip: centre raised toward the camera, the eight corners and edges around it at the halo's depth.
    const HaloVertex* strip = &vertices[HaloManager::kVerticesPerHalo];
    EXPECT_FLOAT_EQ(strip[0].position.z, -4.0f + 0.333f * 2.0f);
    EXPECT_EQ(strip[0].uv, Vector2f(0.5f, 0.5f));
    const struct
    {
        int index;
        float x, y, u, v;
    } corners[] = {{2, -1, 2, 0, 0.5f}, {4, -1, 0, 0, 0}, {8, 3, 0, 1, 0}, {12, 3, 4, 1, 1}, {18, -1, 2, 0, 0.5f}};
    for (const auto& c : corners)
    {
        EXPECT_EQ(strip[c.index].position, Vector3f(c.x, c.y, -4.0f)) << c.index;
        EXPECT_EQ(strip[c.index].uv, Vector2f(c.u, c.v)) << c.index;
    }
    for (int i = 1; i < HaloManager::kVerticesPerHalo; i += 2)
        EXPECT_EQ(strip[i].position, strip[0].position) << i;
    EXPECT_EQ(strip[20].position, strip[0].position);
}

// A light with a halo keeps a record of its position, strength-scaled colour and size while enabled.
TEST_F(HaloManagerTest, LightsAndHaloComponentsHoldRecordsWhileEnabled)
{
    Vezud::GameObject* lamp = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    lamp->SetLayer(3);
    TransformOf(lamp).SetPosition(Vector3f(1, 2, 3));
    Light* light = lamp->QueryComponent<Light>();
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    light->SetRange(4.0f);
    settings->SetHaloStrength(0.5f);
    light->SetDrawHalo(true);
    ASSERT_EQ(light->GetHaloHandle(), 1);
    const HaloRecord& record = halos->GetHalos().at(0);
    EXPECT_EQ(record.position, Vector3f(1, 2, 3));
    EXPECT_EQ(record.color, ColorRGBA(128, 64, 0, 128));
    EXPECT_FLOAT_EQ(record.size, 2.0f);
    EXPECT_EQ(record.layerMask, 1 << 3);
    TransformOf(lamp).SetPosition(Vector3f(0, 0, 9));
    EXPECT_EQ(halos->GetHalos().at(0).position, Vector3f(0, 0, 9));

    Vezud::GameObject* glow = CreateGameObject("Glow", "Transform", nullptr);
    Halo* halo = static_cast<Halo*>(AddComponentByName(*glow, "Halo"));
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetHandle(), 2);
    EXPECT_EQ(halos->GetHalos().at(1).color, ColorRGBA(128, 128, 128, 255));
    EXPECT_FLOAT_EQ(halos->GetHalos().at(1).size, 5.0f);

    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(Handles(), (std::vector<int>{2}));
    light->SetEnabled(true);
    EXPECT_EQ(light->GetHaloHandle(), 3);
    halo->SetEnabled(false);
    EXPECT_EQ(halo->GetHandle(), 0);
    light->SetDrawHalo(false);
    EXPECT_TRUE(halos->GetHalos().empty());
}
