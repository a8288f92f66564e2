#pragma once

#include "Runtime/Graphics/Texture2D.h"

// A cube map: six square power-of-two faces of one size and format, the six images of a Texture2D, uploaded as
// one cube texture where the device has cube maps (never on this one: the faces load and keep their pixels).
class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D, 89, false)
public:
    Cubemap(MemoryLabel label, ObjectCreationMode mode);
    ~Cubemap() override;

    int GetTextureDimension() const override { return 4; }
    // Power-of-two sides first, then square ones, each refused with a message; always six images.
    bool InitTexture(int width, int height, int format, int flags = kMipmapMask, int imageCount = 6) override;
    void UploadToGfxDevice(bool forceFullUpload) override;
};
