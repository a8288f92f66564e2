// Immediate-mode drawing, the matrix stacks and material passes from scripts.

#include <gtest/gtest.h>

#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptGraphicsTest.h"

namespace
{
using GLBindings = ScriptGraphicsTest;

int Count(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(GLBindings, BeginRefusesUnknownModesAndDrawsLines)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "BeginModes"), "");
    Fill(0, 0, 0);
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "DrawLine"), "");
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(kSize / 2, 4), (std::vector<int>{0, 0, 0, 255}));
}

// A push past the depth and a pop below the bottom log once per stack and change nothing; the matrices come
// back from the pushes that were stored.
TEST_F(GLBindings, MatrixStacksLogTheirLimitsAndRestoreTheMatrices)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f projection;
    projection.SetOrtho(0, 1, 0, 1, -1, 100);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    MonoTestHost::CallTestMethod("GraphicsProbe", "OverflowAndUnderflow");
    const std::string text = log.Take();
    EXPECT_EQ(Count(text, "Matrix stack full depth reached"), 3) << text;
    EXPECT_EQ(Count(text, "Matrix stack empty"), 3) << text;
    // The last pop found the stacks empty and loaded their bottom entries: what the first push stored.
    EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), view, 1e-6f));
    EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), projection, 1e-6f));
}

TEST_F(GLBindings, ClearWithDepthOnlyKeepsTheColour)
{
    Fill(1, 0, 0);
    MonoTestHost::CallTestMethod("GraphicsProbe", "ClearDepthOnly");
    EXPECT_EQ(Pixel(4, 4), (std::vector<int>{255, 0, 0, 255}));
    MonoTestHost::CallTestMethod("GraphicsProbe", "ClearColourOnly");
    EXPECT_EQ(Pixel(4, 4), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(GLBindings, SetPassRefusesPassesOutsideTheShader)
{
    log.Take();
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "Passes"), "");
    const std::string text = log.Take();
    EXPECT_EQ(Count(text, "Trying to access pass 2, but material 'ProbeTwo' subshader (0) has only 2 valid passes."), 1)
        << text;
    EXPECT_EQ(Count(text, "Trying to access pass -1, but material 'ProbeTwo' subshader (0) has only 2 valid passes."),
              1)
        << text;
}

TEST_F(GLBindings, LerpClampsAndBlendsColours)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "Lerp"), "");
}
