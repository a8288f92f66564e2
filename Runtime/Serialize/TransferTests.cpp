#include "Runtime/Serialize/SerializeUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Testing/LogCapture.h"
#include "Testing/SerializeTestClasses.h"

namespace
{
// Value types with the layouts and transfers the engine's math types use.
struct Vector3f
{
    DECLARE_SERIALIZE_ANIMATION_CHANNEL(Vector3f)
    float x = 0, y = 0, z = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
    bool operator==(const Vector3f&) const = default;
};

struct Rectf
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Rectf)
    float x = 0, y = 0, width = 0, height = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(width);
        TRANSFER(height);
    }
    bool operator==(const Rectf&) const = default;
};

struct AABB
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(AABB)
    Vector3f m_Center, m_Extent;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Center);
        TRANSFER(m_Extent);
    }
    bool operator==(const AABB&) const = default;
};

struct Matrix4x4f
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Matrix4x4f)
    float m_Data[16] = {};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const names[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                              "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[row + 4 * column], names[row * 4 + column]);
    }
};

// The 4-byte colour: one UInt32 "rgba", version 2.
struct ColorRGBA32
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    UInt8 r = 0, g = 0, b = 0, a = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        UInt32 rgba = UInt32(r) | UInt32(g) << 8 | UInt32(b) << 16 | UInt32(a) << 24;
        transfer.Transfer(rgba, "rgba", kHideInEditorMask);
        if (transfer.IsReading())
        {
            r = UInt8(rgba);
            g = UInt8(rgba >> 8);
            b = UInt8(rgba >> 16);
            a = UInt8(rgba >> 24);
        }
    }
    bool operator==(const ColorRGBA32&) const = default;
};

class SerializeTestObject : public Object
{
    DECLARE_OBJECT_CLASS(SerializeTestObject, Object, 190, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    float m_Float = 0;
    int m_Int = 0;
    bool m_Bool = false;
};

template <class TransferFunction> void SerializeTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Float);
    TRANSFER(m_Int);
    TRANSFER(m_Bool);
}
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestObject)
IMPLEMENT_OBJECT_CLASS(SerializeTestObject)

// Runs one visitor over a single field through a memory buffer.
template <class T> SerializeBuffer WriteValue(T& value, TransferInstructionFlags flags = 0)
{
    SerializeBuffer buffer;
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer(flags);
    transfer.SetWriter(sink);
    transfer.Transfer(value, "value");
    transfer.CompleteWriting();
    return buffer;
}

template <class T> size_t ReadValue(const SerializeBuffer& buffer, T& value, TransferInstructionFlags flags = 0)
{
    MemoryCacheReader source(buffer);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source, 0, buffer.size());
    transfer.Transfer(value, "value");
    return transfer.GetCachedReader().EndReading();
}

template <class T> void ExpectRoundTrip(T value, size_t expectedBytes)
{
    SerializeBuffer bytes = WriteValue(value);
    EXPECT_EQ(bytes.size(), expectedBytes);
    T back{};
    EXPECT_EQ(ReadValue(bytes, back), expectedBytes);
    EXPECT_TRUE(back == value);
}
} // namespace

TEST(BinaryTransfer, BasicAndFixedValueTypesRoundTrip)
{
    ExpectRoundTrip<float>(-1.5f, 4);
    ExpectRoundTrip<double>(1e300, 8);
    ExpectRoundTrip<int>(-123456789, 4);
    ExpectRoundTrip<UInt32>(0xDEADBEEFu, 4);
    ExpectRoundTrip<SInt16>(-30000, 2);
    ExpectRoundTrip<UInt16>(65000, 2);
    ExpectRoundTrip<UInt8>(200, 1);
    ExpectRoundTrip<char>('q', 1);
    ExpectRoundTrip<bool>(true, 1);
    ExpectRoundTrip<SInt64>(-(SInt64(1) << 40), 8);
    ExpectRoundTrip(Vector3f{1, 2, 3}, 12);
    ExpectRoundTrip(Rectf{1, 2, 3, 4}, 16);
    ExpectRoundTrip(AABB{{1, 2, 3}, {4, 5, 6}}, 24);
    ExpectRoundTrip(ColorRGBA32{1, 2, 3, 4}, 4);
    GUID guid;
    guid.data[0] = 1;
    guid.data[3] = 0xFFFFFFFF;
    ExpectRoundTrip(guid, 16);
    ExpectRoundTrip(std::string("hello"), 12);
    ExpectRoundTrip(std::vector<int>{1, -2, 3}, 16);
    ExpectRoundTrip(std::vector<std::string>{"a", "", "abcd"}, 4 + 8 + 4 + 8);
    ExpectRoundTrip(std::vector<std::vector<UInt8>>{{1, 2, 3}, {}}, 4 + 8 + 4);
}

namespace
{
class TransferObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSerializeTestClasses(); }
};
} // namespace

TEST_F(TransferObjectTest, MixedObjectRoundTripsWithRawInstanceIDs)
{
    TestMixedObject* source = ProduceObject<TestMixedObject>();
    source->m_Count = 7;
    source->m_Speed = 2.5f;
    source->m_Mask = 0xF0F0F0F0u;
    source->m_Weight = -1;
    source->m_Small = -3;
    source->m_Byte = 9;
    source->m_Enabled = true;
    source->m_Layer = 31;
    source->m_Time = 0.125;
    source->m_Name = "abcde";
    source->m_Values = {1, 2, 3};
    source->m_Target = PPtr<Object>(-4242);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*source, bytes);
    // 4+4+4+4 + 2+1+1 + 4 + 8 + (4+5+3) + (4+12) + 8
    EXPECT_EQ(bytes.size(), 68u);

    TestMixedObject* copy = ProduceObject<TestMixedObject>();
    EXPECT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    EXPECT_EQ(copy->m_Count, 7);
    EXPECT_EQ(copy->m_Speed, 2.5f);
    EXPECT_EQ(copy->m_Mask, 0xF0F0F0F0u);
    EXPECT_EQ(copy->m_Small, -3);
    EXPECT_EQ(copy->m_Byte, 9);
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_EQ(copy->m_Layer, 31);
    EXPECT_EQ(copy->m_Time, 0.125);
    EXPECT_EQ(copy->m_Name, "abcde");
    EXPECT_EQ(copy->m_Values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(copy->m_Target.GetInstanceID(), -4242);
    Object::DestroyLocked(source);
    Object::DestroyLocked(copy);
}
