/*
 * Tests the GLES device by recording the GL calls it issues. The fixture sets fixed capabilities,
 * builds a device, and clears recorded calls and log so each test sees only what it triggers. The
 * tests check that state objects are interned, that repeated state sends nothing, and the blend,
 * alpha-test, depth, raster, light, material, fog, scissor and matrix calls, as well as how a
 * depth-only target masks colour. Two more create the device through the creation hook: one with a
 * hook that makes no device, checking the reset of shared state, and one on a headless GL context
 * that clears and reads pixels back.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Testing/GLESRecorder.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
// A device on the recording table, with the calls of its construction already taken.
class RecordedDevice : public ::testing::Test
{
protected:
    GLESRecorder gl;
    LogCapture log;
    // Copied when the fixture is built, before SetUp edits the global caps, and written back in
    // TearDown so no test leaks its caps into another.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        // Eight lights make index 8 the first out of range and account for the eight disables that
        // LightsAndMaterial expects.
        GetGraphicsCaps().maxTexUnits = 2;
        GetGraphicsCaps().maxLights = 8;
        GetGraphicsCaps().isPVRGPU = false;
        device = VEZUD_NEW(GfxDevice, kMemRenderer)();
        // Construction issues its own GL calls and log line; clearing both leaves each test with
        // only its own output.
        gl.Clear();
        log.Clear();
    }
    void TearDown() override
    {
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }

    // Builds a blend description and returns the device's state object for it. Equal descriptions
    // give the same pointer, as StateObjectsAreInterned checks.
    const DeviceBlendState* Blend(int src, int dst, int srcA, int dstA, int alphaTest = kFuncDisabled,
                                  int mask = kColorWriteAll)
    {
        GfxBlendState desc;
        desc.srcBlend = src;
        desc.dstBlend = dst;
        desc.srcBlendAlpha = srcA;
        desc.dstBlendAlpha = dstA;
        desc.alphaTest = static_cast<UInt8>(alphaTest);
        desc.renderTargetWriteMask = static_cast<UInt8>(mask);
        return device->CreateBlendState(desc);
    }
};

GLCall Call(const char* name, std::vector<double> args = {})
{
    return GLCall{name, std::move(args)};
}
} // namespace

TEST_F(RecordedDevice, ConstructionPrintsItsLineAndSetsTheDefaults)
{
    // The fixture already cleared the construction output, so the device is rebuilt to capture its
    // log line and GL calls.
    VezudDelete(device, kMemRenderer);
    device = VEZUD_NEW(GfxDevice, kMemRenderer)();
    EXPECT_EQ(log.Take(), "Creating OpenGLES1.x graphics device\n");
    const GLCalls calls = gl.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("FrontFace", {GL_CW})), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("Hint", {GL_FOG_HINT, GL_NICEST})), calls.end());
    EXPECT_EQ(device->GetFrameStats().screenBytes, 49152);
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[5].x, 1.0F);
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[8].x, 0.0F);
}

TEST_F(RecordedDevice, StateObjectsAreInterned)
{
    EXPECT_EQ(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero), Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero));
    EXPECT_NE(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero), Blend(kBlendOne, kBlendOne, kBlendOne, kBlendZero));
    GfxDepthState depth;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(depth));
    GfxRasterState raster;
    EXPECT_EQ(device->CreateRasterState(raster), device->CreateRasterState(raster));
}

TEST_F(RecordedDevice, BlendStateIsSentOnceAndTheAlphaReferenceReappliesTheTest)
{
    // First use sends the colour mask, blend function, blend enable, and the alpha test with its
    // reference.
    const DeviceBlendState* state = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendZero, kFuncGreater);
    device->SetBlendState(state, 0.5F);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("ColorMask", {1, 1, 1, 1}),
                                  Call("BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), Call("Enable", {GL_BLEND}),
                                  Call("AlphaFunc", {GL_GREATER, 0.5}), Call("Enable", {GL_ALPHA_TEST})}));
    // The same state and reference send nothing. A new reference resends only AlphaFunc and
    // re-enables the test.
    device->SetBlendState(state, 0.5F);
    EXPECT_EQ(gl.Take(), GLCalls{});
    device->SetBlendState(state, 0.25F);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("AlphaFunc", {GL_GREATER, 0.25}), Call("Enable", {GL_ALPHA_TEST})}));
}

TEST_F(RecordedDevice, BlendFactorsDecideWhetherBlendingIsOn)
{
    // The alpha factors count: (One, Zero, One, One) turns blending on although the colour factors
    // plainly copy, while (One, Zero, One, Zero) turns it off.
    device->SetBlendState(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendOne), 0.0F);
    EXPECT_EQ(gl.Named("BlendFunc"), GLCalls{Call("BlendFunc", {GL_ONE, GL_ZERO})});
    EXPECT_EQ(gl.Named("Enable"), GLCalls{Call("Enable", {GL_BLEND})});
    gl.Clear();
    device->SetBlendState(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero), 0.0F);
    EXPECT_EQ(gl.Take(), GLCalls{Call("Disable", {GL_BLEND})});

    // Factors ES 1.1 cannot express: the message, and blending off (already off: nothing sent).
    device->SetBlendState(Blend(kBlendOne, kBlendSrcAlphaSaturate, kBlendOne, kBlendZero), 0.0F);
    EXPECT_TRUE(log.Contains("Blend mode not supported by OpenGLES! Check destination factor"));
    device->SetBlendState(Blend(kBlendSrcColor, kBlendOne, kBlendOne, kBlendZero), 0.0F);
    EXPECT_TRUE(log.Contains("Blend mode not supported by OpenGLES! Check source factor"));
    // Unsupported factors leave blending off, and since it was already off, nothing is sent.
    EXPECT_EQ(gl.Take(), GLCalls{});
    // Codes outside the table are unsupported too, never read past it.
    device->SetBlendState(Blend(kBlendOne, 200, kBlendOne, kBlendZero), 0.0F);
    EXPECT_TRUE(log.Contains("Check destination factor"));
}

TEST_F(RecordedDevice, AlphaTestRuleOfTileBasedGPUs)
{
    struct Case
    {
        bool pvr;
        float ref;
        bool testOn;
    };
    // The test expects a tile-based GPU to drop the alpha test at reference 0.01 but keep it at
    // 0.02, while other GPUs keep it at both.
    for (const Case& c :
         {Case{true, 0.01F, false}, Case{true, 0.02F, true}, Case{false, 0.01F, true}, Case{false, 0.02F, true}})
    {
        GetGraphicsCaps().isPVRGPU = c.pvr;
        // Invalidating and resetting the blend state before each case makes the next SetBlendState
        // send everything again.
        device->InvalidateState();
        device->SetBlendState(nullptr, -1.0F);
        gl.Clear();
        device->SetBlendState(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero, kFuncGreater), c.ref);
        EXPECT_EQ(gl.Named("Enable").size() == 1 && gl.Named("Enable")[0] == Call("Enable", {GL_ALPHA_TEST}), c.testOn)
            << c.pvr << " " << c.ref;
        EXPECT_EQ(gl.Named("Disable").size() == 2, !c.testOn) << c.pvr << " " << c.ref; // BLEND and ALPHA_TEST
    }
}

TEST_F(RecordedDevice, DepthOnlyTargetMasksColourAndClearsOnlyDepth)
{
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = true;
    RenderColorSurface* surface = device->CreateRenderColorSurface(0, 16, 16, 0, kRTFormatDepth);
    RenderDepthSurface* depth = device->CreateRenderDepthSurface(0, 16, 16, kDepthFormat16);
    ASSERT_TRUE(surface != nullptr && depth != nullptr);
    EXPECT_TRUE(device->IsColorTargetWritable());
    // Bound as the colour target, the depth-format surface makes colour unwritable, so the blend
    // state's colour mask goes out as all zeros.
    device->SetRenderTargets(1, &surface, depth, 0);
    EXPECT_FALSE(device->IsColorTargetWritable());
    gl.Clear();
    device->SetBlendState(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero), 0.0F);
    EXPECT_EQ(gl.Named("ColorMask"), GLCalls{Call("ColorMask", {0, 0, 0, 0})});
    gl.Clear();
    const float color[4] = {1, 0, 0, 1};
    // Asked for colour and depth, the clear touches only depth. It enables depth writes first,
    // since glClear honours the depth mask.
    device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0F, 0);
    EXPECT_EQ(gl.Take(),
              (GLCalls{Call("DepthMask", {1}), Call("ClearDepthf", {1}), Call("Clear", {GL_DEPTH_BUFFER_BIT})}));
    // The targets are reset to the default before the surfaces are destroyed.
    device->SetRenderTargets(0, nullptr, nullptr, -1);
    device->DestroyRenderSurface(surface);
    device->DestroyRenderSurface(depth);
}

TEST_F(RecordedDevice, ClearRestoresTheColourMaskAndTheNextBlendStateResendsIt)
{
    const DeviceBlendState* rgbOnly =
        Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero, kFuncDisabled, kColorWriteR | kColorWriteG | kColorWriteB);
    device->SetBlendState(rgbOnly, 0.0F);
    gl.Clear();
    const float color[4] = {0.2F, 0.4F, 0.6F, 1.0F};
    // Clear forces all colour channels writable before clearing colour.
    device->Clear(kGfxClearColor, color, 1.0F, 0);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("ColorMask", {1, 1, 1, 1}), Call("ClearColor", {0.2F, 0.4F, 0.6F, 1.0F}),
                                  Call("Clear", {GL_COLOR_BUFFER_BIT})}));
    // Because Clear changed the GL mask, reapplying the same RGB-only state is not filtered out
    // and resends its mask.
    device->SetBlendState(rgbOnly, 0.0F);
    EXPECT_EQ(gl.Take(), GLCalls{Call("ColorMask", {1, 1, 1, 0})});
    // A clear with no flags still reaches glClear with an empty mask.
    device->Clear(0, color, 1.0F, 0);
    EXPECT_EQ(gl.Take(), GLCalls{Call("Clear", {0})});
}

TEST_F(RecordedDevice, DepthAndRasterStates)
{
    GfxDepthState depth;
    depth.depthFunc = kFuncLess;
    depth.depthWrite = 0;
    const DeviceDepthState* less = device->CreateDepthState(depth);
    // Depth function, test enable and mask go out once. A disabled function only disables the
    // test.
    device->SetDepthState(less);
    EXPECT_EQ(gl.Take(),
              (GLCalls{Call("DepthFunc", {GL_LESS}), Call("Enable", {GL_DEPTH_TEST}), Call("DepthMask", {0})}));
    device->SetDepthState(less);
    EXPECT_EQ(gl.Take(), GLCalls{});
    depth.depthFunc = kFuncDisabled;
    device->SetDepthState(device->CreateDepthState(depth));
    EXPECT_EQ(gl.Take(), GLCalls{Call("Disable", {GL_DEPTH_TEST})});

    GfxRasterState raster;
    // The test expects cull code 3 to send no cull call at all, only the zeroed polygon offset and
    // its disable.
    raster.cullMode = 3;
    const DeviceRasterState* odd = device->CreateRasterState(raster);
    device->SetRasterState(odd);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("PolygonOffset", {0, 0}), Call("Disable", {GL_POLYGON_OFFSET_FILL})}));
    device->SetRasterState(odd);
    EXPECT_EQ(gl.Take(), GLCalls{});
    // With front culling and bias, PolygonOffset gets the slope-scaled bias as factor and the
    // constant bias as units.
    raster.cullMode = kCullFront;
    raster.depthBias = 2;
    raster.slopeScaledDepthBias = 1.5F;
    device->SetRasterState(device->CreateRasterState(raster));
    EXPECT_EQ(gl.Take(), (GLCalls{Call("CullFace", {GL_FRONT}), Call("Enable", {GL_CULL_FACE}),
                                  Call("PolygonOffset", {1.5, 2}), Call("Enable", {GL_POLYGON_OFFSET_FILL})}));
    // A null raster state sends nothing.
    device->SetRasterState(nullptr);
    EXPECT_EQ(gl.Take(), GLCalls{});
}

TEST_F(RecordedDevice, LightsAndMaterial)
{
    // After construction every light is not known, so all are disabled.
    device->DisableLights(0);
    // Eight disables, one per light of maxLights.
    EXPECT_EQ(gl.Named("Disable").size(), 8u);
    gl.Clear();
    GfxVertexLight light;
    light.position = Vector4f(0, 0, 1, 0);
    light.spotDirection = Vector4f(0, 0, -1, 0);
    light.color = ColorRGBAf(1, 0.5F, 0.25F, 1);
    light.quadAtten = 0.5F;
    light.spotAngle = 60.0F;
    // The test expects the 60-degree spot angle to go out halved as a cutoff of 30, and the
    // position (0, 0, 1, 0) to go out as (0, 0, -1, 0).
    device->SetLight(1, light);
    const GLCalls calls = gl.Take();
    auto has = [&](const GLCall& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(has(Call("Enable", {GL_LIGHT1})));
    EXPECT_TRUE(has(Call("Lightfv", {GL_LIGHT1, GL_POSITION, 0, 0, -1, 0})));
    EXPECT_TRUE(has(Call("Lightf", {GL_LIGHT1, GL_SPOT_CUTOFF, 30})));
    EXPECT_TRUE(has(Call("Lightf", {GL_LIGHT1, GL_SPOT_EXPONENT, 12})));
    EXPECT_TRUE(has(Call("Lightf", {GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.5})));
    EXPECT_TRUE(has(Call("Lightfv", {GL_LIGHT1, GL_AMBIENT, 0, 0, 0, 0})));
    // Index 8 equals maxLights, so it is refused with a message and no GL call.
    device->SetLight(8, light);
    EXPECT_TRUE(log.Contains("Light index 8 is out of range"));
    EXPECT_EQ(gl.Take(), GLCalls{});
    // Disabling from 0 now touches only light 1, the one enabled: its diffuse is zeroed, then it
    // is disabled.
    device->DisableLights(0);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("Lightfv", {GL_LIGHT1, GL_DIFFUSE, 0, 0, 0, 0}), Call("Disable", {GL_LIGHT1})}));

    const float grey[4] = {0.5F, 0.5F, 0.5F, 0.5F};
    // Emission colour material is refused with a message, since only AmbientAndDiffuse is
    // accepted.
    device->SetColorMaterial(true, kColorMaterialEmission);
    EXPECT_TRUE(log.Contains("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"));
    gl.Clear();
    // The test expects shininess 2.0 to go out as 128, and ambient to go out as the grey with
    // alpha 1.
    device->SetMaterial(grey, grey, grey, grey, 2.0F);
    EXPECT_EQ(gl.Named("Materialf"), GLCalls{Call("Materialf", {GL_FRONT_AND_BACK, GL_SHININESS, 128})});
    EXPECT_EQ(gl.Named("Materialfv")[0], Call("Materialfv", {GL_FRONT_AND_BACK, GL_AMBIENT, 0.5, 0.5, 0.5, 1}));
    gl.Clear();
    device->SetMaterial(grey, grey, grey, grey, -1.0F);
    // Emission is tracked by colour material and sent again; shininess -1 goes out as 0.
    EXPECT_EQ(gl.Take(), (GLCalls{Call("Materialfv", {GL_FRONT_AND_BACK, GL_EMISSION, 0.5, 0.5, 0.5, 1}),
                                  Call("Materialf", {GL_FRONT_AND_BACK, GL_SHININESS, 0})}));

    // Ambient and colour are each sent once; the repeats match the stored values and send nothing.
    device->SetAmbient(grey);
    device->SetAmbient(grey);
    device->SetColor(grey);
    device->SetColor(grey);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("LightModelfv", {GL_LIGHT_MODEL_AMBIENT, 0.5, 0.5, 0.5, 0.5}),
                                  Call("Color4f", {0.5, 0.5, 0.5, 0.5})}));
    // 0.5 scaled to 255 is 127.5, which is stored as 127.
    EXPECT_EQ(device->GetImmediateColor().r, 127);
}

TEST_F(RecordedDevice, FogScissorAndViewport)
{
    GfxFogParams fog;
    fog.mode = kFogExp2;
    fog.color = ColorRGBAf(1, 1, 1, 1);
    fog.start = 1;
    fog.end = 10;
    fog.density = 0.5F;
    // Exp2 fog sends mode, enable, start, end, density and colour; the identical parameters again
    // send nothing.
    device->SetFog(fog);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("Fogx", {GL_FOG_MODE, GL_EXP2}), Call("Enable", {GL_FOG}),
                                  Call("Fogf", {GL_FOG_START, 1}), Call("Fogf", {GL_FOG_END, 10}),
                                  Call("Fogf", {GL_FOG_DENSITY, 0.5}), Call("Fogfv", {GL_FOG_COLOR, 1, 1, 1, 1})}));
    device->SetFog(fog);
    EXPECT_EQ(gl.Take(), GLCalls{});
    // Disabling fog zeroes the density and disables fog once; the second call sends nothing.
    device->DisableFog();
    device->DisableFog();
    EXPECT_EQ(gl.Take(), (GLCalls{Call("Fogf", {GL_FOG_DENSITY, 0}), Call("Disable", {GL_FOG})}));

    device->SetScissor(1, 2, 3, 4);
    device->SetScissor(1, 2, 3, 4);
    device->DisableScissor();
    device->DisableScissor();
    // The scissor test is enabled once, but its rectangle is sent on every call; the second
    // disable sends nothing.
    EXPECT_EQ(gl.Take(), (GLCalls{Call("Enable", {GL_SCISSOR_TEST}), Call("Scissor", {1, 2, 3, 4}),
                                  Call("Scissor", {1, 2, 3, 4}), Call("Disable", {GL_SCISSOR_TEST})}));
    // The viewport is sent on every call, and GetViewport returns the stored rectangle.
    device->SetViewport(0, 0, 32, 16);
    device->SetViewport(0, 0, 32, 16);
    EXPECT_EQ(gl.Named("Viewport").size(), 2u);
    int rect[4];
    device->GetViewport(rect);
    EXPECT_EQ(rect[2], 32);
}

TEST_F(RecordedDevice, MatricesAndFrontFace)
{
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetScale(Vector3f(-1, 1, 1));
    // With an odd negative, non-uniform world scale, the second of five calls loads view times
    // world as the model-view matrix. Normals are renormalized, and the front face flips to
    // counter-clockwise.
    device->SetViewMatrix(view);
    device->SetWorldMatrixAndType(world, kNonUniformScaleTransform | kOddNegativeScaleTransform);
    Matrix4x4f modelView;
    VFP_Matrix4x4Multiply(&view, &world, &modelView);
    std::vector<double> expected(modelView.m_Data, modelView.m_Data + 16);
    const GLCalls calls = gl.Take();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1], Call("LoadMatrixf", expected));
    EXPECT_EQ(calls[2], Call("Enable", {GL_NORMALIZE}));
    EXPECT_EQ(calls[4], Call("FrontFace", {GL_CCW}));
    // A uniform-scale transform swaps normalizing for rescaling and restores clockwise front
    // faces.
    device->SetWorldMatrixAndType(world, kUniformScaleTransform);
    const GLCalls next = gl.Take();
    EXPECT_EQ(next[1], Call("Disable", {GL_NORMALIZE}));
    EXPECT_EQ(next[2], Call("Enable", {GL_RESCALE_NORMAL}));
    EXPECT_EQ(next[3], Call("FrontFace", {GL_CW}));
    EXPECT_EQ(device->GetWorldMatrix().m_Data[0], -1.0F);

    // The projection is loaded under the projection matrix mode, and its element 14 keeps the
    // translation -5.
    device->SetProjectionMatrix(view);
    EXPECT_EQ(gl.Take().front(), Call("MatrixMode", {GL_PROJECTION}));
    EXPECT_EQ(device->GetProjectionMatrix().m_Data[14], -5.0F);
}

// Device creation clears the client-array mask and takes the colour space from the player settings (linear only
// where the device supports it; gamma without settings), also when the hook makes no device.
TEST(GfxDeviceCreation, ClearsTheClientArrayMaskAndTakesTheColorSpaceFromThePlayerSettings)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.m_ActiveColorSpace = kLinearColorSpace;
    const bool linearSupported = PlayerSettings::s_LinearColorSpaceSupported;
    const int colorSpace = GetActiveColorSpace();
    // The hook makes no device, so InitializeGfxDevice fails, yet the colour space and
    // client-array mask are still set.
    SetGfxDeviceCreationHook([]() -> GfxDevice* { return nullptr; });
    struct Case
    {
        bool withSettings;
        bool linearSupported;
        int before;
        int expected;
    };
    // Linear is kept only with settings and linear support; without either, the result is gamma
    // whatever the colour space was before.
    const Case cases[] = {{true, true, kGammaColorSpace, kLinearColorSpace},
                          {true, false, kLinearColorSpace, kGammaColorSpace},
                          {false, true, kLinearColorSpace, kGammaColorSpace}};
    for (const Case& c : cases)
    {
        ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, c.withSettings ? &settings : nullptr);
        PlayerSettings::s_LinearColorSpaceSupported = c.linearSupported;
        SetActiveColorSpace(c.before);
        // A nonzero mask before each call shows that creation clears it.
        SetClientArrayMask(0x16);
        EXPECT_FALSE(InitializeGfxDevice(GetPlayerStartupColorSpace()));
        EXPECT_EQ(GetActiveColorSpace(), c.expected) << c.withSettings << c.linearSupported;
        EXPECT_EQ(GetClientArrayMask(), 0u);
    }
    // The manager, the linear-support flag, the colour space and the hook are restored for the
    // tests that follow.
    ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, nullptr);
    PlayerSettings::s_LinearColorSpaceSupported = linearSupported;
    SetActiveColorSpace(colorSpace);
    SetGfxDeviceCreationHook(nullptr);
}

TEST(GfxDeviceGL, CreatedHeadlessAndAClearReadsBack)
{
    HeadlessGL context(16, 16);
    VEZUD_REQUIRE_GL(context);
    ResetGLExtensionCache();
    LogCapture log;
    // The hook builds the GLES device on the headless context and is removed right after creation.
    SetGfxDeviceCreationHook([]() { return CreateGfxDeviceGLES(); });
    ASSERT_TRUE(InitializeGfxDevice(GetPlayerStartupColorSpace()));
    SetGfxDeviceCreationHook(nullptr);
    GfxDevice& device = GetGfxDevice();
    EXPECT_TRUE(log.Contains("Creating OpenGLES1.x graphics device\n"));
    EXPECT_TRUE(log.Contains("Renderer: "));

    device.SetViewport(0, 0, 16, 16);
    const float color[4] = {0.2F, 0.4F, 0.6F, 1.0F};
    // The clear colour 0.2, 0.4, 0.6 times 255 reads back as about 51, 102, 153, within one for
    // rounding.
    device.Clear(kGfxClearAll, color, 1.0F, 0);
    unsigned char pixel[4];
    context.ReadPixel(7, 9, pixel);
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    EXPECT_EQ(pixel[3], 255);

    // The scissor limits a clear.
    device.SetScissor(0, 0, 4, 4);
    // The 4 by 4 scissor at the origin limits the red clear: pixel (1, 1) turns red while (10, 10)
    // keeps the earlier colour.
    const float red[4] = {1, 0, 0, 1};
    device.Clear(kGfxClearColor, red, 1.0F, 0);
    device.DisableScissor();
    context.ReadPixel(1, 1, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    context.ReadPixel(10, 10, pixel);
    EXPECT_NEAR(pixel[0], 51, 1);
    // After Finish, no GL error is pending, and cleanup leaves no device instance.
    device.Finish();
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    CleanupGfxDevice();
    EXPECT_EQ(GfxDeviceInstance(), nullptr);
}
