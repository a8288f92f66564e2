#pragma once

#include "Runtime/Graphics/Texture2D.h"

// A volume texture made from code: the images of a Texture2D are its slices, so the image count is the depth.
// Not a registered class and never read from files; this device cannot sample volumes.
class Texture3D : public Texture2D
{
public:
    typedef Texture2D Super;
    static int GetClassIDStatic() { return 117; }

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    int GetClassID() const override { return GetClassIDStatic(); }
    int GetTextureDimension() const override { return 3; }
    // imageCount is the depth; every side must be a power of two, else the message and false.
    bool InitTexture(int width, int height, int format, int flags = kMipmapMask, int imageCount = 1) override;
    void UploadToGfxDevice(bool forceFullUpload) override;
    // 1 without a mip chain, else the levels of the GPU width, height and the depth.
    int GetVolumeMipLevelCount() const;
    int GetDepth() const { return GetImageCount(); }
};
