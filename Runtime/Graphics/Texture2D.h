#pragma once

#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

// A 2-D texture: one or more equally sized images in CPU memory, each with an optional mip chain, uploaded to the
// device. Images whose sides are not powers of two upload as a scaled and a padded power-of-two copy.
class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture, 28, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum InitFlags
    {
        kMipmapMask = 1 << 0,
        kKeepPreviousMask = 1 << 2, // the previous pixels and GPU textures stay
    };

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    void OnAfterLoad(int mode) override;
    // On the loading thread: queued for the next preload step's upload.
    void OnAfterLoadThreaded() override;
    void ResetToDefaults() override;

    int GetTextureDimension() const override { return m_TextureDimension; }
    bool CopyImageScaled(ImageReference& image, int imageIndex) const override;
    int GetPaddedTextureID() const override { return m_PaddedUploaded ? m_PaddedTexID : m_TexID; }
    int GetImageWidth() const override { return m_Width; }
    int GetImageHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipChain() const override { return m_MipMap; }
    void ApplySettings() override;
    void ReloadToGfxDevice() override;

    // False with a message for sizes above 10000 or an unknown format, false for sizes that overflow or memory
    // that cannot be had; the pixels are not initialised.
    virtual bool InitTexture(int width, int height, int format, int flags = kMipmapMask, int imageCount = 1);
    virtual void UploadToGfxDevice(bool forceFullUpload);
    // Rebuilds the mip chain, then uploads.
    virtual void Reupload();
    virtual void UploadUnchanged() { UploadToGfxDevice(false); }

    // The script's Apply: rebuilds mips when asked (uncompressed formats), may drop the pixels for good.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void RebuildMipChain();
    // Image 0 of an ARGB32 or RGB24 texture as PNG, appended to buffer; false with a message otherwise.
    bool EncodeToPNG(std::vector<UInt8>& buffer) const;

    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    int GetMipLevelCount() const { return m_MipMap ? MipLevelCount(m_Width, m_Height, 1) : 1; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // The pixels go after the next upload and the texture cannot be reloaded from them.
    void MakeUnreadable()
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsPaddedUploaded() const { return m_PaddedUploaded; }
    UInt8* GetRawImageData() const { return m_TexData; }
    size_t GetRawImageDataSize() const { return m_TexData ? size_t(m_CompleteImageSize) * size_t(m_ImageCount) : 0; }

    // False without pixels or for block-compressed formats.
    bool GetImageReference(ImageReference& image, int imageIndex = 0, int mipLevel = 0) const;

    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int imageIndex = 0) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel = 0,
                   int imageIndex = 0);
    // Reads a rectangle of the current render target into level 0 at (destinationX, destinationY).
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destinationX, int destinationY, bool flip,
                    bool rebuildMipChain);

    // Drains the upload queue on the main thread (the preload steps).
    static void UploadQueuedTextures();
    // Tests: the next pixel allocations fail as if memory ran out.
    static void SetAllocationFailureForTests(bool fail);

protected:
    void MarkUploaded() { m_TextureUploaded = true; }

private:
    bool CheckPixelAccess() const;
    bool AllocatePixelData(size_t bytes);
    void DestroyTexture();
    // After reading: the stored sizes must describe the bytes read.
    bool ValidateReadSizes(UInt32 byteLength) const;
    void DeriveSizes();
    void QueueForUpload();

    UInt8* m_TexData = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_TextureFormat = kTexFormatARGB32;
    int m_CompleteImageSize = 0;
    int m_PaddedTexID;
    int m_ImageCount = 0;
    int m_TextureDimension = 0;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_PaddedUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
};
