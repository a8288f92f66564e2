/*
 * Tests the occlusion kit end to end: a block built with Writer is loaded, its counts and user
 * indices are checked, queries are run with gates closed and open and from outside every cell, and
 * a frustum kept in scratch is used for box tests. The last test feeds empty, truncated, padded
 * and altered blocks and expects each one to be refused.
 */
#include "Platform/Occlusion/Occlusion.h"
#include "Platform/Occlusion/OcclusionWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const float kLow[3] = {-1.0f, -1.0f, -1.0f};
const float kHigh[3] = {1.0f, 1.0f, 1.0f};

// Three objects and one gate; the one cell sees objects 0 and 2, and the gate hides object 2 while closed.
std::vector<uint8_t> ThreeObjectsOneGate()
{
    Occlusion::Writer writer;
    for (int i = 0; i < 3; ++i)
        writer.AddObject(10 + i, kLow, kHigh);
    writer.AddGate(3, kLow, kHigh);
    const float cellLow[3] = {-10.0f, -10.0f, -10.0f};
    const float cellHigh[3] = {10.0f, 10.0f, 10.0f};
    // One cell spanning -10 to 10 sees objects 0 and 2, and gate 0 hides object 2 while closed.
    writer.AddCell(cellLow, cellHigh, {0, 2}, {{2}});
    return writer.Write();
}

// An identity view-projection: the clip cube is the frustum.
Occlusion::Camera CameraAt(float x, float y, float z)
{
    // Column-major identity, so the frustum planes are the faces of the cube from -1 to 1.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float position[3] = {x, y, z};
    Occlusion::Camera camera;
    Occlusion::SetupCamera(camera, nullptr, 0, identity, position);
    return camera;
}

// Capacity 8 is above the three objects, so results are never cut short here.
std::vector<int> Visible(Occlusion::Query* query, const Occlusion::Camera& camera)
{
    int results[8];
    const int count = Occlusion::QueryVisible(query, 1, results, 8, camera);
    return std::vector<int>(results, results + count);
}
} // namespace

TEST(Occlusion, LoadsItsBlockAndAnswersTheCellMinusClosedGates)
{
    const std::vector<uint8_t> block = ThreeObjectsOneGate();
    Occlusion::Data* data = Occlusion::LoadData(block.data(), block.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Occlusion::GetDataSize(data), block.size());
    EXPECT_EQ(Occlusion::GetObjectCount(data), 3);
    EXPECT_EQ(Occlusion::GetGateCount(data), 1);
    EXPECT_EQ(Occlusion::GetObjectUserIndex(data, 2), 12);
    EXPECT_EQ(Occlusion::GetObjectUserIndex(data, 3), -1);
    EXPECT_EQ(Occlusion::GetGateUserIndex(data, 0), 3);
    // One gate needs one 32-bit word, which is 4 bytes.
    EXPECT_EQ(Occlusion::GetGateStateSize(data), 4u);

    std::vector<uint8_t> storage(Occlusion::kQueryStorageSize);
    Occlusion::Query* query = Occlusion::CreateQuery(storage.data(), storage.size(), data);
    ASSERT_NE(query, nullptr);
    uint32_t gates = 0;
    Occlusion::SetGateStates(query, &gates);
    // All gate bits are zero, so the closed gate removes object 2 from the cell's set.
    EXPECT_EQ(Visible(query, CameraAt(0, 0, 0)), (std::vector<int>{0}));
    Occlusion::SetGateBit(&gates, 0, true);
    // The query reads the same buffer, so setting the bit takes effect without calling
    // SetGateStates again.
    EXPECT_EQ(Visible(query, CameraAt(0, 0, 0)), (std::vector<int>{0, 2}));
    // Outside every cell: everything.
    EXPECT_EQ(Visible(query, CameraAt(50, 0, 0)), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(Occlusion::ResultsNeedNoFrustumTest(query));
    Occlusion::DestroyQuery(query);
    Occlusion::ReleaseData(data);
}

TEST(Occlusion, ScratchKeepsTheQueryFrustumForBoxTests)
{
    const std::vector<uint8_t> block = ThreeObjectsOneGate();
    Occlusion::Data* data = Occlusion::LoadData(block.data(), block.size());
    std::vector<uint8_t> storage(Occlusion::kQueryStorageSize);
    std::vector<uint8_t> scratch(Occlusion::kScratchSize);
    Occlusion::Query* query = Occlusion::CreateQuery(storage.data(), storage.size(), data);
    ASSERT_TRUE(Occlusion::InitScratch(scratch.data(), scratch.size()));
    // One byte short of kScratchSize is refused.
    EXPECT_FALSE(Occlusion::InitScratch(scratch.data(), scratch.size() - 1));
    Occlusion::AttachScratch(query, scratch.data());
    Visible(query, CameraAt(0, 0, 0));
    // Detaching leaves the recorded planes in place; IsBoxVisible reads the scratch memory
    // directly.
    Occlusion::AttachScratch(query, nullptr);
    const float inLow[3] = {-0.5f, -0.5f, -0.5f}, inHigh[3] = {0.5f, 0.5f, 0.5f};
    const float outLow[3] = {3.0f, 3.0f, 3.0f}, outHigh[3] = {4.0f, 4.0f, 4.0f};
    EXPECT_TRUE(Occlusion::IsBoxVisible(scratch.data(), inLow, inHigh));
    // The box from 3 to 4 lies wholly beyond the plane x <= 1.
    EXPECT_FALSE(Occlusion::IsBoxVisible(scratch.data(), outLow, outHigh));
    EXPECT_EQ(Occlusion::CreateQuery(storage.data(), Occlusion::kQueryStorageSize - 1, data), nullptr);
    Occlusion::DestroyQuery(query);
    Occlusion::ReleaseData(data);
}

TEST(Occlusion, ForeignOrDamagedBlocksLoadAsNoData)
{
    const std::vector<uint8_t> good = ThreeObjectsOneGate();
    std::vector<std::vector<uint8_t>> cases;
    cases.push_back({});
    // Ten bytes are fewer than the header needs.
    cases.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 10));
    cases.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // A block one byte short or one byte long fails the exact size check.
    cases.push_back(longer);
    std::vector<uint8_t> magic = good;
    magic[0] ^= 1;
    cases.push_back(magic);
    std::vector<uint8_t> version = good;
    version[4] = 2;
    cases.push_back(version);
    std::vector<uint8_t> huge = good;
    // Byte 11 is the high byte of the object count at offset 8, pushing it far above kMaxObjects.
    huge[11] = 0x7F; // object count
    cases.push_back(huge);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Occlusion::LoadData(cases[i].data(), cases[i].size()), nullptr) << "case " << i;
}
