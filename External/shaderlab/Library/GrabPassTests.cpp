/*
 * Tests grab passes on a headless GL device: passes are parsed from ShaderLab text and built, a
 * hook reports a current camera covering the whole target, and the render buffer pool's counts
 * show how many grab textures are held. SetUp skips the test when render textures or
 * non-power-of-two targets are missing. TearDown releases the passes first, then the grab
 * textures, the pool, the hooks and the ShaderLab state, the reverse of setup.
 */
#include "External/shaderlab/Library/Pass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/shaderlab/Library/GrabPassHooks.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/LogCapture.h"

using namespace ShaderLab;

namespace
{
// A current camera over the whole 32 x 32 target, the pool and the library's shared state.
class GrabPassTest : public DeviceOnHeadlessGL
{
protected:
    LogCapture log;
    std::unique_ptr<ParserShader> shader;
    ShaderErrors errors;
    std::vector<int> usedIDs;
    std::vector<Pass*> passes;

    // The camera sits at the origin with the default projection and no HDR; only its size is
    // filled in.
    static bool CurrentCamera(GrabPassCamera& camera)
    {
        camera.width = float(kSize);
        camera.height = float(kSize);
        return true;
    }

    void SetUp() override
    {
        DeviceOnHeadlessGL::SetUp();
        if (!RenderTexture::IsEnabled() || GetGraphicsCaps().npotRT == 0)
            GTEST_SKIP() << "no render textures";
        InitShaderLab();
        CreateRenderBufferManager();
        // Static, so the pointer handed over stays valid after SetUp returns.
        static const GrabPassHooks hooks = {&CurrentCamera};
        SetGrabPassHooks(&hooks);
    }
    void TearDown() override
    {
        // The passes are released before the grab textures and the pool they draw from.
        for (Pass* pass : passes)
            pass->Release();
        ReleaseGrabTextures();
        RenderTexture::SetActive(nullptr);
        DestroyRenderBufferManager();
        SetGrabPassHooks(nullptr);
        CleanupShaderLab();
        DeviceOnHeadlessGL::TearDown();
    }

    // The passes of the text's first subshader.
    void Build(const std::string& subShader)
    {
        const std::string text = "Shader \"G\" { SubShader { " + subShader + " } }";
        shader = ParseShaderText(text.data(), text.size(), kShaderRendererGLES, errors);
        ASSERT_NE(shader, nullptr);
        // Grab passes and ordinary passes come from different factories; the parsed kind decides
        // the cast.
        for (const auto& parsed : shader->subShaders[0].passes)
            passes.push_back(parsed->kind == ParserBasePass::kGrab
                                 ? Pass::CreateGrabPass(static_cast<const ParserGrabPass&>(*parsed))
                                 : Pass::CreatePass(static_cast<const ParserPass&>(*parsed), errors, usedIDs));
    }
    static void ClearTo(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};
} // namespace

TEST_F(GrabPassTest, NamedGrabsGrabOncePerFrameAndReachTheStage)
{
    Build("GrabPass { \"_Grabbed\" } GrabPass { \"_Grabbed\" } "
          "Pass { ZTest Always Cull Off SetTexture [_Grabbed] { combine texture } }");
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_TRUE(passes[0]->IsSupported(nullptr));
    RenderBufferManager& pool = *RenderBufferManagerInstance();

    ClearTo(0, 1, 0);
    // A grab pass returns no pass to draw with.
    EXPECT_EQ(passes[0]->ApplyPass(nullptr), nullptr);
    // The first named grab takes one texture from the pool.
    EXPECT_EQ(pool.GetTakenCount(), 1);
    ClearTo(1, 0, 0);
    passes[1]->ApplyPass(nullptr); // the same name: no second grab, still the green copy
    EXPECT_EQ(pool.GetTakenCount(), 1);
    const TexEnv* env = GetGlobalProperties()->GetTexEnv(PropertyNameToID("_Grabbed"));
    ASSERT_NE(env, nullptr);
    // The grabbed texture is generated in eye-linear mode, so a full-screen quad samples it at the
    // matching screen position.
    EXPECT_EQ(env->GetTexGen(), kTexGenEyeLinear);
    EXPECT_TRUE(env->HasTexture());

    passes[2]->ApplyPass(nullptr);
    // A full-screen quad drawn with the third pass; its centre shows green from the grab, not the
    // red cleared afterwards, allowing one step of rounding.
    device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
        device->ImmediateVertex(corner[0], corner[1], 0);
    device->ImmediateEnd();
    unsigned char pixel[4] = {};
    context.ReadPixel(kSize / 2, kSize / 2, pixel);
    EXPECT_LE(pixel[0], 1);
    EXPECT_GE(pixel[1], 254);

    ReleaseGrabTextures(); // after the camera
    EXPECT_EQ(pool.GetTakenCount(), 0);
}

TEST_F(GrabPassTest, SharedGrabsReturnThePreviousTextureFirst)
{
    Build("GrabPass { } GrabPass { Name \"again\" }");
    RenderBufferManager& pool = *RenderBufferManagerInstance();
    passes[0]->ApplyPass(nullptr);
    passes[1]->ApplyPass(nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 1); // the first went back to the pool and was handed out again
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // Pass names are kept upper-cased.
    EXPECT_EQ(passes[1]->GetName(), "AGAIN");
    EXPECT_NE(GetGlobalProperties()->GetTexEnv(PropertyNameToID("_GrabTexture")), nullptr);

    SetGrabPassHooks(nullptr); // no current camera: nothing happens
    passes[0]->ApplyPass(nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 1);
}
