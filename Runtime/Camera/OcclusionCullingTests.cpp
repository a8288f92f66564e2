#include "Runtime/Camera/VezudScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Occlusion/OcclusionWriter.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Testing/CullingSceneTest.h"

namespace
{
using Strings = std::vector<std::string>;

// Two static renderers ahead of the camera: "Hall" always visible from the camera's cell, "Room" behind gate 0.
class OcclusionCullingTest : public CullingSceneTest
{
protected:
    void SetUp() override
    {
        CullingSceneTest::SetUp();
        camera = MakeCamera("Camera");
        hall = MakeRenderer("Hall", Vector3f(0, 0, 10));
        room = MakeRenderer("Room", Vector3f(0, 0, 20));
        MakeRenderer("Dynamic", Vector3f(1, 0, 15));
    }
    // Objects with the given user indices (into [Hall, Room]) and one gate hiding object 1.
    void Load(const std::vector<int>& userIndices, int gateUserIndex = 2)
    {
        Occlusion::Writer writer;
        const float low[3] = {-1, -1, -1};
        const float high[3] = {1, 1, 1};
        for (int index : userIndices)
            writer.AddObject(index, low, high);
        writer.AddGate(gateUserIndex, low, high);
        const float cellLow[3] = {-5, -5, -5};
        const float cellHigh[3] = {5, 5, 5};
        std::vector<int> all;
        for (int i = 0; i < int(userIndices.size()); ++i)
            all.push_back(i);
        writer.AddCell(cellLow, cellHigh, all, {{1}});
        const std::vector<uint8_t> block = writer.Write();
        scene->SetOcclusionData(std::vector<UInt8>(block.begin(), block.end()));
        scene->SetOcclusionObjects({PPtr<Renderer>(hall), PPtr<Renderer>(room)});
        scene->SetOcclusionPortalCount(1);
        scene->BeginCameraPass();
    }

    Camera* camera = nullptr;
    RecordingRenderer* hall = nullptr;
    RecordingRenderer* room = nullptr;
};
} // namespace

TEST_F(OcclusionCullingTest, ARendererBehindAClosedGateIsCulled)
{
    Load({0, 1});
    ASSERT_TRUE(scene->HasOcclusionData());
    // The static records come first, in the data's object order.
    EXPECT_EQ(hall->GetSceneHandle(), 0);
    EXPECT_EQ(room->GetSceneHandle(), 1);
    EXPECT_EQ(Cull(camera, true), (Strings{"Hall", "Dynamic"}));
    scene->SetGateOpen(0, true);
    EXPECT_EQ(Cull(camera, true), (Strings{"Hall", "Room", "Dynamic"}));
    scene->SetGateOpen(0, false);
    EXPECT_EQ(Cull(camera, false), (Strings{"Hall", "Room", "Dynamic"}));
    // Removing a static record leaves its place empty.
    room->SetEnabled(false);
    EXPECT_EQ(scene->GetRecordCount(), 3);
    EXPECT_EQ(scene->GetRecord(1).renderer, nullptr);
}

// User indices come from level data: out of range (or negative) they name no renderer, and a renderer named twice
// gets a placeholder for the second object. Either way the records stay inside their array.
TEST_F(OcclusionCullingTest, UserIndicesOutsideTheArraysAndDuplicatesGetPlaceholders)
{
    Load({1, 7, -3, 1, 0}, -40);
    ASSERT_EQ(scene->GetRecordCount(), 6);
    EXPECT_EQ(room->GetSceneHandle(), 0);
    EXPECT_EQ(hall->GetSceneHandle(), 4);
    for (int i : {1, 2, 3})
        EXPECT_EQ(scene->GetRecord(i).renderer, nullptr) << i;
    EXPECT_EQ(scene->GetRecord(5).renderer->GetRendererComponent()->GetName(), "Dynamic");
    scene->SetGateOpen(0, true);
    EXPECT_EQ(Cull(camera, true), (Strings{"Room", "Hall", "Dynamic"}));
}

TEST_F(OcclusionCullingTest, AForeignOrDamagedBlockLoadsAsNoData)
{
    for (std::vector<UInt8> block : {std::vector<UInt8>{1, 2, 3, 4}, std::vector<UInt8>(64, 0)})
    {
        scene->SetOcclusionData(block);
        scene->BeginCameraPass();
        EXPECT_FALSE(scene->HasOcclusionData());
        EXPECT_EQ(Cull(camera, true), (Strings{"Hall", "Room", "Dynamic"}));
    }
}
