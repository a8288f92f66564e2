/*
 * Keeps one global RenderBufferManager that pools temporary render textures by instance ID.
 * GetTempBuffer resolves default formats and camera-sized requests, then reuses the oldest free
 * texture whose size, formats, cube flag and stored sRGB flag match; otherwise it makes a new
 * hidden texture that has no surfaces yet. ReleaseTempBuffer moves a taken ID onto the free list,
 * stamped with the current frame. FrameStep, called once a frame, destroys free entries older than
 * kMaxUnusedFrames. An ID sits in at most one of the taken set and the free list, and a texture
 * destroyed elsewhere is simply skipped.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <cmath>

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureHooks.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Set by CreateRenderBufferManager and reset by DestroyRenderBufferManager;
// RenderBufferManagerInstance returns null outside that span.
RenderBufferManager* g_Manager = nullptr;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Textures are held only by ID, so an ID that no longer resolves to an object is passed over
// instead of destroyed twice.
void DestroyTexture(SInt32 instanceID)
{
    if (Object* object = InstanceIDToObject(instanceID))
        Object::DestroyLocked(object);
}
} // namespace

void CreateRenderBufferManager()
{
    // A second call keeps the existing manager and its pools.
    if (g_Manager == nullptr)
        g_Manager = new RenderBufferManager();
}

void DestroyRenderBufferManager()
{
    delete g_Manager;
    g_Manager = nullptr;
}

RenderBufferManager* RenderBufferManagerInstance()
{
    return g_Manager;
}

RenderBufferManager::~RenderBufferManager()
{
    Cleanup();
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubemap,
                                                  bool createdForScripts, int readWriteMode)
{
    if (colorFormat == RenderTexture::kFormatDefault)
        colorFormat = GetDefaultRenderTextureFormat();
    else if (colorFormat == RenderTexture::kFormatDefaultHDR)
        colorFormat = GetDefaultHDRRenderTextureFormat();
    // Only kReadWriteSRGB, or kReadWriteDefault while the colour space is linear, asks for sRGB;
    // kReadWriteLinear and any other value ask for none.
    bool sRGB = readWriteMode == kReadWriteSRGB ||
                (readWriteMode == kReadWriteDefault && GetActiveColorSpace() == kLinearColorSpace);
    // As the texture will store it: only while rendering is linear, never for the high-dynamic-range format.
    // Matching against the wanted flag instead would never find a texture that stored false.
    if (colorFormat == GetDefaultHDRRenderTextureFormat() || GetActiveColorSpace() != kLinearColorSpace)
        sRGB = false;

    // Only a cube request of positive size is checked here: 256 x 128 fails on width != height,
    // and 96 x 96 fails because 96 is no power of two.
    if (width > 0 && height > 0)
    {
        if (cubemap && (!IsPowerOfTwo(width) || width != height))
            return nullptr;
    }
    else
    {
        // A cube sized from the camera is refused before the hooks are asked.
        if (cubemap)
            return nullptr;
        const RenderTextureHooks* hooks = GetRenderTextureHooks();
        float cameraWidth = 0.0F, cameraHeight = 0.0F;
        // Without hooks, without the camera callback, or with no current camera, a
        // sized-from-camera request gives null.
        if (hooks == nullptr || hooks->currentCameraPixelSize == nullptr ||
            !hooks->currentCameraPixelSize(cameraWidth, cameraHeight))
            return nullptr;
        // Only -1 is replaced, so (-1, 64) takes the camera width and keeps height 64; lround
        // turns 100.4 x 50.6 into 100 x 51.
        if (width == -1)
            width = static_cast<int>(std::lround(cameraWidth));
        if (height == -1)
            height = static_cast<int>(std::lround(cameraHeight));
    }

    // The list is oldest first, so the texture released longest ago wins among equal matches; an
    // entry whose object is gone or not a RenderTexture is left for FrameStep.
    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(InstanceIDToObject(it->instanceID));
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->IsCubemap() != cubemap || texture->GetSRGB() != sRGB ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The free entry is erased before the iterator is dropped; the texture pointer stays valid
        // because only the list node goes.
        m_Free.erase(it);
        m_Taken.insert(texture->GetInstanceID());
        // A reused texture gets fresh sampler settings with clamp wrap, as a new one would, and
        // its scripts flag is rewritten for the new owner.
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->SetCreatedForScripts(createdForScripts);
        if (createdForScripts)
            texture->DiscardContents();
        return texture;
    }

    // Counted before the object is made, so names stay unique even when ProduceObject fails.
    ++m_BufferCounter;
    RenderTexture* texture = ProduceObject<RenderTexture>();
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->SetHideFlags(4);
    texture->SetName(Format("TempBuffer %d", m_BufferCounter).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetIsCubemap(cubemap);
    texture->SetSRGB(sRGB);
    texture->SetCreatedForScripts(createdForScripts);
    // Applies the after-load rules (sizes at least 1, square cube, clamp where needed) and adds
    // the texture to the list of every render texture; no device surfaces are made here.
    texture->OnAfterLoad(4);
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // Catches both a texture that was never a temporary and a second release of the same one;
    // either logs and leaves the pools unchanged.
    auto it = m_Taken.find(texture->GetInstanceID());
    if (it == m_Taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    m_Taken.erase(it);
    // Appending keeps the list oldest first, because m_FrameCounter only grows.
    m_Free.push_back({m_FrameCounter, texture->GetInstanceID()});
}

void RenderBufferManager::FrameStep()
{
    ++m_FrameCounter;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // Released at frame 10, an entry has age 15 at frame 25 and is kept; at frame 26 its age
        // is 16 and it is destroyed. A negative age is treated as expired too.
        const int age = m_FrameCounter - it->frame;
        if (age > kMaxUnusedFrames || age < 0)
        {
            DestroyTexture(it->instanceID);
            it = m_Free.erase(it);
        }
        else
            ++it;
    }
}

void RenderBufferManager::Cleanup()
{
    // Taken textures are destroyed as well, so any pointer a caller still holds becomes invalid
    // after Cleanup.
    for (SInt32 instanceID : m_Taken)
        DestroyTexture(instanceID);
    for (const FreeEntry& entry : m_Free)
        DestroyTexture(entry.instanceID);
    m_Taken.clear();
    m_Free.clear();
}
