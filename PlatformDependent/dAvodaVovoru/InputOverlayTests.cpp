/*
 * Tests the window back end's key translation and the on-screen keyboard overlay. The keyboard
 * tests render into a headless GL context that matches the screen manager's size. Each one
 * compares read-back pixels to check whether a frame changed, rather than matching exact colours.
 * Every fixture test creates a keyboard request, which brings the shared keyboard delegate up, and
 * TearDown frees both.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/WindowInput.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Testing/HeadlessGL.h"

namespace
{
TEST(WindowKeys, SDLKeysToEngineKeyCodes)
{
    // Each pair is an SDL key and the engine code expected for it; 0 marks keys that have no
    // engine code.
    const int cases[][2] = {{SDLK_a, 97},        {SDLK_SPACE, 32},  {SDLK_1, 49},         {SDLK_RETURN, 13},
                            {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27}, {SDLK_DELETE, 127},   {SDLK_PAUSE, 19},
                            {SDLK_KP_0, 256},    {SDLK_KP_9, 265},  {SDLK_KP_ENTER, 271}, {SDLK_UP, 273},
                            {SDLK_LEFT, 276},    {SDLK_F1, 282},    {SDLK_F15, 296},      {SDLK_LSHIFT, 304},
                            {SDLK_LCTRL, 306},   {SDLK_LGUI, 310},  {SDLK_PERCENT, 0},    {SDLK_AUDIONEXT, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeFromSDLKey(c[0]), c[1]) << c[0];
}

// The keyboard overlay drawn over a cleared frame on a headless GL context of the screen's size.
class InputOverlayTest : public ::testing::Test
{
protected:
    // The 320x480 size matches the screen manager set in SetUp, so the overlay's layout and the
    // read-back rectangle use the same space.
    HeadlessGL gl{320, 480};
    KeyboardRequest* request = nullptr;

    void SetUp() override
    {
        VEZUD_REQUIRE_GL(gl);
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
    }
    void TearDown() override
    {
        // Destroying a null request does nothing, so this is fine even in a test that never drew,
        // and the request goes before the delegate it refers to.
        DestroyKeyboardRequest(request);
        DestroyKeyboardDelegate();
        ScreenManager::Destroy();
    }
    // The pixels of the text field's row of the toolbar, bottom-up as GL reads them.
    std::vector<unsigned char> Draw(const char* text, bool secure, const char* placeholder = "")
    {
        // Only one request is kept at a time; creating one shows the keyboard immediately, so the
        // overlay has something to draw.
        DestroyKeyboardRequest(request);
        request = CreateKeyboardRequest(text, 0, true, false, secure, false, placeholder);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawInputOverlay(320, 480);
        std::vector<unsigned char> pixels(234 * 30 * 4);
        // 480 - 255 converts a row range that ends at 255 from the top into GL's bottom-left
        // origin; the strip is 234 wide (the field's width on a 320 screen) by 30 high, at 4 bytes
        // per pixel.
        glReadPixels(8, 480 - 255, 234, 30, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(InputOverlayTest, ASecureFieldShowsDotsNeverTheText)
{
    const std::vector<unsigned char> plainA = Draw("abc", false);
    const std::vector<unsigned char> plainB = Draw("xyz", false);
    // Same-length secure texts must render identically, a secure text must render differently from
    // plain text, and a placeholder must draw something on an empty field.
    EXPECT_NE(plainA, plainB);
    const std::vector<unsigned char> secretA = Draw("abc", true);
    const std::vector<unsigned char> secretB = Draw("xyz", true);
    EXPECT_EQ(secretA, secretB);
    EXPECT_NE(secretA, plainA);
    EXPECT_NE(Draw("abcd", true), secretA); // one dot per character
    EXPECT_NE(Draw("", false, "Name"), Draw("", false, ""));
}

TEST_F(InputOverlayTest, DrawsTheKeyboardOnlyWhileItIsUpAndLeavesTheGLStateAsItWas)
{
    unsigned char rgba[4];
    // This state is set before drawing so the checks below can confirm the overlay restores it.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    Draw("", false);
    gl.ReadPixel(10, 10, rgba); // the keyboard panel at the bottom
    EXPECT_GT(rgba[0], 0);
    gl.ReadPixel(10, 470, rgba); // the game's frame above it is untouched
    EXPECT_EQ(rgba[0], 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Once hidden, the same bottom pixel must stay at the clear colour.
    HideKeyboard();
    glClear(GL_COLOR_BUFFER_BIT);
    DrawInputOverlay(320, 480);
    gl.ReadPixel(10, 10, rgba);
    EXPECT_EQ(rgba[0], 0);
}
} // namespace
