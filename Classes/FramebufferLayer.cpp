/*
 * Backs the drawing surface with a colour renderbuffer at the drawable size. Each present reads
 * the framebuffer back as RGBA, hands it to the window if there is one and writes every N-th frame
 * as a PNG. The counter is bumped before any early return, so it numbers every present call.
 */
#include "Classes/FramebufferLayer.h"

#include <cstring>

#include "Platform/Window/GLWindow.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

std::string FramebufferLayer::FrameFileName(int frame)
{
    // Frame numbers are zero-padded to five digits, so frame 7 becomes frame00007.png.
    return Format("frame%05d.png", frame);
}

bool FramebufferLayer::RenderbufferStorage(bool attach)
{
    // Taking the storage back needs nothing: the renderbuffer is deleted next.
    if (!attach)
        return true;
    // Fails without touching GL until SetDrawableSize has given a positive size.
    if (m_DrawableWidth <= 0 || m_DrawableHeight <= 0)
        return false;
    const GLESFunctions& gl = GLES();
    // Only this call's error counts.
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
    gl.RenderbufferStorageOES(GL_RENDERBUFFER_OES, m_RGBA8 ? GL_RGBA8_OES : GL_RGB565_OES, m_DrawableWidth,
                              m_DrawableHeight);
    return gl.GetError() == GL_NO_ERROR;
}

bool FramebufferLayer::PresentRenderbuffer(const DrawingSurface& surface)
{
    ++m_PresentCount;
    // With every set to 3, presents 3, 6 and 9 are written; a count of 0 or an empty folder writes
    // none.
    const bool writeFrame = m_OutputEvery > 0 && !m_OutputFolder.empty() && m_PresentCount % m_OutputEvery == 0;
    // With nothing to show and nothing to write, the read-back is skipped entirely.
    if (m_Window == nullptr && !writeFrame)
        return true;

    const int width = int(surface.width), height = int(surface.height);
    if (width <= 0 || height <= 0)
        return false;
    const GLESFunctions& gl = GLES();
    GLint previous = 0;
    // The binding in use is saved and restored, so reading the surface's framebuffer leaves the
    // caller's binding as it was.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
    m_Pixels.resize(size_t(width) * size_t(height) * 4);
    // Rows are packed without padding, so the buffer holds exactly width*height*4 bytes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    gl.BindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
    if (gl.GetError() != GL_NO_ERROR)
        return false;

    if (m_Window == nullptr)
    {
        WriteFrame(m_Pixels.data(), width, height);
        return true;
    }
    // In a window the written frame is what the window shows (while the window has the surface's size).
    if (!m_Window->Present(m_Pixels.data(), width, height, writeFrame ? &m_WindowPixels : nullptr))
        return false;
    // The read-back pixels are used instead when the window's copy has a different size.
    if (writeFrame)
        WriteFrame(m_WindowPixels.size() == m_Pixels.size() ? m_WindowPixels.data() : m_Pixels.data(), width, height);
    return true;
}

void FramebufferLayer::WriteFrame(const unsigned char* rgba, int width, int height)
{
    Image image(width, height, kTexFormatRGBA32);
    std::memcpy(image.GetImageData(), rgba, size_t(width) * size_t(height) * 4);
    const std::string path = JoinPath(m_OutputFolder, FrameFileName(m_PresentCount));
    // The PNG is stored as RGB24, dropping alpha; a failure is only logged, and the present still
    // succeeds.
    if (!ReformatImage(image, width, height, kTexFormatRGB24, 0) || !EncodeImageToPNGFile(image, path))
        ErrorString(Format("Could not write the frame '%s'", path.c_str()));
}
