/*
 * Tests the GL ES surface helpers against a recorder that logs every GL call with its arguments
 * and answers queries from preset integers, strings and errors, together with a fake layer that
 * counts storage requests and presents. The fixture probes the extensions again each time it
 * changes the extension string, so a test sees only the extensions it sets. Each test starts from
 * a 32 x 16 RGB565 surface with 16-bit depth that is also the resolve surface, and TearDown
 * unregisters it. Call sequences are compared after the error checks are dropped, because GLES_CHK
 * follows every call with one.
 */
#include "Classes/iPhone_GlesSupport.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Testing/GLESRecorder.h"
#include "Testing/LogCapture.h"

namespace
{
// A layer whose storage answer the test chooses and which counts attaches, detaches and presents;
// its bounds match the fixture surface's 32 x 16.
struct FakeLayer : DrawableLayer
{
    // Set to false to make every attach request refuse storage.
    bool acceptStorage = true;
    bool rgba8 = false;
    int attaches = 0, detaches = 0, presents = 0;

    void SetDrawableProperties(bool rgba) override { rgba8 = rgba; }
    // Bumps the attach or the detach counter, so a test can check how often storage was given and
    // taken back.
    bool RenderbufferStorage(bool attach) override
    {
        (attach ? attaches : detaches)++;
        // Detaching never fails; attaching succeeds only while acceptStorage is true.
        return !attach || acceptStorage;
    }
    // The pre-increment makes the count at least 1, so every present reports success.
    bool PresentRenderbuffer(const DrawingSurface&) override { return ++presents > 0; }
    float GetBoundsWidth() const override { return 32; }
    float GetBoundsHeight() const override { return 16; }
};

// The calls without the error checks that follow each of them.
GLCalls WithoutErrorChecks(GLCalls calls)
{
    // The remaining calls keep their order, so positions in an expected list refer to real GL
    // calls only.
    GLCalls kept;
    for (GLCall& call : calls)
        if (call.name != "GetError")
            kept.push_back(std::move(call));
    return kept;
}

// Arguments are doubles to match the recorder's argument lists; enums and object names are cast to
// double.
GLCall Call(const char* name, std::vector<double> args)
{
    return GLCall{name, std::move(args)};
}

class GlesSupport : public testing::Test
{
protected:
    // The cache is reset first so the probe reads the new string instead of keeping the flags of
    // an earlier probe.
    void SetExtensions(const char* extensions)
    {
        gl.strings[GL_EXTENSIONS] = extensions;
        ResetGLExtensionCache();
        ProbeGLExtensions();
    }
    void SetUp() override
    {
        // No extensions by default: no multisampling and no discard unless a test asks for them.
        SetExtensions("");
        surface.colorFormat = GL_RGB565_OES;
        surface.depthFormat = GL_DEPTH_COMPONENT16_OES;
        surface.width = 32;
        surface.height = 16;
        surface.layer = &layer;
        // Makes ResolveMultisampleInto act on this surface; TearDown sets null before the surface
        // is destroyed.
        SetResolveSurface(&surface);
    }
    void TearDown() override
    {
        SetResolveSurface(nullptr);
        // Leaves no flags behind for the next test's fixture.
        ResetGLExtensionCache();
    }

    GLESRecorder gl;
    FakeLayer layer;
    DrawingSurface surface;
};
} // namespace

// Samples 0 and 1 alike: a depth renderbuffer on the main framebuffer, no multisample objects.
TEST_F(GlesSupport, SingleSampledSurface)
{
    // Multisampling needs 2 or more samples, so 0 and 1 must both take the single-sampled path.
    for (GLuint samples : {0u, 1u})
    {
        // A fresh copy each round, so the second round does not start from the first round's GL
        // names.
        DrawingSurface s = surface;
        s.samples = samples;
        gl.Clear();
        CreateDrawingSurface(s);
        const GLCalls calls = WithoutErrorChecks(gl.Take());
        EXPECT_NE(s.colorRenderbuffer, 0u);
        EXPECT_NE(s.framebuffer, 0u);
        EXPECT_NE(s.depthRenderbuffer, 0u);
        EXPECT_EQ(s.msaaFramebuffer + s.msaaColorRenderbuffer + s.msaaDepthRenderbuffer, 0u);
        // Without multisampling the engine's default framebuffer is the main one.
        EXPECT_EQ(GetDefaultFramebuffer(), int(s.framebuffer));
        // The creation sequence: save the bound renderbuffer, generate and bind the colour
        // renderbuffer (the layer gives it storage between these GL calls), then generate the
        // framebuffer and attach the colour to it.
        const GLCall expected[] = {
            Call("GetIntegerv", {GL_RENDERBUFFER_BINDING_OES}),
            Call("GenRenderbuffersOES", {1}),
            Call("BindRenderbufferOES", {GL_RENDERBUFFER_OES, double(s.colorRenderbuffer)}),
            Call("GenFramebuffersOES", {1}),
            Call("BindFramebufferOES", {GL_FRAMEBUFFER_OES, double(s.framebuffer)}),
            Call("FramebufferRenderbufferOES",
                 {GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, double(s.colorRenderbuffer)}),
        };
        ASSERT_GE(calls.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(calls[i], expected[i]) << i;
        // Depth storage and its attachment come last, once the colour attachment is in place.
        EXPECT_EQ(calls.back(), Call("FramebufferRenderbufferOES", {GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                                                    GL_RENDERBUFFER_OES, double(s.depthRenderbuffer)}));
        EXPECT_EQ(calls[calls.size() - 2],
                  Call("RenderbufferStorageOES", {GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 32, 16}));
        // The counter runs across both rounds: 1 after the samples-0 round, 2 after the samples-1
        // round, which is samples + 1 each time.
        EXPECT_EQ(layer.attaches, int(samples) + 1);
        // Without multisampling the resolve refuses even framebuffer 99, which is not one of the
        // surface's.
        EXPECT_FALSE(ResolveMultisampleInto(99, 0, 5, 0, 6));

        const GLuint color = s.colorRenderbuffer;
        gl.Clear();
        DestroyDrawingSurface(s);
        EXPECT_EQ(s.colorRenderbuffer + s.framebuffer + s.depthRenderbuffer, 0u);
        // Two deletions: the colour and the depth renderbuffer.
        EXPECT_EQ(gl.Named("DeleteRenderbuffersOES").size(), 2u);
        // The first bind is the colour renderbuffer, the one the layer gave storage to.
        EXPECT_EQ(gl.Named("BindRenderbufferOES").front(),
                  Call("BindRenderbufferOES", {GL_RENDERBUFFER_OES, double(color)}));
    }
    // One detach per destroy, and the loop destroys twice.
    EXPECT_EQ(layer.detaches, 2);
}

TEST_F(GlesSupport, RefusedStorageRestoresTheBoundRenderbuffer)
{
    LogCapture log;
    // The recorder reports renderbuffer 7 as bound before creation; the failed creation must bind
    // it again.
    gl.integers[GL_RENDERBUFFER_BINDING_OES] = 7;
    layer.acceptStorage = false;
    CreateDrawingSurface(surface);
    EXPECT_TRUE(log.Contains("FAILED allocating render buffer storage from gles context"));
    // Both names go back to 0, so the surface reads as having no surface yet.
    EXPECT_EQ(surface.colorRenderbuffer, 0u);
    EXPECT_EQ(surface.framebuffer, 0u);
    const GLCalls binds = gl.Named("BindRenderbufferOES");
    EXPECT_EQ(binds.back(), Call("BindRenderbufferOES", {GL_RENDERBUFFER_OES, 7}));
    // Only the colour renderbuffer was generated before the refusal; it is deleted, and creation
    // stops before any framebuffer.
    EXPECT_EQ(gl.Named("DeleteRenderbuffersOES").size(), 1u);
    EXPECT_TRUE(gl.Named("GenFramebuffersOES").empty());
}

// With the discard extension and no multisampling only depth and stencil of the main framebuffer are dropped.
TEST_F(GlesSupport, PresentDiscardsWithoutMultisampling)
{
    SetExtensions("GL_EXT_discard_framebuffer");
    CreateDrawingSurface(surface);
    gl.Clear();
    PrepareSurfaceForPresent(surface);
    const GLCalls discards = gl.Named("DiscardFramebufferEXT");
    ASSERT_EQ(discards.size(), 1u);
    EXPECT_EQ(discards[0], Call("DiscardFramebufferEXT", {GL_FRAMEBUFFER_OES, 2, GL_DEPTH_ATTACHMENT_OES}));
    EXPECT_TRUE(gl.Named("ResolveMultisampleFramebufferAPPLE").empty());

    // The flag is read at present time: once the extension is gone, a surface created with it no
    // longer discards.
    SetExtensions("");
    gl.Clear();
    PrepareSurfaceForPresent(surface);
    EXPECT_TRUE(gl.Named("DiscardFramebufferEXT").empty());
}

// A pending screenshot reads the main framebuffer, and the framebuffer bound before is bound again.
TEST_F(GlesSupport, PresentCapturesAPendingScreenshot)
{
    CreateDrawingSurface(surface);
    // The framebuffer the recorder reports as bound when the capture starts; it must be bound
    // again afterwards.
    gl.integers[GL_FRAMEBUFFER_BINDING_OES] = 42;
    QueueScreenshot("never-written.png", 0);
    LogCapture log;
    gl.Clear();
    PrepareSurfaceForPresent(surface);
    // The capture itself fails without a device, but the binds around it still happen.
    EXPECT_TRUE(log.Contains("Failed to capture screen shot")); // no device here
    // The request is cleared even when the capture fails.
    EXPECT_FALSE(IsScreenshotPending());
    const GLCalls binds = gl.Named("BindFramebufferOES");
    // Exactly two binds: the main framebuffer for reading, then the saved 42.
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0], Call("BindFramebufferOES", {GL_FRAMEBUFFER_OES, double(surface.framebuffer)}));
    EXPECT_EQ(binds[1], Call("BindFramebufferOES", {GL_FRAMEBUFFER_OES, 42}));
}

TEST_F(GlesSupport, MultisampledSurfaceResolvesAndDiscards)
{
    SetExtensions("GL_EXT_discard_framebuffer GL_APPLE_framebuffer_multisample");
    surface.samples = 4;
    CreateDrawingSurface(surface);
    // With multisampling the depth renderbuffer exists only on the multisample framebuffer, so the
    // main one has none.
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    EXPECT_NE(surface.msaaFramebuffer, 0u);
    // The engine draws into the multisample framebuffer, which is resolved into the main one
    // before presenting.
    EXPECT_EQ(GetDefaultFramebuffer(), int(surface.msaaFramebuffer));
    const GLCalls storage = gl.Named("RenderbufferStorageMultisampleAPPLE");
    ASSERT_EQ(storage.size(), 2u);
    // Colour and depth storage both take the surface's formats, 4 samples and the 32 x 16 size.
    EXPECT_EQ(storage[0], Call("RenderbufferStorageMultisampleAPPLE", {GL_RENDERBUFFER_OES, 4, GL_RGB565_OES, 32, 16}));
    EXPECT_EQ(storage[1],
              Call("RenderbufferStorageMultisampleAPPLE", {GL_RENDERBUFFER_OES, 4, GL_DEPTH_COMPONENT16_OES, 32, 16}));

    gl.Clear();
    PrepareSurfaceForPresent(surface);
    const GLCalls calls = WithoutErrorChecks(gl.Take());
    ASSERT_GE(calls.size(), 4u);
    // The resolve reads the multisample framebuffer and draws into the main one; afterwards the
    // read target's three attachments are discarded, since only the resolved copy is presented.
    EXPECT_EQ(calls[0], Call("BindFramebufferOES", {GL_READ_FRAMEBUFFER_APPLE, double(surface.msaaFramebuffer)}));
    EXPECT_EQ(calls[1], Call("BindFramebufferOES", {GL_DRAW_FRAMEBUFFER_APPLE, double(surface.framebuffer)}));
    EXPECT_EQ(calls[2], Call("ResolveMultisampleFramebufferAPPLE", {}));
    EXPECT_EQ(calls[3], Call("DiscardFramebufferEXT", {GL_READ_FRAMEBUFFER_APPLE, 3, GL_COLOR_ATTACHMENT0_OES}));

    // Only another framebuffer is resolved into.
    EXPECT_FALSE(ResolveMultisampleInto(surface.framebuffer, 0, 5, 0, 6));
    // Resolving into either of the surface's own framebuffers is refused.
    EXPECT_FALSE(ResolveMultisampleInto(surface.msaaFramebuffer, 0, 5, 0, 6));
    gl.Clear();
    // Colour comes from texture 91 (renderbuffer 0) and depth from renderbuffer 92 (texture 0):
    // each attachment uses whichever of its pair is nonzero.
    EXPECT_TRUE(ResolveMultisampleInto(90, 91, 0, 0, 92));
    const GLCalls resolve = WithoutErrorChecks(gl.Take());
    // Only the draw binding, the two attachments and the resolve are checked by position.
    ASSERT_EQ(resolve.size(), 7u);
    EXPECT_EQ(resolve[1], Call("BindFramebufferOES", {GL_DRAW_FRAMEBUFFER_APPLE, 90}));
    EXPECT_EQ(resolve[2], Call("FramebufferTexture2DOES",
                               {GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 91, 0}));
    EXPECT_EQ(resolve[3], Call("FramebufferRenderbufferOES",
                               {GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 92}));
    EXPECT_EQ(resolve[5], Call("ResolveMultisampleFramebufferAPPLE", {}));
}

// A changed display-buffer setting re-creates the colour renderbuffer after the present; without the
// multisample extension the antialiasing level is never taken over.
TEST_F(GlesSupport, AfterPresentFollowsTheSettings)
{
    surface.use32BitColor = true; // the player settings say 16-bit
    layer.rgba8 = true;
    CreateDrawingSurface(surface);
    const GLuint first = surface.colorRenderbuffer;
    // Set on the struct only; without the multisample extension AfterSurfacePresent must leave it
    // as it is.
    surface.samples = 3;
    gl.Clear();
    // The 32-bit flag differs from the settings, so the colour renderbuffer is re-created and the
    // layer is told RGB565.
    AfterSurfacePresent(surface);
    EXPECT_FALSE(surface.use32BitColor);
    EXPECT_FALSE(layer.rgba8);
    EXPECT_NE(surface.colorRenderbuffer, first);
    EXPECT_EQ(surface.colorFormat, GLenum(GL_RGB565_OES));
    EXPECT_EQ(surface.samples, 3u); // the antialiasing level (0 before the engine is ready) is not taken

    // The surface now matches the settings, so a second call re-creates nothing.
    gl.Clear();
    AfterSurfacePresent(surface);
    EXPECT_TRUE(gl.Named("GenRenderbuffersOES").empty());
}

TEST_F(GlesSupport, GLErrorsArePrintedWithTheirPlace)
{
    LogCapture log;
    // One pending error; after the first check reads it, the queue is empty.
    gl.errors = {GL_INVALID_OPERATION};
    CheckGLError("Classes/Somewhere.cpp", 12);
    CheckGLError("Classes/Somewhere.cpp", 13);
    EXPECT_EQ(log.Take(), "OpenGLES error 0x0502 in Classes/Somewhere.cpp:12\n");
}
