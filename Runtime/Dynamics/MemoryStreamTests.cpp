#include "Runtime/Dynamics/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(MemoryStream, GrowsByAPageOrTwiceTheStore)
{
    struct Case
    {
        UInt32 initial;
        UInt32 store;
        UInt32 capacity;
    };
    // The test is stored bytes plus the store at least the capacity: an exact fit grows too.
    const Case cases[] = {{0, 10, 4096}, {0, 5000, 10000}, {16, 16, 4112}, {16, 15, 16}, {0, 0, 4096}};
    for (const Case& c : cases)
    {
        MemoryStream stream(nullptr, c.initial);
        std::vector<UInt8> bytes(c.store, 7);
        stream.StoreBuffer(bytes.data(), c.store);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.initial << " " << c.store;
        EXPECT_EQ(stream.GetWriteSize(), c.store);
    }
}

TEST(MemoryStream, ReadsStopAtTheValidBytes)
{
    MemoryStream owned;
    owned.StoreDword(0x01020304).StoreWord(5).StoreByte(6).StoreFloat(1.5F).StoreDouble(2.25);
    EXPECT_EQ(owned.ReadDword(), 0x01020304u);
    EXPECT_EQ(owned.ReadWord(), 5);
    EXPECT_EQ(owned.ReadByte(), 6);
    EXPECT_EQ(owned.ReadFloat(), 1.5F);
    EXPECT_EQ(owned.ReadDouble(), 2.25);
    // The capacity is 4096, but nothing more was stored: the reads read nothing.
    EXPECT_EQ(owned.ReadDword(), 0u);
    UInt8 untouched[4] = {9, 9, 9, 9};
    EXPECT_FALSE(owned.ReadBuffer(untouched, 4));
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(owned.GetReadPosition(), 19u);

    // A borrowed buffer reads its given size without storing, and is not freed by the stream.
    UInt8 borrowed[6] = {1, 0, 0, 0, 2, 0};
    MemoryStream over(borrowed, sizeof(borrowed));
    EXPECT_FALSE(over.OwnsBuffer());
    EXPECT_EQ(over.ReadDword(), 1u);
    EXPECT_EQ(over.ReadDword(), 0u);
    EXPECT_EQ(over.ReadWord(), 2);
    // Stores go into the caller's buffer until they reach its end; then the bytes move into the stream's own.
    over.StoreByte(42);
    EXPECT_FALSE(over.OwnsBuffer());
    EXPECT_EQ(borrowed[0], 42);
    const UInt8 more[5] = {1, 2, 3, 4, 5};
    over.StoreBuffer(more, 5);
    EXPECT_TRUE(over.OwnsBuffer());
    EXPECT_EQ(over.GetCapacity(), 6u + 4096u);
    EXPECT_EQ(over.GetBuffer()[0], 42);
    EXPECT_EQ(over.GetBuffer()[5], 5);
    EXPECT_EQ(borrowed[5], 0);
}

TEST(MemoryStream, CarriesACookedMeshToTheSDK)
{
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const UInt32 triangles[] = {0, 1, 2};
    Physics::TriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = triangles;
    MemoryStream stream;
    ASSERT_TRUE(Physics::CookTriangleMesh(desc, stream, nullptr));
    Physics::SDK* sdk = Physics::CreateSDK(nullptr, nullptr);
    Physics::TriangleMesh* mesh = sdk->CreateTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangleCount(), 1u);
    EXPECT_EQ(mesh->GetVertices()[1].x, 1.0F);
    // Read to its end: a second mesh finds no data.
    EXPECT_EQ(sdk->CreateTriangleMesh(stream), nullptr);
    sdk->Release();
}
} // namespace
