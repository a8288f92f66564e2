#include "Runtime/GUI/GUIStyle.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIStyleResources.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Testing/BoxFont.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// A rectangle font: letters advance 10, a space 4, line height 16; the style's default font.
class GUIStyleTest : public SceneTest
{
protected:
    LogCapture log;
    Font* font = nullptr;
    GUIStyle style;

    void SetUp() override
    {
        SceneTest::SetUp();
        font = MakeBoxFont();
        // ResetGlobals clears the default font, so it has to run before the box font is installed.
        GUIStyle::ResetGlobals();
        GUIStyle::SetDefaultFont(font);
    }
    void TearDown() override
    {
        // Restores the start-up state and discards the cached text meshes, so the next test lays
        // its text out afresh.
        GUIStyle::ResetGlobals();
        TextMeshGenerator2::DiscardAll();
        SceneTest::TearDown();
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = ProduceObject<Texture2D>();
        // A failed initialisation is reported without stopping the test, and the texture is
        // returned either way.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return texture;
    }
};

// Each state's background, for telling which was chosen.
struct StateCase
{
    const char* name;
    bool hover, active, on, focus, enabled;
    const char* withBackground; // the states given a background, by letter: n h a f N H A F
    // The letter of the state that ChooseState should return.
    char expected;
};
} // namespace

TEST_F(GUIStyleTest, StateChoiceFallsBackToStatesWithBackgrounds)
{
    // The cases cover each fallback. A pressed control counts only while it is hovered. Focus
    // without a focused background falls back to hover. An on state without a background falls
    // back to on-normal, or to normal when no on state has one. A disabled GUI picks a normal
    // state whatever the other flags are.
    const StateCase cases[] = {
        {"plain", false, false, false, false, true, "nhaf", 'n'},
        {"hover", true, false, false, false, true, "nhaf", 'h'},
        {"hover without background", true, false, false, false, true, "naf", 'n'},
        {"pressed", true, true, false, false, true, "nhaf", 'a'},
        {"pressed off the control", false, true, false, false, true, "nhaf", 'n'},
        {"focus", false, false, false, true, true, "nhaf", 'f'},
        {"focus without focused background", false, false, false, true, true, "nha", 'h'},
        {"on hover without its background", true, false, true, false, true, "nN", 'N'},
        {"on hover", true, false, true, false, true, "nNH", 'H'},
        {"on without any on state", true, false, true, false, true, "nh", 'n'},
        {"disabled", true, true, false, true, false, "nhaf", 'n'},
        {"disabled on", true, true, true, true, false, "nNHAF", 'N'},
    };
    Texture2D* texture = MakeTexture(4, 4);
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIStyle s;
        GUIStyleState* states[8] = {&s.m_Normal,   &s.m_Hover,   &s.m_Active,   &s.m_Focused,
                                    &s.m_OnNormal, &s.m_OnHover, &s.m_OnActive, &s.m_OnFocused};
        const std::string letters = "nhafNHAF";
        for (char letter : std::string(c.withBackground))
            states[letters.find(letter)]->background = PPtr<Texture>(texture);
        // Each state's red channel holds its index, so the chosen state's letter is read back from
        // textColor.r.
        for (size_t i = 0; i < 8; ++i)
            states[i]->textColor = ColorRGBAf(float(i), 0, 0, 1);
        GUIStyle::SetGUIEnabled(c.enabled);
        const GUIStyleState& chosen = s.ChooseState(c.hover, c.active, c.on, c.focus);
        EXPECT_EQ(letters[size_t(chosen.textColor.r)], c.expected);
    }
}

// The image fits the content rectangle; the alignment places the content in it.
TEST_F(GUIStyleTest, ContentIsFittedAndAligned)
{
    Texture2D* image = MakeTexture(64, 64);
    style.m_ImagePosition = GUIStyle::kImageOnly;
    // A 64 x 64 image in a 32 x 20 rectangle scales to the smaller side, giving 20 x 20 at the
    // rectangle's origin.
    GUIStyle::ContentLayout layout = style.LayoutContent(Rectf(10, 10, 32, 20), GUIContent(nullptr, 0, image));
    EXPECT_EQ(layout.imageRect, Rectf(10, 10, 20, 20));

    const std::u16string text = u"ABCDEFGHIJ"; // 100 pixels
    const GUIContent label(reinterpret_cast<const UInt16*>(text.data()), int(text.size()), nullptr);
    style.m_ImagePosition = GUIStyle::kImageLeft;
    style.m_Padding = {2, 3, 4, 5};
    style.m_Alignment = 4;
    // The padding leaves the content rectangle (2, 4, 200, 100) inside 205 x 109. With alignment 4
    // the 100-pixel text is expected at x = 2 + (200 - 100) / 2 = 52, with y centred and rounded
    // to the nearest pixel.
    layout = style.LayoutContent(Rectf(0, 0, 205, 109), label);
    ASSERT_NE(layout.mesh, nullptr);
    const float height = layout.mesh->GetTextRect().height;
    EXPECT_EQ(layout.contentRect, Rectf(2, 4, 200, 100));
    EXPECT_EQ(layout.textRect, Rectf(52, std::floor(4 + (100 - height) * 0.5F + 0.5F), 100, height));
    style.m_Alignment = 8;
    // Alignment 8 expects the text against the content rectangle's right and bottom edges: x = 2 +
    // 200 - 100 = 102 and y = 4 + 100 - height.
    layout = style.LayoutContent(Rectf(0, 0, 205, 109), label);
    EXPECT_EQ(layout.textRect, Rectf(102, 104 - height, 100, height));

    // With an image left of the text, the image shrinks to leave the text its width.
    style.m_Alignment = 0;
    layout = style.LayoutContent(Rectf(0, 0, 205, 109), GUIContent(label.text.GetUnits(), 10, image));
    EXPECT_EQ(layout.imageRect.width, 64);
    EXPECT_EQ(layout.textRect.x, 2 + 64 + 1);
    // The content width of 137 - 5 = 132 leaves 132 - 100 = 32 for the image, so it scales to 32 x
    // 32 and the text starts one pixel after it, at 35.
    layout = style.LayoutContent(Rectf(0, 0, 137, 109), GUIContent(label.text.GetUnits(), 10, image));
    EXPECT_EQ(layout.imageRect, Rectf(2, 4, 32, 32));
    EXPECT_EQ(layout.textRect.x, 2 + 32 + 1);
}

TEST_F(GUIStyleTest, MeasuresTextImagesAndPadding)
{
    const std::u16string text = u"ABCDEFGHIJ";
    const GUIContent label(reinterpret_cast<const UInt16*>(text.data()), int(text.size()), nullptr);
    style.m_Padding = {2, 3, 4, 5};
    style.m_WordWrap = true;
    float minWidth = 0, maxWidth = 0;
    // With word wrap, the minimum is expected at 32 plus the 5 pixels of horizontal padding and
    // the maximum at the whole line, 100 + 5.
    style.CalcMinMaxWidth(label, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 32 + 5);
    EXPECT_EQ(maxWidth, 100 + 5);
    style.m_WordWrap = false;
    // Without wrapping, the minimum is the whole line as well.
    style.CalcMinMaxWidth(label, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 100 + 5);

    const float lineHeight = style.GetLineHeight();
    // Empty content still measures one line plus the 9 pixels of vertical padding in height, and
    // the 5 pixels of horizontal padding in width.
    EXPECT_EQ(style.CalcSize(GUIContent()), Vector2f(5, 9 + lineHeight)); // nothing: one line high
    Texture2D* image = MakeTexture(40, 30);
    style.m_ImagePosition = GUIStyle::kImageAbove;
    // With the image above, the expected width 100 + 5 comes from the text, which is wider than
    // the 40-pixel image; the height stacks image, padding and text.
    const Vector2f above = style.CalcSize(GUIContent(label.text.GetUnits(), 10, image));
    EXPECT_EQ(above.x, 100 + 5);
    EXPECT_EQ(above.y, 30 + 9 + style.LayoutContent(Rectf(), label).mesh->GetTextRect().height);
    style.m_FixedWidth = 50;
    style.m_FixedHeight = 60;
    // Fixed sizes replace the measured ones, and CalcHeight returns the fixed height even for a
    // width of 10.
    EXPECT_EQ(style.CalcSize(label), Vector2f(50, 60));
    EXPECT_EQ(style.CalcHeight(label, 10), 60);
}

// Positions inside the rectangle reach the opaque texels, outside the transparent border; no area, no NaN.
TEST_F(GUIStyleTest, ClipMatrixMapsTheRectangleToTheOpaqueTexels)
{
    struct Case
    {
        Rectf rect;
        Vector2f point;
        float u, v;
    };
    // The first two cases land on the edges of the opaque texels. A point 10 pixels left of the
    // rectangle lands at 0.0625 - 10 * 0.00875, on the border side. Zero width, negative height
    // and NaN width all map to 0.
    const Case cases[] = {
        {Rectf(10, 20, 100, 50), Vector2f(10, 20), 0.0625F, 0.0625F},
        {Rectf(10, 20, 100, 50), Vector2f(110, 70), 0.9375F, 0.9375F},
        {Rectf(10, 20, 100, 50), Vector2f(0, 20), 0.0625F - 10 * 0.00875F, 0.0625F},
        {Rectf(10, 20, 0, 50), Vector2f(10, 20), 0, 0},
        {Rectf(10, 20, 100, -1), Vector2f(50, 30), 0, 0},
        {Rectf(10, 20, std::nanf(""), 50), Vector2f(50, 30), 0, 0},
    };
    for (const Case& c : cases)
    {
        const Matrix4x4f m = ComputeGUIClipTextureMatrix(c.rect);
        const Vector3f p = m.MultiplyPoint3(Vector3f(c.point.x, c.point.y, 0));
        EXPECT_NEAR(p.x, c.u, 1e-6F) << c.rect.x << " " << c.rect.width;
        EXPECT_NEAR(p.y, c.v, 1e-6F);
        // The third coordinate and w stay 1 for every rectangle.
        EXPECT_EQ(m.m_Data[14], 1.0F);
        EXPECT_EQ(m.m_Data[15], 1.0F);
    }
}

// Without any font the style says so once per lookup and measures nothing.
TEST_F(GUIStyleTest, MissingFontIsLogged)
{
    // Both the GUI default and the text generator's default are cleared, so no font is found.
    GUIStyle::SetDefaultFont(nullptr);
    TextMeshGenerator2::SetDefaultFontForTests(nullptr);
    EXPECT_EQ(style.GetCurrentFont(), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't load default font or font material!"));
    log.Clear();
}
