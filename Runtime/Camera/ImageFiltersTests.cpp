/*
 * Runs the camera's image-filter chain on a 32 x 32 headless GL target and checks six things: the
 * order filters run in, how textures ping-pong between them, the after-opaque stage, which depth
 * buffer a blit binds, the refusal when non-power-of-two render textures are missing, and the
 * static blit helpers. Every filter is RecordFilter. It appends its behaviour, source and
 * destination to g_Calls and then runs g_Action, so a test sets g_Action, calls RenderFrame and
 * inspects g_Calls. SetUp installs a device, render-texture hooks, the buffer pool and a script
 * mapper, and TearDown removes them in reverse order and restores the saved graphics caps. Pixel
 * reads the centre pixel with each channel reduced to 0 or 1.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureHooks.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
// One recorded filter invocation; tests compare its texture pointers by identity to trace the
// ping-pong.
struct FilterCall
{
    Vezud::Component* behaviour;
    RenderTexture* source;
    RenderTexture* destination;
};

// Cleared in SetUp and at the start of each loop iteration, and read in call order.
std::vector<FilterCall> g_Calls;
// What every filter does after its call is recorded.
std::function<void(RenderTexture*, RenderTexture*)> g_Action;

// Has the ImageFilter::RenderFunction signature, so it can serve as every filter's render. It
// records before running g_Action, so inside the action g_Calls.size() already counts the current
// call. The depth test relies on this: a size of 1 means the first call.
void RecordFilter(Vezud::Component* behaviour, RenderTexture* source, RenderTexture* destination)
{
    g_Calls.push_back({behaviour, source, destination});
    if (g_Action)
        g_Action(source, destination);
}

// SetUp registers this shader with the mapper under "Hidden/BlitCopy", and the multi-tap test
// looks it up by that name. ZTest Always with ZWrite off lets a full-screen quad overwrite the
// target whatever its depth holds.
const char* const kCopyShader =
    "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Texture\", Any) = \"white\" {} } "
    "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } "
    "SetTexture [_MainTex] { combine texture } } } }";

// The size of the context, the window, the hooks and the viewports; Pixel samples at (16, 16).
constexpr int kSize = 32;

// Render-texture hook that reports the camera as 32 x 32 pixels, so the chain's temporaries match
// the screen.
bool CameraPixelSize(float& width, float& height)
{
    width = height = float(kSize);
    return true;
}

// Render-texture hook that reports a back-buffer viewport at origin 0,0 sized 32 x 32.
bool BackBufferViewport(int viewport[4])
{
    viewport[0] = viewport[1] = 0;
    viewport[2] = viewport[3] = kSize;
    return true;
}

// A camera clearing to red on a 32 x 32 headless target, the temporary-texture pool and the copy shader.
class ImageFiltersTest : public CullingSceneTest
{
protected:
    HeadlessGL context{kSize, kSize};
    // Captured when the fixture is constructed, before SetUp creates a device. TearDown writes it
    // back, which undoes edits such as npotRT = 0.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    // Stays null if SetUp stops before creating the device; TearDown then returns early.
    GfxDevice* device = nullptr;
    ScriptMapper* mapper = nullptr;
    Vezud::GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    // Collects log output; tests read it with Take.
    LogCapture log;

    void SetUp() override
    {
        // The filter check comes after the device is installed but before CullingSceneTest::SetUp.
        // TearDown checks renderManager against null to tell whether the scene part needs undoing.
        VEZUD_REQUIRE_GL(context);
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        if (!ImageFilters::CanUseFilters())
            GTEST_SKIP() << "no non-power-of-two render textures";
        CullingSceneTest::SetUp();
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
        // Static, so the hook table stays valid after SetUp returns until TearDown clears the
        // hooks.
        static const RenderTextureHooks hooks = {&CameraPixelSize, &BackBufferViewport};
        SetRenderTextureHooks(&hooks);
        CreateRenderBufferManager();
        mapper = ProduceObject<ScriptMapper>();
        ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, mapper);
        Vezud::Material* copy = Vezud::Material::CreateWithShaderText(kCopyShader, 0);
        ASSERT_NE(copy, nullptr);
        mapper->AddShader(copy->GetShader(), "Hidden/BlitCopy");

        // Transform, Camera, then four components whose places order the filters.
        cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Transform is component 0 and Camera is component 1, so these four probes sit at indexes
        // 2 to 5 and Filter(i) picks them by place.
        for (int i = 0; i < 4; ++i)
            cameraObject->AddComponentInternal(ProduceObject<RendererMessageProbe>());
        camera = cameraObject->QueryComponent<Camera>();
        // A red clear fills the camera's texture with a colour distinct from RenderFrame's green
        // screen clear. A red pixel then shows that the camera's output reached the screen.
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        // Both globals outlive each test, so they are reset here.
        g_Calls.clear();
        g_Action = nullptr;
    }
    void TearDown() override
    {
        // Cleared first, because test lambdas capture locals by reference.
        g_Action = nullptr;
        if (device == nullptr)
            return;
        if (renderManager != nullptr)
        {
            // Unbinds any render texture before the pool and the hooks are destroyed.
            RenderTexture::SetActive(nullptr, -1);
            // Also forgets the once-only message, so the next test can log it again.
            ImageFilters::CleanupClass();
            DestroyRenderBufferManager();
            SetRenderTextureHooks(nullptr);
            ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, nullptr);
            CullingSceneTest::TearDown();
        }
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }

    // Builds a fresh value on each call; RemoveImageFilter is handed such a rebuilt value, not the
    // object that was added.
    ImageFilter Filter(int componentIndex, bool afterOpaque = false)
    {
        ImageFilter filter;
        filter.behaviour = cameraObject->GetComponentPtrAtIndex(componentIndex);
        filter.render = &RecordFilter;
        filter.afterOpaque = afterOpaque;
        return filter;
    }
    // Maps a recorded behaviour back to its component place, or returns -1 if it is not on the
    // camera object.
    int IndexOf(Vezud::Component* behaviour)
    {
        for (int i = 0; i < cameraObject->GetComponentCount(); ++i)
            if (cameraObject->GetComponentPtrAtIndex(i) == behaviour)
                return i;
        return -1;
    }
    void RenderFrame()
    {
        RenderTexture::SetActive(nullptr, -1);
        device->SetViewport(0, 0, kSize, kSize);
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        // Green marks the screen before the cameras draw, so a green result means no camera image
        // was copied out.
        device->Clear(kGfxClearAll, green, 1.0f, 0);
        renderManager->RenderOnscreenCameras();
        RenderTexture::SetActive(nullptr, -1);
        // Makes drawing complete before the ReadPixel calls in Pixel.
        device->Finish();
    }
    std::vector<int> Pixel()
    {
        unsigned char rgba[4];
        context.ReadPixel(kSize / 2, kSize / 2, rgba);
        // Dividing by 128 maps 0 to 127 to 0 and 128 to 255 to 1; for example, 255 red gives 1.
        return {rgba[0] / 128, rgba[1] / 128, rgba[2] / 128};
    }
    void FillBlue(RenderTexture* target)
    {
        // A null target means the screen (used by the Blit test); only the colour buffer is
        // cleared, depth is kept.
        ImageFilters::SetBlitTarget(target);
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearColor, blue, 1.0f, 0);
    }
};
} // namespace

// Filters run by their components' places (2, 3, 5) whatever the order they joined in; an after-opaque one
// keeps its own list, and a removed one leaves.
TEST_F(ImageFiltersTest, FiltersRunInTheOrderOfTheirComponents)
{
    ImageFilters& filters = camera->GetImageFilters();
    // Added in the order 5, 2, 3. The after-opaque filter on component 4 runs before the rest, and
    // the after-everything list runs by component place, giving 4, 2, 3, 5.
    filters.AddImageFilter(Filter(5));
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(3));
    filters.AddImageFilter(Filter(4, true));
    ASSERT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    // Each filter copies its source, so the chain still produces a full image.
    g_Action = [](RenderTexture* source, RenderTexture* destination) { ImageFilters::BlitCopy(source, destination); };
    RenderFrame();
    std::vector<int> order;
    for (const FilterCall& call : g_Calls)
        order.push_back(IndexOf(call.behaviour));
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 5}));

    // Removing 3 and 4 leaves the after-everything list [2, 5], so its second entry is component
    // 5.
    filters.RemoveImageFilter(Filter(3));
    filters.RemoveImageFilter(Filter(4, true));
    EXPECT_FALSE(filters.HasAfterOpaqueFilters());
    ASSERT_EQ(filters.GetAfterEverythingFilters().size(), 2u);
    EXPECT_EQ(IndexOf(filters.GetAfterEverythingFilters()[1].behaviour), 5);
}

// One filter reads the camera's own texture (with depth) and writes the destination; three ping-pong through a
// second temporary and the camera's texture. Each copies, so the red clear reaches the screen, and every
// temporary goes back to the pool.
TEST_F(ImageFiltersTest, AfterEverythingFiltersPingPongIntoTheDestination)
{
    g_Action = [](RenderTexture* source, RenderTexture* destination) { ImageFilters::BlitCopy(source, destination); };
    // Filters are removed at the end of each pass, so the count-3 run starts from an empty chain.
    for (int count : {1, 3})
    {
        SCOPED_TRACE(count);
        g_Calls.clear();
        ImageFilters& filters = camera->GetImageFilters();
        for (int i = 0; i < count; ++i)
            filters.AddImageFilter(Filter(2 + i));
        RenderFrame();
        ASSERT_EQ(g_Calls.size(), size_t(count));
        // With three filters, the textures go first→other, other→first, then first→screen. With
        // one filter, first→screen directly.
        RenderTexture* first = g_Calls[0].source;
        ASSERT_NE(first, nullptr);
        // Only the camera's own texture carries a depth buffer; the second temporary has none.
        EXPECT_NE(first->GetDepthFormat(), 0);
        EXPECT_EQ(g_Calls.back().source, first);
        EXPECT_EQ(g_Calls.back().destination, nullptr);
        if (count == 3)
        {
            RenderTexture* other = g_Calls[0].destination;
            ASSERT_NE(other, nullptr);
            EXPECT_NE(other, first);
            EXPECT_EQ(other->GetDepthFormat(), 0);
            EXPECT_EQ(g_Calls[1].source, other);
            EXPECT_EQ(g_Calls[1].destination, first);
        }
        EXPECT_EQ(Pixel(), (std::vector<int>{1, 0, 0}));
        // Every temporary taken during the frame went back to the pool.
        EXPECT_EQ(RenderBufferManagerInstance()->GetTakenCount(), 0);
        for (int i = 0; i < count; ++i)
            filters.RemoveImageFilter(Filter(2 + i));
    }
}

// An after-opaque filter alone writes the second texture, which the end of the camera copies to the screen.
TEST_F(ImageFiltersTest, AfterOpaqueFiltersAloneEndWithTheCopy)
{
    camera->GetImageFilters().AddImageFilter(Filter(2, true));
    // Ignores the source and writes blue into the destination. A blue screen shows that the
    // camera's end copy came from that second texture.
    g_Action = [this](RenderTexture*, RenderTexture* destination) { FillBlue(destination); };
    RenderFrame();
    ASSERT_EQ(g_Calls.size(), 1u);
    ASSERT_NE(g_Calls[0].source, nullptr);
    ASSERT_NE(g_Calls[0].destination, nullptr);
    EXPECT_NE(g_Calls[0].source, g_Calls[0].destination);
    EXPECT_EQ(Pixel(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(RenderBufferManagerInstance()->GetTakenCount(), 0);
}

// Inside a filter, a blit into the call's own destination of the source's size keeps the camera's depth buffer;
// another texture binds its own.
TEST_F(ImageFiltersTest, ABlitIntoTheChainsDestinationKeepsTheDepthBuffer)
{
    ImageFilters& filters = camera->GetImageFilters();
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(3));
    RenderTexture* other = ProduceObject<RenderTexture>();
    other->SetWidth(kSize);
    other->SetHeight(kSize);
    std::vector<void*> depths;
    g_Action = [&](RenderTexture* source, RenderTexture* destination)
    {
        // Acts only in the first of the two calls, whose destination is a same-size temporary
        // rather than the screen.
        if (g_Calls.size() != 1)
            return;
        // depths[0] is the depth bound for the chain's destination and depths[1] is the source's
        // own. depths[2] and depths[3] are the same for the unrelated texture.
        ImageFilters::SetBlitTarget(destination);
        depths.push_back(device->GetActiveRenderDepthSurface());
        depths.push_back(source->GetDepthSurface());
        ImageFilters::SetBlitTarget(other);
        depths.push_back(device->GetActiveRenderDepthSurface());
        depths.push_back(other->GetDepthSurface());
    };
    RenderFrame();
    ASSERT_EQ(depths.size(), 4u);
    EXPECT_NE(depths[1], nullptr);
    EXPECT_EQ(depths[0], depths[1]);
    EXPECT_EQ(depths[2], depths[3]);
    EXPECT_NE(depths[2], depths[1]);
    // Not from the pool, so the test destroys it itself.
    Object::DestroyLocked(other);
}

// Without non-power-of-two render textures the camera renders without its filters and says so once.
TEST_F(ImageFiltersTest, WithoutRenderTexturesFiltersAreRefusedOnce)
{
    camera->GetImageFilters().AddImageFilter(Filter(2));
    // Lowered after the filter is added; Prepare checks it every frame. TearDown restores the
    // caps.
    GetGraphicsCaps().npotRT = 0;
    RenderFrame();
    // Two frames, to show the message is logged once and not once per frame.
    RenderFrame();
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(Pixel(), (std::vector<int>{1, 0, 0}));
    const std::string text = log.Take();
    const std::string message = "can't use image filters (npot-RT are not supported or RT are disabled completely)";
    EXPECT_NE(text.find(message), std::string::npos) << text;
    // Given that the message was found, equal first and last positions mean it appears exactly
    // once.
    EXPECT_EQ(text.find(message), text.rfind(message)) << text;
}

// White quads through a red-only and a green-only pass over blue: pass -1 draws both, a pass out of range draws
// nothing and logs; the matrices come back either way.
TEST_F(ImageFiltersTest, BlitDrawsEveryPassOrTheOneAsked)
{
    // The two passes write only red and only green. Over blue, pass -1 gives {1, 1, 1}, pass 1
    // gives {0, 1, 1}, and pass 3 does not exist, so the pixel stays {0, 0, 1}.
    Vezud::Material* material = Vezud::Material::CreateWithShaderText(
        "Shader \"TwoPasses\" { SubShader { Pass { ZTest Always Cull Off ColorMask R } "
        "Pass { ZTest Always Cull Off ColorMask G } } }",
        0);
    ASSERT_NE(material, nullptr);
    // Saved so each case can check that Blit puts the projection back.
    const Matrix4x4f projection = device->GetProjectionMatrix();
    const struct
    {
        int pass;
        std::vector<int> expected;
    } cases[] = {{-1, {1, 1, 1}}, {1, {0, 1, 1}}, {3, {0, 0, 1}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pass);
        FillBlue(nullptr);
        // A null source and a null destination draw straight to the screen, with setTarget true.
        ImageFilters::Blit(nullptr, nullptr, material, c.pass, true);
        device->Finish();
        EXPECT_EQ(Pixel(), c.expected);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(device->GetProjectionMatrix().m_Data[i], projection.m_Data[i]);
    }
    const std::string text = log.Take();
    EXPECT_NE(text.find("Invalid pass number for Graphics.Blit"), std::string::npos) << text;
    // The out-of-range pass is the only case that logs, so "Invalid" appears exactly once.
    EXPECT_EQ(text.find("Invalid"), text.rfind("Invalid")) << text;
}

// A multi-tap blit shifts unit 0 by its offset in source texels: half the width brings the right half's yellow to
// the left.
TEST_F(ImageFiltersTest, MultiTapOffsetsAreInSourceTexels)
{
    RenderTexture* source =
        RenderBufferManagerInstance()->GetTempBuffer(kSize, kSize, 0, RenderTexture::kFormatDefault, false, false, 1);
    ASSERT_NE(source, nullptr);
    // The source starts red; a green-only quad over its right half turns that half yellow.
    RenderTexture::SetActive(source, -1);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    Vezud::Material* green = Vezud::Material::CreateWithShaderText(
        "Shader \"G\" { SubShader { Pass { ZTest Always Cull Off ColorMask G } } }", 0);
    ASSERT_NE(green, nullptr);
    {
        // The right half of the unit square.
        Matrix4x4f ortho;
        // An orthographic unit square, so the quad from x = 0.5 to x = 1 covers the right half.
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(ortho);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetWorldMatrix(Matrix4x4f::identity);
        green->SetPass(0);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetColor(white);
        device->ImmediateBegin(kPrimitiveQuads);
        device->ImmediateVertex(0.5f, 0.0f, 0.1f);
        device->ImmediateVertex(0.5f, 1.0f, 0.1f);
        device->ImmediateVertex(1.0f, 1.0f, 0.1f);
        device->ImmediateVertex(1.0f, 0.0f, 0.1f);
        device->ImmediateEnd();
    }
    Vezud::Material* copy = Vezud::Material::CreateFromShader(mapper->FindShader("Hidden/BlitCopy"), 0);
    ASSERT_NE(copy, nullptr);
    // At x = 8 (kSize / 4), offset 0 samples x = 8, which is red {1, 0, 0}. Offset 16, half the
    // width, samples x = 24, which is yellow {1, 1, 0}.
    for (float offset : {0.0f, 16.0f})
    {
        SCOPED_TRACE(offset);
        const Vector2f offsets[1] = {Vector2f(offset, 0.0f)};
        ImageFilters::BlitMultiTap(source, nullptr, copy, offsets, 1);
        device->Finish();
        unsigned char rgba[4];
        context.ReadPixel(kSize / 4, kSize / 2, rgba);
        EXPECT_EQ((std::vector<int>{rgba[0] / 128, rgba[1] / 128, rgba[2] / 128}),
                  (std::vector<int>{1, offset > 0.0f ? 1 : 0, 0}));
    }
    // Returns the pooled source so no texture stays taken.
    RenderBufferManagerInstance()->ReleaseTempBuffer(source);
}
