/*
 * Checks the type trees and binary bytes produced when math value types are transferred. TreeOf
 * builds a type tree, Write serializes into a buffer, and Read parses a buffer back. Read succeeds
 * only if the reader saw no error and consumed every byte. The table test compares each type's
 * name, byte size, child names, animation-channel flag and version. The second test checks that
 * matrices are written row by row while colours are written in memory order, and that matrices,
 * colours and boxes round-trip exactly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
template <class T> TypeTree TreeOf(T& value)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.Transfer(value, "value");
    return tree;
}

template <class T> SerializeBuffer Write(T& value)
{
    SerializeBuffer buffer;
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetWriter(sink);
    transfer.Transfer(value, "value");
    transfer.CompleteWriting();
    return buffer;
}

template <class T> bool Read(T& value, const SerializeBuffer& buffer)
{
    MemoryCacheReader source(buffer.data(), buffer.size());
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, buffer.size());
    transfer.Transfer(value, "value");
    size_t end = transfer.GetCachedReader().EndReading();
    // A read that stops before the end of the buffer counts as a failure. So a type whose read
    // consumes fewer bytes than its write fails the round trip.
    return !transfer.GetCachedReader().HasError() && end == buffer.size();
}

std::string ChildNames(const TypeTree& tree)
{
    std::string names;
    for (const TypeTree& child : tree.m_Children)
        names += (names.empty() ? "" : " ") + child.m_Name;
    return names;
}
} // namespace

TEST(MathSerialize, TypeTreesOfTheValueTypes)
{
    Vector2f v2;
    Vector3f v3;
    Vector4f v4;
    Quaternionf q;
    ColorRGBAf cf;
    ColorRGBA c32;
    Rectf rect;
    AABB box;
    Matrix4x4f m;
    struct Case
    {
        TypeTree tree;
        const char* type;
        int size;
        const char* children;
        bool animated;
        int version;
    };
    // ColorRGBAf and ColorRGBA both report the type name ColorRGBA. They are told apart by byte
    // size, 16 against 4, and by version, 1 against 2. Only the vectors, the quaternion and the
    // float colour carry the animation-channel flag.
    const Case cases[] = {
        {TreeOf(v2), "Vector2f", 8, "x y", true, 1},
        {TreeOf(v3), "Vector3f", 12, "x y z", true, 1},
        {TreeOf(v4), "Vector4f", 16, "x y z w", true, 1},
        {TreeOf(q), "Quaternionf", 16, "x y z w", true, 1},
        {TreeOf(cf), "ColorRGBA", 16, "r g b a", true, 1},
        {TreeOf(c32), "ColorRGBA", 4, "rgba", false, 2},
        {TreeOf(rect), "Rectf", 16, "x y width height", false, 2},
        {TreeOf(box), "AABB", 24, "m_Center m_Extent", false, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.tree.m_Type, c.type);
        EXPECT_EQ(c.tree.m_ByteSize, c.size) << c.type;
        EXPECT_EQ(ChildNames(c.tree), c.children) << c.type;
        EXPECT_EQ((c.tree.m_MetaFlag & kAnimationChannelFlag) != 0, c.animated) << c.type;
        EXPECT_EQ(c.tree.m_Version, c.version) << c.type;
    }
    // The float colour's first child is hidden in the editor. The byte colour has a single UInt32
    // child, "rgba", holding all four channels.
    EXPECT_EQ(TreeOf(cf).m_Children.front().m_MetaFlag & kHideInEditorMask, kHideInEditorMask);
    EXPECT_EQ(TreeOf(c32).m_Children.front().m_Type, "UInt32");

    const TypeTree matrix = TreeOf(m);
    // The matrix tree is 64 bytes, sixteen floats, with children named e00 to e33 in row-major
    // order.
    EXPECT_EQ(matrix.m_ByteSize, 64);
    EXPECT_EQ(matrix.m_Children.front().m_Name, "e00");
    EXPECT_EQ(std::next(matrix.m_Children.begin())->m_Name, "e01");
    EXPECT_EQ(matrix.m_Children.back().m_Name, "e33");
}

TEST(MathSerialize, MatrixIsWrittenRowByRowAndColoursInMemoryOrder)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i);
    SerializeBuffer bytes = Write(m);
    ASSERT_EQ(bytes.size(), 64u);
    float written[16];
    std::memcpy(written, bytes.data(), sizeof(written));
    // With m_Data[i] = i, the second written float is e01, stored at column-major index 0 + 4*1 =
    // 4. The fifth written float is e10, stored at index 1.
    EXPECT_EQ(written[1], 4.0F); // e01 is row 0, column 1: index 4
    EXPECT_EQ(written[4], 1.0F); // e10
    Matrix4x4f back;
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_EQ(std::memcmp(back.m_Data, m.m_Data, sizeof(m.m_Data)), 0);

    ColorRGBA c(1, 2, 3, 4);
    bytes = Write(c);
    ASSERT_EQ(bytes.size(), 4u);
    // The bytes come out in r, g, b, a order, matching the constructor's arguments 1 to 4.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
    ColorRGBA readBack;
    ASSERT_TRUE(Read(readBack, bytes));
    EXPECT_EQ(readBack, c);

    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    bytes = Write(box);
    AABB boxBack;
    ASSERT_TRUE(Read(boxBack, bytes));
    EXPECT_EQ(boxBack, box);
}
