/*
 * Turns frames from a video source into a power-of-two GPU texture through a CPU pixel buffer, and
 * keeps the list of live video textures the player loop drives. A producer thread calls PushFrame,
 * which copies the frame under m_FrameMutex and raises m_HasNewFrame. On the main thread, Update
 * implementations call TakePushedFrame, which resizes the video memory if needed, copies the frame
 * into m_ImageBuffer and calls UploadTextureData. UploadTextureData fills the border and sends the
 * buffer to the device. InitVideoMemory must succeed before uploads or copies do anything, since
 * each of them returns early without a buffer.
 */
#include "Runtime/Graphics/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Every buffer pixel and every texel of the first upload starts as this value.
const UInt32 kBlankPixel = 255;

std::vector<BaseVideoTexture*>& VideoTextures()
{
    // A function-local static, so the list exists before the first constructor runs, whatever the
    // order of static initialisation.
    static std::vector<BaseVideoTexture*> s_Textures;
    return s_Textures;
}

void LogOverflow(int line)
{
    LogMessageWithLocation("integer overflow in multiplication", 0, "Runtime/Graphics/BaseVideoTexture", line,
                           LogMode::kError, 0, 0);
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode)
{
    VideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    {
        // Taking the lock waits for any PushFrame in progress. Swapping with an empty buffer frees
        // the pushed frame's memory, not just its contents.
        Mutex::AutoLock lock(m_FrameMutex);
        m_HasNewFrame.store(false);
        FrameBuffer().swap(m_PushedFrame);
    }
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& textures = VideoTextures();
    const auto it = std::find(textures.begin(), textures.end(), this);
    if (it != textures.end())
        textures.erase(it);
    // The device texture is deleted only while a device exists; the CPU buffer was already freed
    // just above.
    if (GfxDevice* device = GfxDeviceInstance())
        device->DeleteTexture(GetTextureID());
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures()
{
    return VideoTextures();
}

void BaseVideoTexture::Stop()
{
    // Set outside the lock; the lock below only makes sure that a push already in progress
    // finishes before its flag is cleared.
    m_IsPlaying = false;
    Mutex::AutoLock lock(m_FrameMutex);
    m_HasNewFrame.store(false);
}

bool BaseVideoTexture::CopyImageScaled(ImageReference& image, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The row pitch is the buffer width, so the view covers only the video part and leaves out the
    // border column and row.
    const ImageReference video(m_VideoWidth, m_VideoHeight, m_BufferWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    return image.BlitImage(video, kImageBlitCopy);
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_TextureWidth = int(NextPowerOfTwo(UInt32(std::max(width, 1))));
    m_TextureHeight = int(NextPowerOfTwo(UInt32(std::max(height, 1))));
    // The buffer is one texel larger than the video unless the power of two already equals it. For
    // 320 x 240: texture 512 x 256, buffer 321 x 241. For 256 x 256: texture 256 x 256, buffer 256
    // x 256.
    m_BufferWidth = std::min(m_TextureWidth, width + 1);
    m_BufferHeight = std::min(m_TextureHeight, height + 1);

    // The product uses one row more than the buffer has. The division checks the multiplication;
    // the next test caps the result at 2^30.
    const SInt64 product = SInt64(m_BufferWidth) * SInt64(m_BufferHeight + 1);
    if (m_BufferWidth <= 0 || m_BufferHeight <= 0 || product / m_BufferWidth != m_BufferHeight + 1)
    {
        // On this return and the next, the video, texture and buffer sizes are already updated but
        // no buffer is held. Example: for 40000 x 40000 the buffer is 40001 x 40001, and 40001 *
        // 40002 is about 1.6e9, which is at least 2^30.
        LogOverflow(85);
        return;
    }
    if (product >= (SInt64(1) << 30))
    {
        LogOverflow(93);
        return;
    }
    const size_t pixels = size_t(m_BufferWidth) * size_t(m_BufferHeight);
    m_ImageBuffer = static_cast<UInt32*>(AllocateWithLabel(pixels * 4, 16, GetMemoryLabel(),
                                                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (m_ImageBuffer == nullptr)
    {
        ErrorString("The video buffer could not be allocated");
        return;
    }
    std::fill(m_ImageBuffer, m_ImageBuffer + pixels, kBlankPixel);

    const size_t texturePixels = size_t(m_TextureWidth) * size_t(m_TextureHeight);
    // A blank image the full texture size gives the texture defined content outside the area later
    // sub-uploads cover.
    std::vector<UInt32, STLAllocator<UInt32, kMemTextureTemp>> blank(texturePixels, kBlankPixel);
    if (GfxDevice* device = GfxDeviceInstance())
    {
        device->UploadTexture2D(GetTextureID(), 2, reinterpret_cast<const UInt8*>(blank.data()), int(texturePixels * 4),
                                m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 1, 0, 0,
                                ColorSpaceArgument());
        device->SetTextureParams(GetTextureID(), 2, kTexFilterBilinear, kTexWrapClamp, 1, false);
    }
    // The UV scale maps the 0..1 range onto the video part: 320/512 = 0.625 and 240/256 = 0.9375.
    m_UVScaleX = float(m_VideoWidth) / float(m_TextureWidth);
    m_UVScaleY = float(m_VideoHeight) / float(m_TextureHeight);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageBuffer == nullptr)
        return;
    DeallocateWithLabel(m_ImageBuffer, GetMemoryLabel());
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
        return;
    // The row border is copied first and the column loop then covers every buffer row, so the
    // corner texel also gets the last video pixel. The size-above-1 guards keep a zero-sized video
    // side from reading row or column -1.
    if (m_BufferHeight > m_VideoHeight && m_BufferHeight > 1)
        std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * m_BufferWidth,
                    m_ImageBuffer + size_t(m_VideoHeight - 1) * m_BufferWidth, size_t(m_BufferWidth) * 4);
    if (m_BufferWidth > m_VideoWidth && m_BufferWidth > 1)
        for (int y = 0; y < m_BufferHeight; ++y)
        {
            UInt32* row = m_ImageBuffer + size_t(y) * m_BufferWidth;
            row[m_VideoWidth] = row[m_VideoWidth - 1];
        }
    if (GfxDevice* device = GfxDeviceInstance())
        device->UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const UInt8*>(m_ImageBuffer), 0, 0, 0,
                                       m_BufferWidth, m_BufferHeight, GetBufferTextureFormat());
    m_UpdatedThisFrame = true;
}

void BaseVideoTexture::PushFrame(const void* pixels, int width, int height, int rowBytes)
{
    // After validation, rows are packed tightly: any padding beyond width * 4 bytes per row in the
    // source is dropped.
    if (pixels == nullptr || width <= 0 || height <= 0 || rowBytes < width * 4 || width > 0x4000 || height > 0x4000)
    {
        ErrorString("A video frame was refused: it has no pixels or an impossible size");
        return;
    }
    Mutex::AutoLock lock(m_FrameMutex);
    // A frame not yet taken is overwritten, so only the latest push survives.
    m_PushedFrame.resize(size_t(width) * size_t(height) * 4);
    const UInt8* source = static_cast<const UInt8*>(pixels);
    for (int y = 0; y < height; ++y)
        std::memcpy(m_PushedFrame.data() + size_t(y) * width * 4, source + size_t(y) * size_t(rowBytes),
                    size_t(width) * 4);
    m_PushedWidth = width;
    m_PushedHeight = height;
    // The release store pairs with the acquire load in TakePushedFrame, so the flag can be tested
    // without the lock.
    m_HasNewFrame.store(true, std::memory_order_release);
}

bool BaseVideoTexture::TakePushedFrame()
{
    // The unlocked check is the common fast path. The flag is read again under the lock because
    // Stop or the destructor may have cleared it in between.
    if (!m_HasNewFrame.load(std::memory_order_acquire))
        return false;
    Mutex::AutoLock lock(m_FrameMutex);
    if (!m_HasNewFrame.load())
        return false;
    m_HasNewFrame.store(false);
    // Any change in size, or having no buffer, rebuilds the video memory. If that fails (overflow
    // or no memory), the frame is dropped; the flag has already been cleared.
    if (m_ImageBuffer == nullptr || m_PushedWidth != m_VideoWidth || m_PushedHeight != m_VideoHeight)
    {
        ReleaseVideoMemory();
        InitVideoMemory(m_PushedWidth, m_PushedHeight);
        if (m_ImageBuffer == nullptr)
            return false;
    }
    // The source rows are pushed-width long and the destination rows are buffer-width long; the
    // border is filled by UploadTextureData.
    for (int y = 0; y < m_PushedHeight; ++y)
        std::memcpy(m_ImageBuffer + size_t(y) * m_BufferWidth, m_PushedFrame.data() + size_t(y) * m_PushedWidth * 4,
                    size_t(m_PushedWidth) * 4);
    UploadTextureData();
    return true;
}

void BaseVideoTexture::UpdateAllVideo()
{
    // By index: an update may create or destroy video textures.
    std::vector<BaseVideoTexture*>& textures = VideoTextures();
    // Every flag is cleared before any update, so IsUpdatedThisFrame reflects only this frame's
    // uploads.
    for (BaseVideoTexture* texture : textures)
        texture->m_UpdatedThisFrame = false;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i]->IsPlaying())
            textures[i]->Update();
}

void BaseVideoTexture::PauseAllVideo()
{
    // These loops iterate over a copy, so a texture that changes the list from Pause or Stop does
    // not disturb them.
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void BaseVideoTexture::StopAllVideo()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Stop();
}
