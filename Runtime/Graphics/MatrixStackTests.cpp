/*
 * Checks that a pushed matrix comes back after its matching Pop, and that a Pop at depth 1 or a
 * Push at depth 16 only logs an error.
 */
#include "Runtime/Graphics/MatrixStack.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Testing/LogCapture.h"

TEST(MatrixStack, PushSavesAndPopHandsBack)
{
    MatrixStack stack;
    Matrix4x4f a, b;
    a.SetTranslate(Vector3f(1, 2, 3));
    b.SetScale(Vector3f(4, 5, 6));
    stack.Push(a);
    stack.Push(b);
    stack.Pop();
    // After the first Pop, b's slot is on top: a scale with no translation and 4 as its first
    // element.
    EXPECT_EQ(stack.GetMatrix().GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(stack.GetMatrix().m_Data[0], 4.0F);
    stack.Pop();
    EXPECT_EQ(stack.GetMatrix().GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(stack.GetDepth(), 1);
}

TEST(MatrixStack, FullAndEmptyAreReportedAndChangeNothing)
{
    LogCapture log;
    MatrixStack stack;
    stack.Pop();
    EXPECT_TRUE(log.Contains("Matrix stack empty"));
    // The logged error names the source file it came from.
    EXPECT_TRUE(log.Contains("Runtime/Graphics/MatrixStack"));
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_EQ(std::memcmp(stack.GetMatrix().m_Data, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f)), 0);
    log.Clear();

    Matrix4x4f m;
    // Fifteen pushes take the depth from 1 to kMaxDepth.
    for (int i = 0; i < 15; ++i)
    {
        m.SetTranslate(Vector3f(float(i), 0, 0));
        stack.Push(m);
    }
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_EQ(log.Text(), "");
    stack.Push(Matrix4x4f::identity);
    EXPECT_TRUE(log.Contains("Matrix stack full depth reached"));
    EXPECT_EQ(stack.GetDepth(), 16);
    stack.Pop();
    // The refused push stored nothing, so after the Pop the top is the push with i = 14.
    EXPECT_EQ(stack.GetMatrix().GetPosition(), Vector3f(14, 0, 0));

    stack.Reset();
    EXPECT_EQ(stack.GetDepth(), 1);
}
