#pragma once

#include <cstdint>

// Pixel formats described by channel masks, surfaces over caller memory, and converting blits between them.
// Integer formats hold 8, 16, 24 or 32 bits per pixel; a mask selects a channel's bits in the pixel read as a
// little-endian word. Float formats can be described and flipped but never blitted.
namespace blitter
{
struct PixelFormat
{
    int bits = 0;
    // For intensity formats red holds the intensity mask and green and blue stay 0. For float formats the masks
    // are the caller's channel order codes and are not interpreted.
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
    bool intensity = false;
    bool isFloat = false;

    bool operator==(const PixelFormat&) const = default;
};

PixelFormat MakePixelFormat(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, bool integer = true);
// Grey formats: the intensity feeds red, green and blue. Without an intensity mask colour reads as white (an alpha
// mask alone); written intensity is the luma of the colour.
PixelFormat MakeIntensityFormat(int bits, uint32_t intensity, uint32_t alpha, bool integer = true);

// Contiguous masks within the pixel, not overlapping, at least one of them set; float formats of 128 bits.
bool IsValidFormat(const PixelFormat& format);
int BytesPerPixel(const PixelFormat& format);

// Memory the caller owns: row 0 starts at pixels, each row pitch bytes after the one before.
struct Surface
{
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format;
    void* pixels = nullptr;
};

Surface MakeSurface(int width, int height, int pitch, const PixelFormat& format, void* pixels);

enum BlitMode
{
    kBlitCopy = 0,     // the overlapping area from row 0, column 0, unscaled
    kBlitPoint = 1,    // scaled to the destination size, nearest source pixel to each destination pixel centre
    kBlitBilinear = 2, // scaled, bilinear between the four source pixels around each destination pixel centre
};

enum BlitResult
{
    kBlitOK = 0,
    kBlitFloatUnsupported,
    kBlitInvalidFormat,
    kBlitInvalidSurface,
    kBlitInvalidMode,
};

// The message a caller logs for a failed result; empty for kBlitOK.
const char* BlitResultMessage(BlitResult result);

// Converts the source into the destination. A missing alpha channel reads as opaque, missing colour as black
// (white for intensity formats without intensity); channels change width by rounding; destination bits outside
// its masks become 0. Scaling samples in the source format, then converts. On any failure nothing is written.
// The surfaces must not overlap.
BlitResult Blit(const Surface& destination, const Surface& source, int mode);
// The same results, pixel by pixel through the masks alone; the reference for the fast paths above.
BlitResult BlitPlain(const Surface& destination, const Surface& source, int mode);

// Exchanges rows top with bottom in place; any format whose pixels are whole bytes.
BlitResult FlipVertical(const Surface& surface);
} // namespace blitter
