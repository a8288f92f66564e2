/*
 * Fills a Texture2D from encoded image bytes: JPEG is tried first, and PNG only if that fails.
 * Both decoders write through TextureDestination, which reallocates the texture only when its size
 * or format differ. If neither decoder succeeds, the failure is logged with both reasons and the
 * texture gets an 8 x 8 RGB24 error image. Afterwards the texture is made unreadable if asked and
 * is reuploaded.
 */
#include "Runtime/Graphics/LoadImageIntoTexture.h"

#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/JPEGDecoding.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kErrorImageSide = 8;

// Rows from the top: W white, R red.
const char* const kErrorImageRows[kErrorImageSide] = {
    "WWRRRRWW", "WRRWWRRW", "WRRWWRRW", "WWWWRRWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWRRWWW",
};

// Built from kErrorImageRows, with W as (255, 255, 255) and R as (255, 0, 0). The table's row 0,
// the top, lands in the last stored row, so rows are stored bottom to top like decoded images.
struct ErrorImage
{
    UInt8 bytes[kErrorImageSide * kErrorImageSide * 3];
    ErrorImage()
    {
        for (int row = 0; row < kErrorImageSide; ++row)
            for (int x = 0; x < kErrorImageSide; ++x)
            {
                UInt8* p = bytes + ((kErrorImageSide - 1 - row) * kErrorImageSide + x) * 3;
                const bool red = kErrorImageRows[row][x] == 'R';
                p[0] = 255;
                p[1] = p[2] = red ? 0 : 255;
            }
    }
};

// Reuses the texture's current storage when width, height and format match; otherwise InitTexture
// reallocates it, keeping a mip chain if there was one. The final check rejects any reference
// whose shape differs from the request.
bool TextureDestination(void* userData, int width, int height, int format, ImageReference& destination)
{
    Texture2D& texture = *static_cast<Texture2D*>(userData);
    const bool matches = texture.GetImageWidth() == width && texture.GetImageHeight() == height &&
                         texture.GetTextureFormat() == format && texture.GetImageReference(destination, 0, 0);
    if (!matches &&
        (!texture.InitTexture(width, height, format, texture.HasMipChain() ? Texture2D::kMipmapMask : 0, 1) ||
         !texture.GetImageReference(destination, 0, 0)))
        return false;
    return destination.GetWidth() == width && destination.GetHeight() == height && destination.GetFormat() == format;
}
} // namespace

const UInt8* GetErrorImageRGB24()
{
    // Built on the first call and shared afterwards.
    static const ErrorImage s_Image;
    return s_Image.bytes;
}

bool LoadPNGIntoTexture(Texture2D& texture, const UInt8* bytes, size_t size, std::string& error)
{
    // PNG data are decoded as ARGB32.
    return DecodePNG(bytes, size, kTexFormatARGB32, TextureDestination, &texture, error);
}

bool LoadJPEGIntoTexture(Texture2D& texture, const UInt8* bytes, size_t size, std::string& error)
{
    return DecodeJPEG(bytes, size, TextureDestination, &texture, error);
}

bool LoadImageIntoTexture(Texture2D& texture, const UInt8* bytes, size_t size, int, bool makeUnreadable)
{
    std::string jpegError, pngError;
    if (!LoadJPEGIntoTexture(texture, bytes, size, jpegError) && !LoadPNGIntoTexture(texture, bytes, size, pngError))
    {
        VEZUD_LOG_AT(Format("The image could not be decoded (JPEG: %s; PNG: %s); the texture shows the error image",
                            jpegError.c_str(), pngError.c_str()),
                     LogMode::kError, texture.GetInstanceID());
        ImageReference image;
        // False only when the error image itself can't be set up; a decode failure that ends with
        // the error image still returns true.
        if (!texture.InitTexture(kErrorImageSide, kErrorImageSide, kTexFormatRGB24, 0, 1) ||
            !texture.GetImageReference(image, 0, 0))
            return false;
        std::memcpy(image.GetImageData(), GetErrorImageRGB24(), sizeof(ErrorImage::bytes));
    }
    if (makeUnreadable)
        texture.MakeUnreadable();
    // Reached both after a decode and after the error image, so either way the texture is
    // uploaded.
    texture.Reupload();
    return true;
}
