#pragma once

#include <atomic>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Types.h"

// The base of textures whose pixels a video source produces frame after frame (the device camera's texture).
// It owns a CPU buffer of 32-bit pixels one row and one column larger than the video (unless a side is already a
// power of two), a power-of-two GPU texture holding the video in its lower-left corner with that border copied
// from the last row and column, the UV scale onto the video part, the playing state, and the list of live video
// textures the player loop updates once a frame. Everything runs on the main thread except PushFrame.
class BaseVideoTexture : public Texture
{
public:
    typedef Texture Super;

    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
    // Waits for a frame being pushed; producers stop pushing before the texture goes.
    ~BaseVideoTexture() override;

    int GetMemoryFootprint() const override { return m_TextureWidth * m_TextureHeight * 4; }
    int GetTextureDimension() const override { return 2; }
    // The video part of the buffer blitted (copied) into image; false without a buffer.
    bool CopyImageScaled(ImageReference& image, int imageIndex) const override;
    int GetImageWidth() const override { return m_VideoWidth; }
    int GetImageHeight() const override { return m_VideoHeight; }
    bool HasMipChain() const override { return false; }
    void ReloadToGfxDevice() override {}

    // Fetches a new frame, if any, and uploads it.
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    // Also drops a frame pushed but not yet taken, after any push in progress.
    virtual void Stop();
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetBufferTextureFormat() const { return kTexFormatARGB32; }

    // Sizes the buffer and the GPU texture for a video of that size (each side at least 1) and uploads a blank
    // texture; while no buffer is held. Sizes that overflow are logged and leave no buffer.
    void InitVideoMemory(int width, int height);
    // Frees the buffer; the GPU texture stays.
    void ReleaseVideoMemory();
    // Copies the border and uploads the buffer into the GPU texture; marks the texture updated this frame.
    void UploadTextureData();

    // Any thread: hands over a frame of 32-bit pixels in the buffer format, rows of rowBytes, row 0 first; the
    // next TakePushedFrame on the main thread takes the latest one.
    void PushFrame(const void* pixels, int width, int height, int rowBytes);
    // Main thread: the latest pushed frame into the buffer (a frame of another size makes the video memory
    // again first) and uploaded; false when no new frame came.
    bool TakePushedFrame();

    UInt32* GetImageBuffer() const { return m_ImageBuffer; }
    int GetBufferWidth() const { return m_BufferWidth; }
    int GetBufferHeight() const { return m_BufferHeight; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    // Set by UploadTextureData, cleared for every texture at the start of UpdateAllVideo.
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }

    // The camera texture's names for the operations above.
    void UpdateFrame() { Update(); }
    int GetVideoFormat() const { return GetBufferTextureFormat(); }
    void SetUpVideoBuffer(int width, int height) { InitVideoMemory(width, height); }
    void UploadVideoBuffer() { UploadTextureData(); }
    void ReleaseVideoBuffer() { ReleaseVideoMemory(); }

    // The player loop: each frame after the script messages (the playing ones, in creation order), while a level
    // loads, and before quitting.
    static void UpdateAllVideo();
    static void PauseAllVideo();
    static void StopAllVideo();
    // The live video textures in creation order.
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

private:
    typedef std::vector<UInt8, STLAllocator<UInt8, kMemTexture>> FrameBuffer;

    int m_VideoWidth = 16;
    int m_VideoHeight = 16;
    int m_TextureWidth = 16;
    int m_TextureHeight = 16;
    int m_BufferWidth = 0;
    int m_BufferHeight = 0;
    UInt32* m_ImageBuffer = nullptr;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;

    // The frame a producer handed over: guarded by the mutex, announced by the flag.
    Mutex m_FrameMutex;
    FrameBuffer m_PushedFrame;
    int m_PushedWidth = 0;
    int m_PushedHeight = 0;
    std::atomic<bool> m_HasNewFrame{false};
};
