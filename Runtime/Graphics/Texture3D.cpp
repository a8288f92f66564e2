/*
 * A 3-D texture built on Texture2D's storage: the depth is passed as Texture2D's image count, so
 * the volume is that many equally sized slices in one buffer. InitTexture accepts only
 * power-of-two sides and depth. The upload sends the whole buffer to the device in one call, with
 * a mip count taken over all three sides.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode)
    : Texture2D(label, mode)
{
}

Texture3D::~Texture3D() = default;

bool Texture3D::InitTexture(int width, int height, int format, int flags, int depth)
{
    if (!IsPowerOfTwo(UInt32(width)) || !IsPowerOfTwo(UInt32(height)) || !IsPowerOfTwo(UInt32(depth)))
    {
        LogMessageWithLocation("Texture has non-power of two size", 0, "Runtime/Graphics/Texture3D", __LINE__,
                               LogMode::kError, GetInstanceID(), 0);
        return false;
    }
    return Texture2D::InitTexture(width, height, format, flags, depth);
}

int Texture3D::GetVolumeMipLevelCount() const
{
    // Without a mip chain there is one level; otherwise MipLevelCount takes width, height and
    // slice count together.
    return HasMipChain() ? MipLevelCount(GetGLWidth(), GetGLHeight(), GetImageCount()) : 1;
}

void Texture3D::UploadToGfxDevice(bool)
{
    GfxDevice* device = GfxDeviceInstance();
    // Without a device or without pixels, nothing is sent and the texture stays unuploaded.
    if (device == nullptr || GetRawImageData() == nullptr)
        return;
    device->UploadTexture3D(GetTextureID(), GetRawImageData(), GetGLWidth(), GetGLHeight(), GetImageCount(),
                            GetTextureFormat(), GetVolumeMipLevelCount());
    // Settings are applied after the data, and only then is the texture marked uploaded.
    ApplySettings();
    MarkUploaded();
}
