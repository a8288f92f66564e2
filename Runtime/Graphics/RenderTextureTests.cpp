/*
 * Tests RenderTexture and RenderBufferManager on a headless GL device with framebuffer support.
 * They check temporary-buffer reuse and expiry by frame, null results for requests that cannot be
 * met, size limits and refused changes after creation, the after-load rules, serialization round
 * trips, and drawing into a texture and reading it back through a global shader property. Each
 * test owns its manager, and TearDown returns the device to the back buffer, destroys every
 * temporary and removes the hooks.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextureHooks.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
class RenderTextureTest : public DeviceOnHeadlessGL
{
protected:
    // A fresh manager per test, so buffer names and frame counts start at 1 and 0.
    RenderBufferManager manager;

    void SetUp() override
    {
        DeviceOnHeadlessGL::SetUp();
        // Without render-to-texture, Create and SetActive cannot produce surfaces, so each test is
        // skipped.
        if (!GetGraphicsCaps().hasRenderToTexture)
            GTEST_SKIP() << "no framebuffer objects";
    }
    void TearDown() override
    {
        // Unbinding first keeps Cleanup's destruction of temporaries from releasing the bound
        // texture; clearing the hooks stops a camera lambda from reaching the next test.
        RenderTexture::SetActive(nullptr);
        manager.Cleanup();
        SetRenderTextureHooks(nullptr);
        DeviceOnHeadlessGL::TearDown();
    }
    // Builds a texture the way loading would: defaults, size, then OnAfterLoad to join the texture
    // list and set the texel size, without surfaces.
    RenderTexture* Make(int width, int height)
    {
        RenderTexture* texture = ProduceObject<RenderTexture>();
        texture->ResetToDefaults();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnAfterLoad(0);
        return texture;
    }
};

TEST_F(RenderTextureTest, TemporariesAreReusedWithin15FramesThenDestroyed)
{
    // Ten steps first, so the release below is stamped with frame 10 rather than 0.
    for (int frame = 0; frame < 10; ++frame)
        manager.FrameStep();
    RenderTexture* texture = manager.GetTempBuffer(64, 32, 0, RenderTexture::kFormatDefault, false, false, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), std::string("TempBuffer 1"));
    EXPECT_EQ(texture->GetHideFlags(), 4);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    EXPECT_FALSE(texture->IsCreated()) << "surfaces come when first made active";
    const SInt32 id = texture->GetInstanceID();
    manager.ReleaseTempBuffer(texture); // frame 10
    while (manager.GetFrameCounter() < 25)
        manager.FrameStep();
    // At frame 25 the entry is 15 frames old, not more than kMaxUnusedFrames, so the same texture
    // comes back; format 0 matches the resolved default.
    EXPECT_EQ(manager.GetTempBuffer(64, 32, 0, 0, false, true, 0), texture);
    EXPECT_TRUE(texture->IsCreatedForScripts());
    // The first texture is taken again, so a second request makes a new texture with counter 2;
    // Cleanup destroys it in TearDown.
    EXPECT_EQ(manager.GetTempBuffer(64, 32, 0, 0, false, false, 0)->GetName(), std::string("TempBuffer 2"));
    manager.ReleaseTempBuffer(texture); // frame 25 again
    while (manager.GetFrameCounter() < 40)
        manager.FrameStep();
    EXPECT_NE(InstanceIDToObject(id), nullptr);
    // Released again at 25, the texture survives up to frame 40 (age 15) and is destroyed at 41
    // (age 16), emptying the free list.
    manager.FrameStep(); // 41: unused for more than 15 frames
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    EXPECT_EQ(manager.GetFreeCount(), 0);
}

TEST_F(RenderTextureTest, RequestsThatCannotBeMetGiveNull)
{
    // No hooks are installed yet, so the camera size is unavailable.
    EXPECT_EQ(manager.GetTempBuffer(-1, -1, 0, 0, false, false, 0), nullptr) << "no camera";
    EXPECT_EQ(manager.GetTempBuffer(256, 128, 0, 0, true, false, 0), nullptr);
    EXPECT_EQ(manager.GetTempBuffer(96, 96, 0, 0, true, false, 0), nullptr);
    // A cube is refused before the camera is asked, even with a valid height.
    EXPECT_EQ(manager.GetTempBuffer(-1, 64, 0, 0, true, false, 0), nullptr);

    // lround turns 100.4 into 100 and 50.6 into 51.
    static const RenderTextureHooks hooks = {[](float& width, float& height)
                                             {
                                                 width = 100.4F;
                                                 height = 50.6F;
                                                 return true;
                                             },
                                             nullptr};
    SetRenderTextureHooks(&hooks);
    RenderTexture* texture = manager.GetTempBuffer(-1, -1, 2, 0, false, false, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 100);
    EXPECT_EQ(texture->GetHeight(), 51);

    LogCapture log;
    manager.ReleaseTempBuffer(texture);
    // The first release succeeds; the second finds the ID no longer taken and logs the error.
    manager.ReleaseTempBuffer(texture);
    EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    log.Clear();
    // Null is ignored without any message.
    manager.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(log.Take(), "");
}

TEST_F(RenderTextureTest, CreationHonoursTheMaximumSize)
{
    // A limit of 256 makes 300 x 300, which is no power of two, fail and 512 x 512 halve once.
    GetGraphicsCaps().maxRenderTextureSize = 256;
    LogCapture log;
    RenderTexture* npot = Make(300, 300);
    EXPECT_FALSE(npot->Create());
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: requested size is too large."));
    EXPECT_FALSE(npot->IsCreated());
    RenderTexture* large = Make(512, 512);
    EXPECT_TRUE(large->Create());
    EXPECT_EQ(large->GetWidth(), 256);
    EXPECT_EQ(large->GetHeight(), 256);
    EXPECT_EQ(large->GetTexelSizeX(), 1.0F / 256);
    // The default formats count 4 colour plus 4 depth bytes per pixel, and only this texture has
    // surfaces, so the global total equals its own size.
    EXPECT_EQ(large->GetRuntimeMemorySize(), 256 * 256 * (4 + 4));
    EXPECT_EQ(RenderTexture::GetTotalRuntimeMemory(), 256 * 256 * (4 + 4));

    // Each refused setter logs and keeps the old value: the width stays 256 and the cube flag
    // false.
    large->SetWidth(128);
    EXPECT_TRUE(log.Contains("Resizing of render texture that is loaded not supported!"));
    EXPECT_EQ(large->GetWidth(), 256);
    large->SetColorFormat(4);
    EXPECT_TRUE(log.Contains("Changing format of render texture that is loaded not supported!"));
    large->SetIsCubemap(true);
    EXPECT_TRUE(log.Contains("Setting cubemap mode of render texture that is loaded not supported!"));
    EXPECT_FALSE(large->IsCubemap());

    RenderTexture* empty = Make(8, 8);
    // The width is set to 0 after OnAfterLoad, so the clamp to 1 never runs and Create rejects the
    // size.
    empty->SetWidth(0);
    EXPECT_FALSE(empty->Create());
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: width & height must be larger than 0"));

    EXPECT_TRUE(RenderTexture::SetActive(large));
    EXPECT_EQ(RenderTexture::GetActive(), large);
    // Binding the same surfaces again reports that nothing changed.
    EXPECT_FALSE(RenderTexture::SetActive(large)) << "already the target";
    // Releasing the bound texture logs, clears the active pointer, and brings the memory total
    // back to 0.
    large->Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::GetTotalRuntimeMemory(), 0);
    Object::DestroyLocked(npot);
    Object::DestroyLocked(large);
    Object::DestroyLocked(empty);
}

TEST_F(RenderTextureTest, AfterLoadRules)
{
    RenderTexture* texture = ProduceObject<RenderTexture>();
    texture->ResetToDefaults();
    // A width of 0 and a height of -3 are both raised to 1 by OnAfterLoad.
    texture->SetWidth(0);
    texture->SetHeight(-3);
    texture->GetSettings().m_WrapMode = kTexWrapRepeat;
    texture->OnAfterLoad(0);
    EXPECT_EQ(texture->GetWidth(), 1);
    EXPECT_EQ(texture->GetHeight(), 1);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, kTexWrapRepeat) << "1 x 1 is a power of two";

    RenderTexture* cube = Make(64, 16);
    cube->SetIsCubemap(true);
    cube->OnAfterLoad(0);
    EXPECT_EQ(cube->GetHeight(), 64);
    EXPECT_EQ(cube->GetTextureDimension(), 4);

    RenderTexture* npot = Make(100, 64);
    npot->GetSettings().m_WrapMode = kTexWrapRepeat;
    npot->OnAfterLoad(0);
    EXPECT_EQ(npot->GetSettings().m_WrapMode, kTexWrapClamp);

    RenderTexture* depth = Make(64, 64);
    // A depth format turns anisotropic filtering off when set; OnAfterLoad then drops the mip flag
    // and forces clamp over repeat.
    depth->SetColorFormat(kRTFormatDepth);
    depth->SetMipMap(true);
    depth->GetSettings().m_WrapMode = kTexWrapRepeat;
    depth->OnAfterLoad(0);
    EXPECT_FALSE(depth->GetMipMap());
    EXPECT_EQ(depth->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_EQ(depth->GetSettings().m_Aniso, 0);
    for (RenderTexture* t : {texture, cube, npot, depth})
        Object::DestroyLocked(t);
}

TEST_F(RenderTextureTest, FieldsRoundTrip)
{
    // Objects on the stack, not registered through ProduceObject, are enough for writing and
    // reading fields.
    RenderTexture written(kMemBaseObject, kCreateObjectDefault);
    written.ResetToDefaults();
    written.SetWidth(128);
    written.SetHeight(64);
    written.SetDepthFormat(1);
    written.SetColorFormat(4);
    written.SetMipMap(true);
    SerializeBuffer buffer;
    WriteObjectToBuffer(written, buffer);
    RenderTexture read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    EXPECT_EQ(read.GetWidth(), 128);
    EXPECT_EQ(read.GetHeight(), 64);
    EXPECT_EQ(read.GetDepthFormat(), 1);
    EXPECT_EQ(read.GetColorFormat(), 4);
    EXPECT_TRUE(read.GetMipMap());
    // Clamp wrap comes from the constructor's settings and the serialized settings, not from
    // OnAfterLoad, which is never called here.
    EXPECT_EQ(read.GetSettings().m_WrapMode, kTexWrapClamp);
}

TEST_F(RenderTextureTest, AQuadDrawnIntoARenderTextureReadsBackThroughItsTexture)
{
    ShaderLab::InitShaderLab();
    RenderTexture* target = Make(16, 16);
    // Depth format 0 is set while the texture has no surfaces yet, so SetActive creates it with
    // that format.
    target->SetDepthFormat(0);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    const float orange[4] = {1, 0.5F, 0, 1};
    device->Clear(kGfxClearColor, orange, 1, 0);
    // A blue quad over the left half.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    device->SetTextureStage(ShaderLab::TextureBindingList{0, nullptr}, nullptr);
    const float blue[4] = {0, 0, 1, 1};
    device->SetColor(blue);
    device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    for (const auto& c : corners)
        device->ImmediateVertex(c[0], c[1], 0);
    device->ImmediateEnd();
    // Rebinding the back buffer returns true, and the viewport is then set to the back buffer's
    // size by hand, since no hooks are installed.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device->SetViewport(0, 0, kSize, kSize);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // The texture through the global sheet's environment, drawn over the back buffer.
    const int grab = ShaderLab::PropertyNameToID("_GrabTexture");
    // Binding through the global sheet also publishes the texel-size vector (1/16, 1/16, 16, 16)
    // for the 16 x 16 texture.
    target->SetGlobalShaderProperty(grab);
    ShaderLab::TexEnv* env = ShaderLab::GetGlobalProperties()->GetTexEnv(grab);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTextureID(), target->GetTextureID());
    EXPECT_EQ(ShaderLab::GetGlobalProperties()->GetVector(ShaderLab::PropertyNameToID("_GrabTexture_TexelSize")),
              Vector4f(1.0F / 16, 1.0F / 16, 16, 16));
    device->InvalidateState();
    DrawTexturedQuad(env->GetTextureID());
    unsigned char left[4], right[4];
    ReadCell(4, 0, 2, left);
    ReadCell(4, 3, 2, right);
    // The left half must read back as the blue quad and the right half as the orange clear, with
    // 0.5 stored as 128.
    const unsigned char expectedLeft[4] = {0, 0, 255, 255}, expectedRight[4] = {255, 128, 0, 255};
    EXPECT_TRUE(Near(left, expectedLeft)) << int(left[0]) << "," << int(left[1]) << "," << int(left[2]);
    EXPECT_TRUE(Near(right, expectedRight)) << int(right[0]) << "," << int(right[1]) << "," << int(right[2]);
    // Destroying the texture must also detach it from the global sheet's texture environment.
    Object::DestroyLocked(target);
    EXPECT_FALSE(env->IsInTextureList());
    ShaderLab::CleanupShaderLab();
}
} // namespace
