/*
 * Converts, reads and writes pixel memory described by ImageReference and owned by Image.
 * ImageReference holds format, size, row stride and a pointer it never frees; flips and blits go
 * through the blitter library by describing each image as a surface whose channel masks come from
 * its texture format. Image adds ownership: Reset frees and allocates, and ReformatImage blits
 * into a temporary Image and swaps fields so the old buffer dies with the temporary. The free
 * functions work on raw level memory with rows of width times bytes per pixel, wrapping or
 * clamping coordinates and converting between bytes and floats.
 */
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Blitter/Blitter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kImageAllocationSlack = 16;
const char* const kReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kWriteFormatMessage = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// Bits per pixel, then the masks that place red, green, blue and alpha inside one pixel; formats
// without a case get a default-constructed PixelFormat.
blitter::PixelFormat TextureFormatToPixelFormat(int format)
{
    using namespace blitter;
    switch (format)
    {
    case kTexFormatAlpha8:
        return MakeIntensityFormat(8, 0, 0xFF);
    case kTexFormatARGB4444:
        return MakePixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24:
    // RGB24 and BGR24 share one set of masks here.
    case kTexFormatBGR24:
        return MakePixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0);
    case kTexFormatRGBA32:
        return MakePixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    case kTexFormatARGB32:
        return MakePixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
    case kTexFormatRGBAFloat:
        return MakePixelFormat(128, 2, 4, 8, 1, false);
    case kTexFormatRGB565:
        return MakePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatBGRA32:
        return MakePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    default:
        return PixelFormat();
    }
}

// The surface uses the image's own row bytes, so a clipped reference still steps through its
// parent's rows.
blitter::Surface SurfaceOf(const ImageReference& image)
{
    return blitter::MakeSurface(image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                                TextureFormatToPixelFormat(image.GetFormat()), image.GetImageData());
}

UInt8 FloatToByte(float value)
{
    if (!(value > 0.0F))
        return 0;
    if (value > 1.0F)
        value = 1.0F;
    return UInt8(value * 255.0F + 0.5F);
}

ColorRGBAf ByteToFloat(const ColorRGBA& c)
{
    return ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
}

// The five byte formats ReadPixel decodes; the readers reject every other format before touching
// memory.
bool IsReadablePixelFormat(int format)
{
    return format == kTexFormatARGB32 || format == kTexFormatRGBA32 || format == kTexFormatBGRA32 ||
           format == kTexFormatRGB24 || format == kTexFormatAlpha8;
}

// The writable set leaves out BGRA32, which WritePixel has no case for.
bool IsWritablePixelFormat(int format)
{
    return format == kTexFormatARGB32 || format == kTexFormatRGBA32 || format == kTexFormatRGB24 ||
           format == kTexFormatAlpha8;
}

// One pixel of a readable format.
ColorRGBA ReadPixel(const UInt8* p, int format)
{
    // Reorders the stored bytes into R, G, B, A; Alpha8 yields white with its stored alpha, and an
    // unknown format gives opaque white without reading p.
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA(p[2], p[1], p[0], p[3]);
    default:
        return ColorRGBA(255, 255, 255, 255);
    }
}

// Every channel passes through FloatToByte, so out-of-range values clamp; formats without a case
// leave the bytes as they were.
void WritePixel(UInt8* p, int format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = FloatToByte(c.a);
        break;
    case kTexFormatRGB24:
        p[0] = FloatToByte(c.r);
        p[1] = FloatToByte(c.g);
        p[2] = FloatToByte(c.b);
        break;
    case kTexFormatRGBA32:
        p[0] = FloatToByte(c.r);
        p[1] = FloatToByte(c.g);
        p[2] = FloatToByte(c.b);
        p[3] = FloatToByte(c.a);
        break;
    case kTexFormatARGB32:
        p[0] = FloatToByte(c.a);
        p[1] = FloatToByte(c.r);
        p[2] = FloatToByte(c.g);
        p[3] = FloatToByte(c.b);
        break;
    default:
        break;
    }
}

// Bytes of one block of a block-compressed format, and its size in pixels.
int BlockBytes(int format, int& blockWidth, int& blockHeight)
{
    blockWidth = blockHeight = 4;
    // Formats 13 to 20 take their block size in pixels from the two tables, indexed from 13, and
    // always use 32-byte blocks.
    if (format >= 13 && format <= 20)
    {
        static const UInt8 kWidth[8] = {8, 8, 8, 4, 4, 4, 4, 8};
        static const UInt8 kHeight[8] = {8, 4, 4, 4, 4, 4, 4, 8};
        blockWidth = kWidth[format - 13];
        blockHeight = kHeight[format - 13];
        return 32;
    }
    // The rest use 4 x 4 blocks of 8 bytes for the three listed formats and 16 bytes otherwise.
    return format == kTexFormatDXT1 || format == kTexFormatETC_RGB4 || format == kTexFormatATC_RGB4 ? 8 : 16;
}
} // namespace

// Decides whether an ImageReference keeps its pointer and whether Image allocates at all.
bool IsValidImageFormat(int width, int height, int format)
{
    return width > 0 && height > 0 && ((format >= 1 && format <= 8) || format == kTexFormatBGRA32);
}

// An invalid size or format still records all four values but drops the pointer, so IsValid is
// false while the dimensions stay readable.
ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* data)
    : m_Format(format)
    , m_Width(width)
    , m_Height(height)
    , m_RowBytes(rowBytes)
    , m_Image(IsValidImageFormat(width, height, format) ? static_cast<UInt8*>(data) : nullptr)
{
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
    {
        ImageReference empty;
        empty.m_Format = m_Format;
        return empty;
    }
    // The origin clamps into 0 .. size and the size shrinks to what remains, never below 0: in a
    // 10-wide image x 8 with width 5 gives width 2, while x 12 becomes 10 with width 0, which the
    // constructor then treats as invalid and drops the pointer.
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    width = std::max(0, std::min<int>(width, m_Width - x));
    height = std::max(0, std::min<int>(height, m_Height - y));
    const int bytesPerPixel = GetBytesFromTextureFormat(m_Format);
    // The clip keeps the parent's row bytes and starts at the offset pixel inside the parent's
    // memory.
    return ImageReference(width, height, m_RowBytes, m_Format,
                          m_Image + size_t(y) * size_t(m_RowBytes) + size_t(x) * size_t(bytesPerPixel));
}

void ImageReference::FlipImageY()
{
    if (m_Image != nullptr)
        blitter::FlipVertical(SurfaceOf(*this));
}

bool ImageReference::BlitImage(const ImageReference& source, int mode)
{
    // Missing data gives false without a log; a blitter failure is logged with the blitter's own
    // message and also gives false.
    if (m_Image == nullptr || source.m_Image == nullptr)
        return false;
    const blitter::BlitResult result = blitter::Blit(SurfaceOf(*this), SurfaceOf(source), mode);
    if (result != blitter::kBlitOK)
    {
        ErrorString(blitter::BlitResultMessage(result));
        return false;
    }
    return true;
}

void ImageReference::PadEdges(int usedWidth, int usedHeight)
{
    const int bytesPerPixel = GetBytesFromTextureFormat(m_Format);
    // Needs a format with a non-zero pixel size and a positive used area; used sizes larger than
    // the image clamp to it.
    if (m_Image == nullptr || bytesPerPixel == 0 || usedWidth <= 0 || usedHeight <= 0)
        return;
    usedWidth = std::min(usedWidth, m_Width);
    usedHeight = std::min(usedHeight, m_Height);
    // Rows are extended before the upward copy so the copied last row already carries its padding:
    // width 4 with usedWidth 3 repeats column 2 into column 3, then every row from usedHeight up
    // copies row usedHeight - 1 whole.
    for (int y = 0; y < usedHeight; ++y)
    {
        UInt8* row = GetRowPtr(y);
        const UInt8* last = row + size_t(usedWidth - 1) * bytesPerPixel;
        for (int x = usedWidth; x < m_Width; ++x)
            std::memcpy(row + size_t(x) * bytesPerPixel, last, size_t(bytesPerPixel));
    }
    const UInt8* lastRow = GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < m_Height; ++y)
        std::memcpy(GetRowPtr(y), lastRow, size_t(m_Width) * bytesPerPixel);
}

Image::Image(int width, int height, int format)
{
    Reset(width, height, format);
}

Image::~Image()
{
    Free();
}

void Image::Free()
{
    if (m_Image != nullptr)
        VEZUD_FREE(kMemTexture, m_Image);
    // Cleared so a second Free or the destructor does nothing.
    m_Image = nullptr;
}

bool Image::Reset(int width, int height, int format)
{
    // Frees first, so a failed Reset leaves no buffer; the size fields are set before the validity
    // check and stay set when false is returned.
    Free();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = RowBytesOfFormat(width, format);
    if (!IsValidImageFormat(width, height, format))
        return false;
    const size_t size = size_t(m_RowBytes) * size_t(height) + kImageAllocationSlack;
    // The out-of-memory option makes a failed allocation return null, which becomes the false
    // result.
    m_Image = static_cast<UInt8*>(
        AllocateWithLabel(size, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    return m_Image != nullptr;
}

bool Image::ReformatImage(int width, int height, int format, int mode)
{
    Image converted(width, height, format);
    if (!converted.IsValid())
        return false;
    // The fields are swapped whatever the blit returned, so after a failed blit this image already
    // has the new size and format and the result is false; the old buffer moves into the temporary
    // and its destructor frees it.
    const bool blitted = converted.BlitImage(*this, mode);
    std::swap(m_Format, converted.m_Format);
    std::swap(m_Width, converted.m_Width);
    std::swap(m_Height, converted.m_Height);
    std::swap(m_RowBytes, converted.m_RowBytes);
    std::swap(m_Image, converted.m_Image);
    return blitted;
}

bool Image::ReformatIfNeeded(int width, int height, int format, int mode)
{
    // An equal size and format returns true with no blit.
    return !NeedsReformat(width, height, format) || ReformatImage(width, height, format, mode);
}

// A negative a is lifted by a whole multiple of n before the remainder, in 64 bits so values near
// the int minimum cannot overflow: a -5, n 4 gives -5 / 4 = -1 under truncation, so -5 + 4 * 2 =
// 3, and 3 % 4 = 3.
int PositiveModulo(int a, int n)
{
    if (n == 0)
        return 0;
    SInt64 value = a;
    if (value < 0)
        value += SInt64(n) * (1 - value / n);
    return int(value % n);
}

// With size 5, coordinate 7 gives 2 when repeating and 4 when clamping.
int WrapCoordinate(int coordinate, int size, int wrapMode)
{
    if (wrapMode == 0)
        return PositiveModulo(coordinate, size);
    if (size <= 0)
        return 0;
    return std::clamp(coordinate, 0, size - 1);
}

ColorRGBA GetImagePixel(const UInt8* data, int width, int height, int format, int wrapMode, int x, int y)
{
    // Failures log the read-format message and return opaque white; rows are read as width times
    // bytes per pixel, with no separate stride.
    if (data == nullptr || width <= 0 || height <= 0 || !IsReadablePixelFormat(format))
    {
        ErrorString(kReadFormatMessage);
        return ColorRGBA(255, 255, 255, 255);
    }
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        x = WrapCoordinate(x, width, wrapMode);
        y = WrapCoordinate(y, height, wrapMode);
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    return ReadPixel(data + (size_t(y) * size_t(width) + size_t(x)) * bytesPerPixel, format);
}

bool GetImagePixelBlock(const UInt8* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* out)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Each failing bound overwrites text, so only the last one found is logged; the sums use 64
    // bits so a huge x plus width cannot wrap past the test.
    std::string text;
    if (x < 0)
        text = Format("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        text = Format("Texture rectangle is out of bounds (%d < 0)", y);
    if (SInt64(x) + blockWidth > width)
        text = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (SInt64(y) + blockHeight > height)
        text = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!text.empty())
    {
        ErrorString(text);
        return false;
    }
    if (data == nullptr || !IsReadablePixelFormat(format))
    {
        ErrorString(kReadFormatMessage);
        return false;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // out must hold blockWidth * blockHeight colours, filled row by row from row y.
    for (int row = 0; row < blockHeight; ++row)
    {
        const UInt8* p = data + (size_t(y + row) * size_t(width) + size_t(x)) * bytesPerPixel;
        for (int column = 0; column < blockWidth; ++column, p += bytesPerPixel)
            *out++ = ByteToFloat(ReadPixel(p, format));
    }
    return true;
}

ColorRGBAf GetImagePixelBilinear(const UInt8* data, int width, int height, int format, int wrapMode, float u, float v)
{
    const ColorRGBAf white(1.0F, 1.0F, 1.0F, 1.0F);
    if (data == nullptr || width <= 0 || height <= 0 || !IsReadablePixelFormat(format))
    {
        ErrorString(kReadFormatMessage);
        return white;
    }
    double fx = double(u) * width;
    double fy = double(v) * height;
    // Non-finite positions return white without a log.
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return white;
    // Into range before the conversion to int: repeat keeps the fraction, clamp stops one texel outside.
    if (wrapMode == 0)
    {
        // Repeat removes whole image sizes: width 4 and u 1.1 give 4.4, minus 4, so ix 0 and tx
        // 0.4.
        fx -= std::floor(fx / width) * width;
        fy -= std::floor(fy / height) * height;
    }
    else
    {
        // Clamping stops one texel past each edge so the int conversion stays in range: u -0.5 on
        // width 4 gives -2, clamped to -1, so ix -1, tx 0, and both taps clamp to column 0.
        fx = std::clamp(fx, -1.0, double(width));
        fy = std::clamp(fy, -1.0, double(height));
    }
    const double floorX = std::floor(fx), floorY = std::floor(fy);
    const float tx = float(fx - floorX), ty = float(fy - floorY);
    const int ix = int(floorX), iy = int(floorY);
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // Each tap wraps or clamps on its own, so the right or upper neighbour of the last column or
    // row goes back to 0 when repeating or stays on the edge when clamping.
    auto fetch = [&](int px, int py)
    {
        if (px < 0 || px >= width)
            px = WrapCoordinate(px, width, wrapMode);
        if (py < 0 || py >= height)
            py = WrapCoordinate(py, height, wrapMode);
        return ByteToFloat(ReadPixel(data + (size_t(py) * size_t(width) + size_t(px)) * bytesPerPixel, format));
    };
    const ColorRGBAf c00 = fetch(ix, iy), c10 = fetch(ix + 1, iy), c01 = fetch(ix, iy + 1), c11 = fetch(ix + 1, iy + 1);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    auto mix = [&](float a00, float a10, float a01, float a11)
    { return lerp(lerp(a00, a10, tx), lerp(a01, a11, tx), ty); };
    return ColorRGBAf(mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                      mix(c00.a, c10.a, c01.a, c11.a));
}

bool SetImagePixelBlock(UInt8* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        int colorCount, const ColorRGBAf* colors)
{
    // Checked first, so a compressed format reports the write-format message rather than a size or
    // bounds error.
    if (IsBlockCompressedFormat(format))
    {
        ErrorString(kWriteFormatMessage);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The pixel count is formed in 64 bits and must fit an int; colorCount must reach it so the
    // reads from colors stay inside the array.
    const SInt64 pixels = SInt64(blockWidth) * blockHeight;
    if (pixels > 0x7FFFFFFF || colorCount < pixels)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || SInt64(x) + blockWidth > width || SInt64(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (data == nullptr || !IsWritablePixelFormat(format))
    {
        ErrorString(kWriteFormatMessage);
        return false;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // colors is consumed row by row from row y, left to right, the same order GetImagePixelBlock
    // fills its output.
    for (int row = 0; row < blockHeight; ++row)
    {
        UInt8* p = data + (size_t(y + row) * size_t(width) + size_t(x)) * bytesPerPixel;
        for (int column = 0; column < blockWidth; ++column, p += bytesPerPixel)
            WritePixel(p, format, *colors++);
    }
    return true;
}

void SetImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    if (!image.IsValid() || !IsWritablePixelFormat(image.GetFormat()))
    {
        ErrorString(kWriteFormatMessage);
        return;
    }
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
    {
        x = WrapCoordinate(x, image.GetWidth(), wrapMode);
        y = WrapCoordinate(y, image.GetHeight(), wrapMode);
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(image.GetFormat());
    // Unlike the raw writers, rows step by the image's own row bytes through GetRowPtr, so clipped
    // references work.
    WritePixel(image.GetRowPtr(y) + size_t(x) * bytesPerPixel, image.GetFormat(), color);
}

void BuildMipChain(UInt8* data, int width, int height, int format)
{
    // Levels lie back to back with tight rows; each step bilinear-blits the current level into the
    // space right after it, which starts ImageSizeOfFormat bytes later. An 8 x 2 level gives 4 x
    // 1, then 2 x 1 and 1 x 1 as far as MipLevelCount allows; blit results are not checked.
    const int levels = MipLevelCount(width, height, 1);
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    UInt8* level = data;
    for (int i = 0; i + 1 < levels; ++i)
    {
        const int nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1);
        UInt8* next = level + size_t(ImageSizeOfFormat(width, height, format));
        ImageReference source(width, height, width * bytesPerPixel, format, level);
        ImageReference destination(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, next);
        destination.BlitImage(source, kImageBlitBilinear);
        level = next;
        width = nextWidth;
        height = nextHeight;
    }
}

void CopyCompressedBlockRows(int format, const UInt8* source, int width, int height, UInt8* destination,
                             int destinationWidth, int destinationHeight, bool zeroFill)
{
    // For the PVRTC range only zeroFill does anything, clearing the whole destination level.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
    {
        // Twiddled blocks have no rows to copy.
        if (zeroFill)
            std::memset(destination, 0, size_t(ImageSizeOfFormat(destinationWidth, destinationHeight, format)));
        return;
    }
    int blockWidth, blockHeight;
    const int blockBytes = BlockBytes(format, blockWidth, blockHeight);
    // Row sizes round up to whole blocks: width 10 with 4-pixel, 8-byte blocks gives 3 blocks, 24
    // bytes per block row.
    const size_t sourceRow = size_t((width + blockWidth - 1) / blockWidth) * blockBytes;
    const size_t destinationRow = size_t((destinationWidth + blockWidth - 1) / blockWidth) * blockBytes;
    const int sourceRows = (height + blockHeight - 1) / blockHeight;
    const int destinationRows = (destinationHeight + blockHeight - 1) / blockHeight;
    // Only the shorter row length is copied and only destination rows are visited, so source
    // columns or rows beyond the destination are dropped; without zeroFill the rest of the
    // destination keeps its old bytes.
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int row = 0; row < destinationRows; ++row)
    {
        UInt8* target = destination + size_t(row) * destinationRow;
        if (row < sourceRows)
        {
            std::memcpy(target, source + size_t(row) * sourceRow, copied);
            if (zeroFill)
                std::memset(target + copied, 0, destinationRow - copied);
        }
        else if (zeroFill)
            std::memset(target, 0, destinationRow);
    }
}

// The sRGB encoding curve: linear below 0.0031308, then a power of about 1/2.4 with scale and
// offset; above 1 only the power is applied, and 0 or below gives 0.
float LinearToGammaSpace(float value)
{
    if (value <= 0.0F)
        return 0.0F;
    if (value <= 0.0031308F)
        return 12.92F * value;
    if (value <= 1.0F)
        return 1.055F * std::pow(value, 0.41666F) - 0.055F;
    return std::pow(value, 0.41666F);
}
