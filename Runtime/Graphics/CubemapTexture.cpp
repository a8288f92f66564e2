/*
 * Implements the cube map on top of Texture2D. InitTexture checks the side sizes and then stores
 * six face images. UploadToGfxDevice sends the faces as one cube texture only when the graphics
 * caps report cube support and pixel data exists, and then forces clamp wrapping.
 */
#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(Cubemap)

namespace
{
void CubemapError(const char* message, int line, int instanceID)
{
    LogMessageWithLocation(message, 0, "Runtime/Graphics/CubemapTexture", line, LogMode::kError, instanceID, 0);
}
} // namespace

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode)
    : Texture2D(label, mode)
{
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int width, int height, int format, int flags, int)
{
    // Checked before squareness, so 48 x 32 logs only the power-of-two message.
    if (!IsPowerOfTwo(UInt32(width)) || !IsPowerOfTwo(UInt32(height)))
    {
        CubemapError("Texture has non-power of two size", 24, GetInstanceID());
        return false;
    }
    if (width != height)
    {
        CubemapError("Cubemap faces must be square", 29, GetInstanceID());
        return false;
    }
    // The last argument is ignored, so a cube map always gets six images.
    return Texture2D::InitTexture(width, width, format, flags, 6);
}

void Cubemap::UploadToGfxDevice(bool)
{
    // The "has cube maps" capability; this device never has it.
    if (!GetGraphicsCaps().hasRenderToCubemap)
        return;
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || GetRawImageData() == nullptr)
        return;
    // A mismatch is logged, but the upload still goes ahead.
    if (GetGLWidth() != GetGLHeight() || GetImageCount() != 6)
        CubemapError("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", 44, 0);
    device->UploadTextureCube(GetTextureID(), GetRawImageData(), GetCompleteImageSize(), GetGLWidth(),
                              GetTextureFormat(), GetMipLevelCount());
    // Clamp is set only on the upload path; an early return keeps the caller's wrap mode.
    GetSettings().m_WrapMode = kTexWrapClamp;
    ApplySettings();
    MarkUploaded();
}
