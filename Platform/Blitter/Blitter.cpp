/*
 * Validates pixel formats and surfaces, then copies or rescales a source surface into a
 * destination, converting each pixel between channel-mask layouts. Blit and BlitPlain both run
 * Validate first. Blit then tries detail::BlitFast and falls back to BlitPlain when that returns
 * false. BlitPlain reads each source word, samples it (copy, point or bilinear), mixes in the
 * source layout with MixPixels, and converts to the destination layout with ConvertPixel. The
 * detail helpers turn masks into shift/width Layouts and compute the sample positions that drive
 * scaling.
 */
#include "Platform/Blitter/Blitter.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "Platform/Blitter/BlitterKernels.h"

namespace blitter
{
namespace
{
// True when the set bits form one run. Shifting off the trailing zeros leaves 2^n-1 only for a
// run: 0xF0 becomes 0xF and 0xF & 0x10 is 0; 0x0A becomes 0x5 and 0x5 & 0x6 is 4, so it is
// rejected. A zero mask counts as contiguous, meaning an absent channel.
bool IsContiguous(uint32_t mask)
{
    if (mask == 0)
        return true;
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

bool IsValidSurface(const Surface& surface)
{
    // The product is taken in 64 bits so width times bytes per pixel cannot overflow int. A
    // negative or too-short pitch fails here.
    return surface.pixels != nullptr && surface.width > 0 && surface.height > 0 &&
           int64_t(surface.pitch) >= int64_t(surface.width) * BytesPerPixel(surface.format);
}

BlitResult Validate(const Surface& destination, const Surface& source, int mode)
{
    // Float is checked first, so a float surface reports kBlitFloatUnsupported rather than a
    // format or surface error.
    if (destination.format.isFloat || source.format.isFloat)
        return kBlitFloatUnsupported;
    if (!IsValidFormat(destination.format) || !IsValidFormat(source.format))
        return kBlitInvalidFormat;
    if (!IsValidSurface(destination) || !IsValidSurface(source))
        return kBlitInvalidSurface;
    if (mode < kBlitCopy || mode > kBlitBilinear)
        return kBlitInvalidMode;
    return kBlitOK;
}

uint32_t Extract(uint32_t word, const detail::Channel& channel)
{
    if (channel.width == 0)
        return 0;
    // Width 32 is special-cased because shifting 1u by 32 is undefined.
    const uint32_t mask = channel.width == 32 ? ~0u : (1u << channel.width) - 1;
    return (word >> channel.shift) & mask;
}

uint32_t Place(uint32_t value, const detail::Channel& channel)
{
    return channel.width == 0 ? 0 : value << channel.shift;
}

// Bilinear mix of four source words, channel by channel in the source layout.
uint32_t MixPixels(const detail::Layout& layout, const uint32_t words[4], const uint64_t weights[4])
{
    uint32_t result = 0;
    for (const detail::Channel& channel : layout.channels)
    {
        if (channel.width == 0)
            continue;
        // The four weights sum to 256*256 = 65536, so adding 32768 before the shift by 16 rounds
        // to nearest. With sx.weight 64 and sy.weight 0, the weights are 49152 and 16384: a
        // quarter of the second word is mixed in.
        uint64_t sum = 32768;
        for (int i = 0; i < 4; ++i)
            sum += uint64_t(Extract(words[i], channel)) * weights[i];
        result |= Place(uint32_t(sum >> 16), channel);
    }
    return result;
}
} // namespace

PixelFormat MakePixelFormat(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, bool integer)
{
    PixelFormat format;
    format.bits = bits;
    format.red = red;
    format.green = green;
    format.blue = blue;
    format.alpha = alpha;
    // The flag is inverted: integer true means isFloat false.
    format.isFloat = !integer;
    return format;
}

PixelFormat MakeIntensityFormat(int bits, uint32_t intensity, uint32_t alpha, bool integer)
{
    PixelFormat format = MakePixelFormat(bits, intensity, 0, 0, alpha, integer);
    format.intensity = true;
    return format;
}

bool IsValidFormat(const PixelFormat& format)
{
    // Float formats are accepted at 128 bits with no check of their masks.
    if (format.isFloat)
        return format.bits == 128;
    if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32)
        return false;
    if (format.intensity && (format.green != 0 || format.blue != 0))
        return false;
    const uint32_t masks[4] = {format.red, format.green, format.blue, format.alpha};
    // Width 32 is special-cased because 1u << 32 is undefined. For 24 bits the limit is 0xFFFFFF,
    // so a mask above bit 23 is rejected.
    const uint32_t limit = format.bits == 32 ? ~0u : (1u << format.bits) - 1;
    uint32_t seen = 0;
    for (uint32_t mask : masks)
    {
        // Each mask must be one run, fit in the pixel and share no bit with an earlier channel;
        // seen accumulates the masks already checked.
        if (!IsContiguous(mask) || (mask & ~limit) != 0 || (mask & seen) != 0)
            return false;
        seen |= mask;
    }
    // At least one channel must be present.
    return seen != 0;
}

int BytesPerPixel(const PixelFormat& format)
{
    return format.bits / 8;
}

Surface MakeSurface(int width, int height, int pitch, const PixelFormat& format, void* pixels)
{
    Surface surface;
    surface.width = width;
    surface.height = height;
    surface.pitch = pitch;
    surface.format = format;
    surface.pixels = pixels;
    return surface;
}

const char* BlitResultMessage(BlitResult result)
{
    switch (result)
    {
    case kBlitOK:
        return "";
    case kBlitFloatUnsupported:
        return "Float blitting is not supported in the standalone player";
    case kBlitInvalidFormat:
        return "Blitting needs integer pixel formats of 8, 16, 24 or 32 bits with contiguous, separate channel masks";
    case kBlitInvalidSurface:
        return "Blitting needs surfaces with pixels, a positive size and a pitch of at least one row";
    case kBlitInvalidMode:
        return "Unknown blit mode (0 copy, 1 point sampling, 2 bilinear)";
    }
    // Reached for integers outside the enum that were cast to BlitResult.
    return "Unknown blit result";
}

BlitResult Blit(const Surface& destination, const Surface& source, int mode)
{
    const BlitResult result = Validate(destination, source, mode);
    if (result != kBlitOK)
        return result;
    // BlitPlain validates again, because it is also public and can be called directly.
    if (!detail::BlitFast(destination, source, mode))
        return BlitPlain(destination, source, mode);
    return kBlitOK;
}

BlitResult BlitPlain(const Surface& destination, const Surface& source, int mode)
{
    const BlitResult result = Validate(destination, source, mode);
    if (result != kBlitOK)
        return result;
    const detail::Layout from = detail::DescribeFormat(source.format);
    const detail::Layout to = detail::DescribeFormat(destination.format);
    // Copy covers only the overlap of the two sizes. The scaling modes fill the whole destination
    // and map each pixel back into the source.
    const int width = mode == kBlitCopy ? std::min(destination.width, source.width) : destination.width;
    const int height = mode == kBlitCopy ? std::min(destination.height, source.height) : destination.height;
    auto read = [&](int x, int y) { return detail::ReadPixel(detail::RowOf(source, y) + x * from.bytes, from.bytes); };
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = detail::RowOf(destination, y);
        for (int x = 0; x < width; ++x)
        {
            uint32_t word = 0;
            if (mode == kBlitCopy)
                word = read(x, y);
            else if (mode == kBlitPoint)
                word = read(detail::PointSample(x, source.width, destination.width),
                            detail::PointSample(y, source.height, destination.height));
            else
            {
                const detail::Sample sx = detail::BilinearSample(x, source.width, destination.width);
                const detail::Sample sy = detail::BilinearSample(y, source.height, destination.height);
                const uint32_t words[4] = {read(sx.i0, sy.i0), read(sx.i1, sy.i0), read(sx.i0, sy.i1),
                                           read(sx.i1, sy.i1)};
                const uint64_t weights[4] = {
                    uint64_t(256 - sx.weight) * uint64_t(256 - sy.weight), uint64_t(sx.weight) * (256 - sy.weight),
                    uint64_t(256 - sx.weight) * uint64_t(sy.weight), uint64_t(sx.weight) * uint64_t(sy.weight)};
                // Mixing happens in the source layout, so one conversion per destination pixel
                // follows.
                word = MixPixels(from, words, weights);
            }
            detail::WritePixel(row + x * to.bytes, to.bytes, detail::ConvertPixel(word, from, to));
        }
    }
    return kBlitOK;
}

BlitResult FlipVertical(const Surface& surface)
{
    // The whole-byte check runs before IsValidFormat. Float formats of 128 bits pass and are
    // flipped as 16-byte pixels.
    if (surface.format.bits <= 0 || surface.format.bits % 8 != 0 || !IsValidFormat(surface.format))
        return kBlitInvalidFormat;
    if (!IsValidSurface(surface))
        return kBlitInvalidSurface;
    // Only width * bytes per pixel is swapped. Padding up to pitch stays untouched, and on odd
    // heights the middle row stays in place.
    const size_t rowBytes = size_t(surface.width) * size_t(BytesPerPixel(surface.format));
    for (int top = 0, bottom = surface.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(detail::RowOf(surface, top), detail::RowOf(surface, top) + rowBytes,
                         detail::RowOf(surface, bottom));
    return kBlitOK;
}

namespace detail
{
Layout DescribeFormat(const PixelFormat& format)
{
    Layout layout;
    layout.bytes = BytesPerPixel(format);
    layout.intensity = format.intensity;
    const uint32_t masks[4] = {format.red, format.green, format.blue, format.alpha};
    for (int i = 0; i < 4; ++i)
    {
        // A zero mask leaves that channel as declared by Layout. Extract and Place treat width 0
        // as absent.
        if (masks[i] == 0)
            continue;
        layout.channels[i].shift = std::countr_zero(masks[i]);
        layout.channels[i].width = std::popcount(masks[i]);
    }
    return layout;
}

uint32_t ConvertChannel(uint32_t value, int fromWidth, int toWidth)
{
    if (fromWidth == toWidth)
        return value;
    const uint64_t fromMax = (uint64_t(1) << fromWidth) - 1;
    const uint64_t toMax = (uint64_t(1) << toWidth) - 1;
    // This scales by toMax/fromMax with round-to-nearest, using 128 bits to avoid overflow at
    // width 32. For 5 to 8 bits, 16 gives (2*16*255+31)/62 = 8191/62 = 132, and 31 gives 255.
    // ConvertChannel(1, 1, w) yields the full value 2^w-1.
    return uint32_t((2 * static_cast<unsigned __int128>(value) * toMax + fromMax) / (2 * fromMax));
}

uint32_t ConvertPixel(uint32_t word, const Layout& source, const Layout& destination)
{
    // Colour and alpha as (value, width); a missing channel reads as full or as 0.
    uint32_t values[4];
    int widths[4];
    for (int i = 0; i < 4; ++i)
    {
        // An intensity source feeds its single channel 0 into red, green and blue.
        const Channel& channel = source.channels[source.intensity && i < 3 ? 0 : i];
        values[i] = Extract(word, channel);
        widths[i] = channel.width;
    }
    auto channelAs = [&](int i, int width)
    {
        if (widths[i] > 0)
            return ConvertChannel(values[i], widths[i], width);
        // A missing alpha, or missing colour in an intensity source, becomes full scale; other
        // missing colour becomes 0.
        const bool full = i == 3 || source.intensity;
        return full ? ConvertChannel(1, 1, width) : 0u;
    };

    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        const Channel& channel = destination.channels[i];
        if (channel.width == 0)
            continue;
        uint32_t value = 0;
        if (i == 0 && destination.intensity && !source.intensity)
        {
            // The luma weights sum to 65536, so white (65535 in each channel) stays 65535 after
            // the rounding shift.
            const uint64_t luma = (uint64_t(channelAs(0, 16)) * 19595 + uint64_t(channelAs(1, 16)) * 38470 +
                                   uint64_t(channelAs(2, 16)) * 7471 + 32768) >>
                                  16;
            value = ConvertChannel(uint32_t(luma), 16, channel.width);
        }
        else
            value = channelAs(i, channel.width);
        result |= Place(value, channel);
    }
    return result;
}

Sample BilinearSample(int destination, int sourceSize, int destinationSize)
{
    // Centre of destination pixel d in source pixels: (d + 0.5) * source / destination - 0.5, in 1/256 steps.
    const __int128 numerator = (__int128(2 * int64_t(destination) + 1) * sourceSize - destinationSize) * 256;
    Sample sample;
    // A non-positive numerator, left of the first source centre, skips the assignment. For source
    // 4 and destination 8, d=0 gives -1024 and d=1 gives 1024/16 = 64, so i0 is 0 and weight is 64
    // (0.25 pixel).
    if (numerator > 0)
    {
        const int64_t position = int64_t(numerator / (2 * int64_t(destinationSize)));
        sample.i0 = int(position >> 8);
        sample.weight = int(position & 255);
    }
    // At the last source pixel or past it, both taps collapse onto the edge. For d=7 in the 4-to-8
    // case, position 832 gives i0 3, which clamps to weight 0 and i1 3.
    if (sample.i0 >= sourceSize - 1)
    {
        sample.i0 = sourceSize - 1;
        sample.weight = 0;
    }
    sample.i1 = std::min(sample.i0 + 1, sourceSize - 1);
    return sample;
}

int PointSample(int destination, int sourceSize, int destinationSize)
{
    // This is the floor of the destination centre in source pixels. With source 4, destination 8
    // and d=3, it computes 28/16 = 1.
    const int64_t index = (2 * int64_t(destination) + 1) * sourceSize / (2 * int64_t(destinationSize));
    return int(std::min<int64_t>(index, sourceSize - 1));
}
} // namespace detail
} // namespace blitter
