#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/BoxFont.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/LogCapture.h"

namespace
{
// A rectangle font with a material: letters advance 10 with an 8 x 12 quad hanging from the pen, line height 16.
class GUITextTest : public CullingSceneTest
{
protected:
    LogCapture log;
    Font* font = nullptr;
    GUIText* text = nullptr;

    void SetUp() override
    {
        CullingSceneTest::SetUp();
        font = MakeBoxFont();
        font->SetDefaultMaterial(PPtr<Vezud::Material>(ProduceObject<Vezud::Material>()));
        text = CreateGameObject("Text", "Transform", "GUIText", nullptr)->QueryComponent<GUIText>();
        TransformOf(text->GetGameObjectPtr()).SetPosition(Vector3f(0.5F, 0.5F, 0));
        text->SetFont(font);
        text->SetText("abcd");
        log.Clear();
    }
    void TearDown() override
    {
        GUIText::CleanupClass();
        CullingSceneTest::TearDown();
    }
    // The first line of every message so far, each ending in a line feed; the capture is emptied.
    std::string TakeMessages()
    {
        std::string messages;
        for (const LogCapture::Entry& entry : log.Entries())
            messages += entry.text.substr(0, entry.text.find('\n')) + "\n";
        log.Clear();
        return messages;
    }
    Rectf ScreenRect() { return text->GetScreenRect(Rectf(0, 0, 480, 320)); }
};
} // namespace

// Pixel correct: the block's upper left (anchor 0) on the rounded pixel of the position plus the offset.
TEST_F(GUITextTest, PixelCorrectTextIsAnchoredOnAWholePixel)
{
    text->SetPixelOffset(Vector2f(0.4F, 0));
    EXPECT_EQ(ScreenRect(), Rectf(240, 160 - 16, 40, 16));
    text->SetPixelOffset(Vector2f(0.6F, 0));
    EXPECT_EQ(ScreenRect().x, 241.0F);
    // Anchor 4 centres the block on the anchor.
    text->SetAnchor(4);
    text->SetPixelOffset(Vector2f(0, 0));
    EXPECT_EQ(ScreenRect(), Rectf(220, 152, 40, 16));
    text->SetText("");
    EXPECT_EQ(ScreenRect(), Rectf());
    EXPECT_EQ(TakeMessages(), "");
}

// Not pixel correct: the block scales with the transform; the pixel offset still moves it by whole pixels.
TEST_F(GUITextTest, ScaledTextFollowsTheTransformsScale)
{
    text->SetPixelCorrect(false);
    const Rectf single = ScreenRect();
    TransformOf(text->GetGameObjectPtr()).SetLocalScale(Vector3f(2, 2, 1));
    const Rectf doubled = ScreenRect();
    EXPECT_FLOAT_EQ(doubled.width, 2 * single.width);
    EXPECT_FLOAT_EQ(doubled.height, 2 * single.height);
    EXPECT_FLOAT_EQ(doubled.x, 240.0F);
    text->SetPixelOffset(Vector2f(48, 0));
    EXPECT_FLOAT_EQ(ScreenRect().x, 288.0F);
    EXPECT_EQ(TakeMessages(), "");
}

// Size and style overrides on a font that is not dynamic: an error, and the element's fields are cleared.
TEST_F(GUITextTest, OverridesOnAFontThatIsNotDynamicAreCleared)
{
    text->SetFontSize(20);
    text->SetFontStyle(1);
    const Rectf rect = ScreenRect();
    EXPECT_EQ(TakeMessages(), "Font size and style overrides are only supported for dynamic fonts.\n");
    EXPECT_EQ(text->GetFontSize(), 0);
    EXPECT_EQ(text->GetFontStyle(), 0);
    EXPECT_EQ(ScreenRect(), rect);
    EXPECT_EQ(TakeMessages(), "");
}

// The element's material, else its font's; without a font the built-in one is fetched, and while it cannot be
// loaded every call says so and measures nothing.
TEST_F(GUITextTest, MaterialAndDefaultFontFallbacks)
{
    EXPECT_EQ(text->GetMaterial(), font->GetDefaultMaterialPPtr().Get());
    Vezud::Material* own = ProduceObject<Vezud::Material>();
    text->SetMaterial(own);
    EXPECT_EQ(text->GetMaterial(), own);
    text->SetFont(nullptr);
    EXPECT_EQ(ScreenRect(), Rectf());
    EXPECT_EQ(ScreenRect(), Rectf());
    const std::string missing = "The resource Arial.ttf could not be loaded from the resource file!\n"
                                "Couldn't load default font!\n";
    EXPECT_EQ(TakeMessages(), missing + missing);
    EXPECT_EQ(GUIText::GetDefaultFont(), nullptr);
}
