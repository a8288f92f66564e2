// The engine's in-memory image, its format conversion and its PNG form. First cut: RGB24 and RGBA32 only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

enum ImageFormat
{
    kImageFormatRGB24 = 3,
    kImageFormatRGBA32 = 4
};

// Rows are stored bottom to top, as GL reads them back.
class Image
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    UInt8* GetImageData() { return m_Data; }
    const UInt8* GetImageData() const { return m_Data; }
    UInt8* GetRowPtr(int y) { return m_Data + size_t(y) * size_t(m_RowBytes); }
    const UInt8* GetRowPtr(int y) const { return m_Data + size_t(y) * size_t(m_RowBytes); }

    // Replaces the pixels with an uninitialised buffer of that size and format; false for an unknown format.
    bool Reset(int width, int height, int format);

private:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    UInt8* m_Data = nullptr;
};

int BytesPerPixelForImageFormat(int format);

// Converts in place to that size and format when either differs. First cut: RGBA32 to RGB24 and back at the same
// size; anything else logs an error and answers false.
bool ReformatImage(Image& image, int width, int height, int format, int flags);

// Encodes as an 8-bit PNG (RGB for RGB24, RGBA for RGBA32), the last row first, and writes the bytes, replacing
// a file of that name.
bool SaveImageToPNGFile(const Image& image, const std::string& path);
// Decodes PNG bytes into RGBA32 (rows bottom to top); false with a reason when they are not a PNG image of at
// most kMaxPNGImageSize pixels each way.
constexpr int kMaxPNGImageSize = 4096;
bool LoadPNGMemoryToImage(const void* bytes, size_t size, Image& image, std::string& error);
bool LoadPNGFileToImage(const std::string& path, Image& image, std::string& error);
