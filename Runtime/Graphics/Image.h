#pragma once

#include <cstddef>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Types.h"

// Pixel memory in a texture format. Row 0 is the bottom row of the picture.
// width > 0, height > 0 and a format the converter knows (1-8, 37).
bool IsValidImageFormat(int width, int height, int format);

enum ImageBlitMode
{
    kImageBlitCopy = 0,     // the overlapping area, unscaled
    kImageBlitPoint = 1,    // scaled, nearest pixel
    kImageBlitBilinear = 2, // scaled, bilinear
};

// Describes memory it does not own.
class ImageReference
{
public:
    ImageReference() = default;
    // Keeps data only for a valid image.
    ImageReference(int width, int height, int rowBytes, int format, void* data);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    UInt8* GetImageData() const { return m_Image; }
    UInt8* GetRowPtr(int y) const { return m_Image + size_t(y) * size_t(m_RowBytes); }
    bool IsValid() const { return m_Image != nullptr; }

    bool NeedsReformat(int width, int height, int format) const
    {
        return width != m_Width || height != m_Height || format != m_Format;
    }

    // The rectangle clamped to the image, pointing into its memory; an image without data gives an empty one.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // Exchanges rows top with bottom in place.
    void FlipImageY();
    // Converts source into this image; nothing when either has no data. Failures are logged (float images).
    bool BlitImage(const ImageReference& source, int mode);
    // The pixel at column usedWidth - 1 repeated to the right of the used rows; rows above usedHeight copy the
    // last used row, extended the same way.
    void PadEdges(int usedWidth, int usedHeight);

protected:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    UInt8* m_Image = nullptr;
};

// An image that owns its buffer: row bytes x height plus 16 bytes, aligned to 16.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new buffer of that size and format, uninitialised; false (and no buffer) when the image is not valid.
    bool Reset(int width, int height, int format);
    // Converts into a new buffer of that size and format with the blit mode.
    bool ReformatImage(int width, int height, int format, int mode = kImageBlitBilinear);
    bool ReformatIfNeeded(int width, int height, int format, int mode = kImageBlitBilinear);

private:
    void Free();
};

inline bool ReformatImage(Image& image, int width, int height, int format, int mode = kImageBlitBilinear)
{
    return image.ReformatIfNeeded(width, height, format, mode);
}

// 0 for n 0; negative a wraps to n - 1 and below.
int PositiveModulo(int a, int n);
// Repeat (0) wraps, anything else clamps to 0 .. size - 1 (0 for size 0 or below).
int WrapCoordinate(int coordinate, int size, int wrapMode);

// Pixel reads and writes on raw level memory (rows of width x bytes per pixel). Messages name the failure.
ColorRGBA GetImagePixel(const UInt8* data, int width, int height, int format, int wrapMode, int x, int y);
// Row by row from the bottom; bounds are checked in 64 bits.
bool GetImagePixelBlock(const UInt8* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* out);
// Non-finite coordinates give white; others wrap (or clamp) in floating point before they become ints.
ColorRGBAf GetImagePixelBilinear(const UInt8* data, int width, int height, int format, int wrapMode, float u, float v);
bool SetImagePixelBlock(UInt8* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        int colorCount, const ColorRGBAf* colors);
void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color);

// Each level after the first (half size, at least 1) made from the one before by a bilinear blit; the levels
// lie back to back from data.
void BuildMipChain(UInt8* data, int width, int height, int format);
// Copies the block rows of a block-compressed level into a larger one; with zeroFill the rest becomes 0. PVRTC
// levels (twiddled, no block rows) copy nothing.
void CopyCompressedBlockRows(int format, const UInt8* source, int width, int height, UInt8* destination,
                             int destinationWidth, int destinationHeight, bool zeroFill);

float LinearToGammaSpace(float value);
