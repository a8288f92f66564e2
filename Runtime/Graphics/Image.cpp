#include "Runtime/Graphics/Image.h"

#include <png.h>

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

int BytesPerPixelForImageFormat(int format)
{
    switch (format)
    {
    case kImageFormatRGB24:
        return 3;
    case kImageFormatRGBA32:
        return 4;
    default:
        return 0;
    }
}

Image::Image(int width, int height, int format)
{
    Reset(width, height, format);
}

Image::~Image()
{
    if (m_Data != nullptr)
        VEZUD_FREE(kMemTexture, m_Data);
}

bool Image::Reset(int width, int height, int format)
{
    const int bytesPerPixel = BytesPerPixelForImageFormat(format);
    if (m_Data != nullptr)
        VEZUD_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_Width = m_Height = m_RowBytes = 0;
    m_Format = 0;
    if (bytesPerPixel == 0 || width < 0 || height < 0)
        return false;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = width * bytesPerPixel;
    const size_t size = size_t(m_RowBytes) * size_t(height);
    m_Data = static_cast<UInt8*>(VEZUD_MALLOC(kMemTexture, size > 0 ? size : 1));
    return true;
}

bool ReformatImage(Image& image, int width, int height, int format, int)
{
    if (image.GetWidth() == width && image.GetHeight() == height && image.GetFormat() == format)
        return true;
    const int from = image.GetFormat();
    if (image.GetWidth() != width || image.GetHeight() != height ||
        !((from == kImageFormatRGBA32 && format == kImageFormatRGB24) ||
          (from == kImageFormatRGB24 && format == kImageFormatRGBA32)))
    {
        ErrorString(Format("ReformatImage: format %d %dx%d to format %d %dx%d is not supported", from, image.GetWidth(),
                           image.GetHeight(), format, width, height));
        return false;
    }
    Image converted(width, height, format);
    for (int y = 0; y < height; ++y)
    {
        const UInt8* source = image.GetRowPtr(y);
        UInt8* target = converted.GetRowPtr(y);
        for (int x = 0; x < width; ++x)
        {
            const UInt8* s = source + x * BytesPerPixelForImageFormat(from);
            UInt8* t = target + x * BytesPerPixelForImageFormat(format);
            t[0] = s[0];
            t[1] = s[1];
            t[2] = s[2];
            if (format == kImageFormatRGBA32)
                t[3] = 255;
        }
    }
    image.Reset(width, height, format);
    std::memcpy(image.GetImageData(), converted.GetImageData(), size_t(image.GetRowBytes()) * size_t(height));
    return true;
}

bool SaveImageToPNGFile(const Image& image, const std::string& path)
{
    if (image.GetImageData() == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.GetWidth());
    png.height = png_uint_32(image.GetHeight());
    png.format = image.GetFormat() == kImageFormatRGB24 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    // A negative stride writes the last row first: the image is stored bottom to top.
    const png_int_32 stride = -png_int_32(image.GetRowBytes());
    // One encode into a buffer of the largest size the image can take; the size written comes back.
    std::vector<UInt8, STLAllocator<UInt8, kMemTexture>> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = bytes.size();
    const bool encoded =
        png_image_write_to_memory(&png, bytes.data(), &size, 0, image.GetImageData(), stride, nullptr) && size != 0;
    png_image_free(&png);
    return encoded && WriteBytesToFile(bytes.data(), int(size), path);
}

bool LoadPNGMemoryToImage(const void* bytes, size_t size, Image& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size))
    {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    if (png.width > kMaxPNGImageSize || png.height > kMaxPNGImageSize)
    {
        error = Format("the image is larger than %d pixels", kMaxPNGImageSize);
        png_image_free(&png);
        return false;
    }
    image.Reset(int(png.width), int(png.height), kImageFormatRGBA32);
    if (!png_image_finish_read(&png, nullptr, image.GetImageData(), -png_int_32(image.GetRowBytes()), nullptr))
    {
        error = png.message;
        png_image_free(&png);
        image.Reset(0, 0, kImageFormatRGBA32);
        return false;
    }
    return true;
}

bool LoadPNGFileToImage(const std::string& path, Image& image, std::string& error)
{
    std::string bytes;
    if (!ReadFileIntoString(bytes, path))
    {
        error = "the file could not be read";
        return false;
    }
    return LoadPNGMemoryToImage(bytes.data(), bytes.size(), image, error);
}
