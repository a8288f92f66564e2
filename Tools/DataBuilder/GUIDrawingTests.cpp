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
        const std::string reference = std::string(VEZUD_CONTENT_FOLDER "/../Tools/DataBuilder/TestData/") + name;
        if (std::getenv("VEZUD_WRITE_REFERENCE_IMAGES"))
        {
            ASSERT_TRUE(SaveImageToPNGFile(frame, reference));
        }
        Image expected;
        std::string error;
        ASSERT_TRUE(LoadPNGFileToImage(reference, expected, error))
            << error << " (VEZUD_WRITE_REFERENCE_IMAGES=1 writes it from this frame)";
        ASSERT_EQ(expected.GetWidth(), kWidth);
        ASSERT_EQ(expected.GetHeight(), kHeight);
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int i = 0; i < kWidth * 4; ++i)
                worst = std::max(worst, std::abs(int(frame.GetRowPtr(y)[i]) - int(expected.GetRowPtr(y)[i])));
        EXPECT_LE(worst, 2) << name;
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
