// GUI elements and GUI styles drawn with the built-in GUI shaders of the built data, on a headless device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/GUIStyleResources.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Testing/BuiltShadersOnDevice.h"
#include "Testing/ReferenceImage.h"

namespace
{
constexpr int kWidth = 96;
constexpr int kHeight = 48;

// A pixel (rows from the bottom) within 6 of its colour: the doubled grey tint rounds a few steps up.
void ExpectPixel(const Image& frame, int x, int y, int r, int g, int b, const char* what)
{
    const UInt8* p = frame.GetRowPtr(y) + x * 4;
    EXPECT_TRUE(std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6)
        << what << " at (" << x << ", " << y << "): " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}
bool Lit(const Image& frame, int x, int y)
{
    const UInt8* p = frame.GetRowPtr(y) + x * 4;
    return p[0] > 64 || p[1] > 64 || p[2] > 64;
}
// Lit pixels inside and outside a rectangle given from the bottom left.
void CountLit(const Image& frame, const Rectf& rect, int& inside, int& outside)
{
    inside = outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Lit(frame, x, y))
            {
                const bool in = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                ++(in ? inside : outside);
            }
}

// A 96 x 48 frame over the built data with a render manager of the frame's size; the GUI state reset afterwards.
class GUIDrawingOnDevice : public BuiltShadersOnDevice
{
protected:
    GUIDrawingOnDevice()
        : BuiltShadersOnDevice(kWidth, kHeight)
    {
    }
    RenderManager* renderManager = nullptr;

    void SetUp() override
    {
        BuiltShadersOnDevice::SetUp();
        if (device == nullptr)
            return;
        InitializeBuiltinResources();
        CreateBuiltinTextures([](float) { return 0.0F; });
        renderManager = ProduceObject<RenderManager>();
        renderManager->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        const float clear[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, clear, 1.0F, 0);
    }
    void TearDown() override
    {
        if (device != nullptr)
            ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, nullptr);
        TextMeshGenerator2::DiscardAll();
        GUIStyle::ResetGlobals();
        BuiltShadersOnDevice::TearDown();
    }
    void Grab(Image& frame)
    {
        device->Finish();
        EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(device->GrabScreen(0, 0, kWidth, kHeight, frame.GetImageData()));
    }
    // The frame against its committed reference, within 2 per channel.
    static void ExpectReference(const Image& frame, const char* name)
    {
        EXPECT_EQ(CompareWithReferenceImage(
                      frame, VEZUD_CONTENT_FOLDER "/../Tools/DataBuilder/TestData/" + std::string(name), 2),
                  "");
    }
};

// The panel's corners by their bottom-left pixel; each is 4 x 4 at any size.
void ExpectPanel(const Image& frame, int x, int y, int width, int height)
{
    struct Corner
    {
        int x, y, r, g, b;
        const char* name;
    };
    const Corner corners[] = {{x, y + height - 4, 220, 40, 40, "top left"},
                              {x + width - 4, y + height - 4, 40, 200, 40, "top right"},
                              {x, y, 40, 80, 220, "bottom left"},
                              {x + width - 4, y, 230, 200, 40, "bottom right"}};
    for (const Corner& c : corners)
    {
        ExpectPixel(frame, c.x, c.y, c.r, c.g, c.b, c.name);
        ExpectPixel(frame, c.x + 3, c.y + 3, c.r, c.g, c.b, c.name);
    }
    ExpectPixel(frame, x + 4, y, 110, 110, 120, "bottom edge");
    ExpectPixel(frame, x, y + 4, 110, 110, 120, "left edge");
    ExpectPixel(frame, x + width / 2, y + height / 2, 235, 235, 225, "middle");
    EXPECT_FALSE(Lit(frame, x - 1, y)) << "left of the panel";
    EXPECT_FALSE(Lit(frame, x + width, y + height - 1)) << "right of the panel";
}
} // namespace

// A camera's GUI layer draws a pixel-correct text inside its screen rectangle and a bordered panel at two sizes whose
// corners keep their pixel size.
TEST_F(GUIDrawingOnDevice, LayerDrawsTextAtItsAnchorAndPanelsWithUnstretchedCorners)
{
    Texture2D* panel = Load<Texture2D>(VEZUD_BUILD_DATA "/sharedassets0.assets", 20);
    ASSERT_NE(panel, nullptr);
    Vezud::GameObject* camera = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
    GUIText* text = CreateGameObject("Title", "Transform", "GUIText", nullptr)->QueryComponent<GUIText>();
    text->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0.25F, 0.5F, 0));
    text->SetText("Ag");
    text->SetAnchor(4);
    const struct
    {
        Rectf inset;
        float z;
    } panels[] = {{Rectf(52, 4, 16, 16), 1}, {Rectf(70, 4, 24, 40), 2}};
    for (const auto& p : panels)
    {
        Vezud::GameObject* gameObject = CreateGameObject("Panel", "Transform", "GUITexture", nullptr);
        gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, p.z));
        gameObject->QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 1));
        GUITexture* element = gameObject->QueryComponent<GUITexture>();
        element->SetTexture(panel);
        element->SetBorders(4, 4, 4, 4);
        element->SetPixelInset(p.inset);
    }
    camera->QueryComponent<GUILayer>()->Render();
    Image frame(kWidth, kHeight, kTexFormatRGBA32);
    Grab(frame);

    ExpectPanel(frame, 52, 4, 16, 16);
    ExpectPanel(frame, 70, 4, 24, 40);
    const Rectf textRect = text->GetScreenRect(Rectf(0, 0, kWidth, kHeight));
    EXPECT_NEAR(textRect.x + textRect.width * 0.5F, 24, 1);
    EXPECT_NEAR(textRect.y + textRect.height * 0.5F, 24, 1);
    int inside = 0, outside = 0;
    CountLit(frame, Rectf(0, 0, 50, kHeight), inside, outside);
    EXPECT_GT(inside, 20);
    CountLit(frame, Rectf(textRect.x - 1, textRect.y - 1, textRect.width + 2, textRect.height + 2), inside, outside);
    EXPECT_GT(inside, 20);
    ExpectReference(frame, "GUIElementsFrame.png");
}

namespace
{
void RedTexel(int, int, int, int, UInt8* p)
{
    p[0] = 200, p[1] = 40, p[2] = 40, p[3] = 255;
}
void GreenTexel(int, int, int, int, UInt8* p)
{
    p[0] = 40, p[1] = 180, p[2] = 60, p[3] = 255;
}

// Styles drawn in GUI space (y down) over the whole frame, the clip rectangle the frame unless a test sets one.
class GUIStyleOnDevice : public GUIDrawingOnDevice
{
protected:
    GUIStyle style;

    void SetUp() override
    {
        GUIDrawingOnDevice::SetUp();
        if (device == nullptr)
            return;
        Matrix4x4f projection;
        projection.SetOrtho(0, float(kWidth), float(kHeight), 0, -1, 100);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f());
        device->SetWorldMatrix(Matrix4x4f());
        GUIStyle::SetClipRect(Rectf(0, 0, kWidth, kHeight));
        style.m_Normal.background = PPtr<Texture>(CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &RedTexel, false));
        style.m_Hover.background = PPtr<Texture>(CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &GreenTexel, false));
        style.m_Normal.textColor = style.m_Hover.textColor = ColorRGBAf(1, 1, 1, 1);
    }
    // A frame rectangle (rows from the bottom) of a GUI rectangle.
    static Rectf OnFrame(const Rectf& gui) { return Rectf(gui.x, kHeight - gui.y - gui.height, gui.width, gui.height); }
};
} // namespace

// Each state shows its own background, in the process's first engine session and again after a restart (the
// property IDs of the second session are new).
TEST_F(GUIStyleOnDevice, NormalAndHoveredStatesShowTheirBackgrounds)
{
    const UInt16 none[1] = {0};
    const GUIContent empty(none, 0, nullptr);
    Image frame(kWidth, kHeight, kTexFormatRGBA32);
    for (const char* session : {"first session", "after a restart"})
    {
        SCOPED_TRACE(session);
        if (session[0] == 'a')
        {
            TearDown();
            SetUp();
        }
        style.Draw(Rectf(4, 4, 40, 16), empty, false, false, false, false);
        style.Draw(Rectf(52, 4, 40, 16), empty, true, false, false, false);
        Grab(frame);
        ExpectPixel(frame, 4, kHeight - 5, 200, 40, 40, "normal, top left");
        ExpectPixel(frame, 24, kHeight - 12, 200, 40, 40, "normal, middle");
        ExpectPixel(frame, 60, kHeight - 12, 40, 180, 60, "hovered, middle");
        EXPECT_FALSE(Lit(frame, 3, kHeight - 12)) << "left of the normal style";
        EXPECT_FALSE(Lit(frame, 48, kHeight - 12)) << "between the two";
        EXPECT_FALSE(Lit(frame, 24, kHeight - 21)) << "below the normal style";
    }
    ExpectReference(frame, "GUIStyleStates.png");
}

// A clipping style's text overflowing its content rectangle shows only inside it; a clip rectangle without area
// lets nothing through, background or text.
TEST_F(GUIStyleOnDevice, ClippingKeepsTextInsideTheContentRectangle)
{
    style.m_Normal.background = PPtr<Texture>();
    style.m_Clipping = 1;
    style.m_Padding = GUIRectOffset{3, 3, 2, 2};
    const UInt16 units[] = {'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W'};
    const GUIContent text(units, 12, nullptr);
    const Rectf position(10, 8, 40, 30);
    style.Draw(position, text, false, false, false, false);
    Image frame(kWidth, kHeight, kTexFormatRGBA32);
    Grab(frame);
    int inside = 0, outside = 0;
    CountLit(frame, OnFrame(style.m_Padding.Shrink(position)), inside, outside);
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    ExpectReference(frame, "GUIStyleClippedText.png");

    const float clear[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, clear, 1.0F, 0);
    style.m_Normal.background = style.m_Hover.background;
    for (const Rectf& clip : {Rectf(0, 0, 0, kHeight), Rectf(0, 0, kWidth, 0), Rectf(20, 10, -5, 10)})
    {
        GUIStyle::SetClipRect(clip);
        style.Draw(position, text, false, false, false, false);
        style.Draw(Rectf(0, 0, kWidth, kHeight), text, true, false, false, false);
    }
    Grab(frame);
    CountLit(frame, Rectf(0, 0, kWidth, kHeight), inside, outside);
    EXPECT_EQ(inside, 0) << "drawn through a clip without area";
}

namespace
{
// Pixels of a colour family (within 40 per channel) in the frame, and how many lie outside a GUI rectangle.
void CountColour(const Image& frame, int r, int g, int b, const Rectf& gui, int& inside, int& outside)
{
    inside = outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const UInt8* p = frame.GetRowPtr(y) + x * 4;
            if (std::abs(p[0] - r) > 40 || std::abs(p[1] - g) > 40 || std::abs(p[2] - b) > 40)
                continue;
            const float gy = float(kHeight - 1 - y);
            const bool in = x >= gui.x && x < gui.x + gui.width && gy >= gui.y && gy < gui.y + gui.height;
            ++(in ? inside : outside);
        }
}
} // namespace

// The caret is a one-pixel column of the cursor colour at the index's position, a line high; a selection (in either
// order) fills the span between its two carets behind the text; neither shows without keyboard focus, and a
// disabled GUI draws no cursor.
TEST_F(GUIStyleOnDevice, CaretAndSelectionDrawOnThePlainWhiteTexture)
{
    style.m_Normal.background = style.m_Hover.background = PPtr<Texture>();
    style.m_Padding = GUIRectOffset{2, 2, 2, 2};
    const UInt16 units[] = {'V', 'e', 'z', 'u', 'd'};
    const GUIContent text(units, 5, nullptr);
    const Rectf position(4, 4, 80, 20);
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1);
    const float lineHeight = style.GetLineHeight();
    ASSERT_GT(lineHeight, 4.0F);
    Image frame(kWidth, kHeight, kTexFormatRGBA32);
    const float clear[4] = {0, 0, 0, 1};
    int inside = 0, outside = 0;

    const Vector2f caret = style.GetCursorPixelPosition(position, text, 2);
    style.DrawCursor(position, text, 2, red);
    Grab(frame);
    CountColour(frame, 255, 0, 0, Rectf(caret.x, caret.y, 1, lineHeight), inside, outside);
    EXPECT_EQ(inside, int(lineHeight));
    EXPECT_EQ(outside, 0);

    const Vector2f first = style.GetCursorPixelPosition(position, text, 1);
    const Vector2f last = style.GetCursorPixelPosition(position, text, 3);
    const Rectf span(first.x, first.y, last.x - first.x + 1, lineHeight);
    int forward = 0;
    for (const int order : {0, 1})
    {
        device->Clear(kGfxClearAll, clear, 1.0F, 0);
        style.DrawWithTextSelection(position, text, false, false, false, true, false, order ? 3 : 1, order ? 1 : 3, red,
                                    blue);
        Grab(frame);
        CountColour(frame, 0, 0, 255, span, inside, outside);
        EXPECT_GT(inside, int(span.width * span.height) / 2) << "order " << order;
        EXPECT_EQ(outside, 0) << "order " << order;
        if (order == 0)
            forward = inside;
        else
            EXPECT_EQ(inside, forward);
    }

    device->Clear(kGfxClearAll, clear, 1.0F, 0);
    style.DrawWithTextSelection(position, text, false, false, false, false, false, 1, 3, red, blue);
    style.DrawWithTextSelection(position, text, false, false, false, true, false, 2, 2, red, blue);
    GUIStyle::SetGUIEnabled(false);
    style.DrawCursor(position, text, 4, red);
    Grab(frame);
    CountColour(frame, 0, 0, 255, Rectf(), inside, outside);
    EXPECT_EQ(outside, 0) << "a selection without keyboard focus";
    CountColour(frame, 255, 0, 0, Rectf(caret.x, caret.y, 1, lineHeight), inside, outside);
    EXPECT_GE(inside, int(lineHeight) / 2) << "the focused caret at 2, partly under the text";
    EXPECT_EQ(outside, 0) << "a cursor of the disabled GUI";
}
