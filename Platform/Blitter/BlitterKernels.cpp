/*
 * Converts pixels between the engine's known formats row by row, with every per-pair conversion
 * instantiated at compile time into a table indexed by source then destination format. BlitFast
 * finds both formats in KnownFormats and returns false when either is unknown, so the caller can
 * fall back to the plain path. Copy converts the overlapping rectangle directly. Point sampling
 * gathers the sampled columns into a scratch row and then converts it, and reuses the previous
 * destination row when the source row repeats. Bilinear filtering works in the source format,
 * using the 2x2 average when both sides halve exactly, and converts afterwards.
 */
#include "Platform/Blitter/BlitterKernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>
#include <vector>

// Row kernels for the formats the engine uses, each pair open-coded with its shifts and rounding known at compile
// time. They give the plain path's results bit for bit.
namespace blitter::detail
{
namespace
{
// Load and Store move the low Bytes bytes of a word through memcpy, so the first byte in memory
// must be the lowest bits of the word, as in ReadPixel; the RGB24 word shuffling below relies on
// this too.
static_assert(std::endian::native == std::endian::little, "pixel words are read as little-endian");

// Masks are in red, green, blue, alpha order, with 0 for an absent channel. An intensity format
// keeps its intensity mask in red, so Alpha8 is an intensity format whose red mask is 0.
template <int Bytes, uint32_t R, uint32_t G, uint32_t B, uint32_t A, bool Intensity = false> struct Format
{
    static constexpr int bytes = Bytes;
    static constexpr uint32_t masks[4] = {R, G, B, A};
    static constexpr bool intensity = Intensity;
    // An absent channel reports shift 0 rather than countr_zero(0), which is 32, so shifting by it
    // stays defined.
    static constexpr int Shift(int i) { return masks[i] == 0 ? 0 : std::countr_zero(masks[i]); }
    static constexpr int Width(int i) { return std::popcount(masks[i]); }
    static PixelFormat Pixel()
    {
        // IndexOf compares this value against the caller's PixelFormat, so it must be built
        // exactly as callers build theirs.
        return Intensity ? MakeIntensityFormat(Bytes * 8, R, A) : MakePixelFormat(Bytes * 8, R, G, B, A);
    }
};

using Alpha8 = Format<1, 0, 0, 0, 0xFF, true>;
using RGB24 = Format<3, 0xFF, 0xFF00, 0xFF0000, 0>;
using RGBA32 = Format<4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000>;
using ARGB32 = Format<4, 0xFF00, 0xFF0000, 0xFF000000, 0xFF>;
using BGRA32 = Format<4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000>;
using RGB565 = Format<2, 0xF800, 0x07E0, 0x001F, 0>;
using ARGB4444 = Format<2, 0x0F00, 0x00F0, 0x000F, 0xF000>;
using RGBA4444 = Format<2, 0xF000, 0x0F00, 0x00F0, 0x000F>;

// Carries a pack of format types so one KnownFormats list can drive both the table construction
// and the look-up; count sizes both table dimensions.
template <class... Formats> struct FormatList
{
    static constexpr int count = sizeof...(Formats);
};
// The first kByteFormats hold one whole byte per channel and bilinear-filter byte by byte.
using KnownFormats = FormatList<Alpha8, RGB24, RGBA32, ARGB32, BGRA32, RGB565, ARGB4444, RGBA4444>;
// BlitFast refuses bilinear sources at index kByteFormats or above, so any reordering of
// KnownFormats must keep the byte-per-channel formats first.
constexpr int kByteFormats = 5;

// Bytes is at most 4; the bytes of the word beyond Bytes stay zero.
template <int Bytes> uint32_t Load(const uint8_t* pixel)
{
    uint32_t word = 0;
    std::memcpy(&word, pixel, Bytes);
    return word;
}

// Only the low Bytes bytes of word are written, so higher bits of word never reach memory.
template <int Bytes> void Store(uint8_t* pixel, uint32_t word)
{
    std::memcpy(pixel, &word, Bytes);
}

// ConvertChannel with both widths fixed.
template <int From, int To> uint32_t Convert(uint32_t value)
{
    if constexpr (From == To)
        return value;
    else
    {
        constexpr uint32_t fromMax = (1u << From) - 1;
        constexpr uint32_t toMax = (1u << To) - 1;
        // Rounds value*toMax/fromMax to nearest by adding half the divisor. For example, 5 bits to
        // 8 gives value 6 as (2*6*255+31)/62 = 3091/62, which is 49 (0x31).
        return (2 * value * toMax + fromMax) / (2 * fromMax);
    }
}

template <class S, class D, int I> uint32_t ConvertOne(uint32_t word)
{
    constexpr int toWidth = D::Width(I);
    constexpr int from = S::intensity && I < 3 ? 0 : I;
    constexpr int fromWidth = S::Width(from);
    if constexpr (toWidth == 0)
        return 0;
    else if constexpr (fromWidth == 0)
        return I == 3 || S::intensity ? ((1u << toWidth) - 1) << D::Shift(I) : 0;
    else
        return Convert<fromWidth, toWidth>((word >> S::Shift(from)) & ((1u << fromWidth) - 1)) << D::Shift(I);
}

template <class S, class D> void ConvertRow(const uint8_t* source, uint8_t* destination, int count)
{
    // Destination intensity formats may not carry an intensity channel here, because no
    // colour-to-luma reduction is done; Alpha8 is the only intensity format in the list.
    static_assert(!D::intensity || D::Width(0) == 0, "no luma in the row kernels");
    if constexpr (std::is_same_v<S, D>)
        std::memcpy(destination, source, size_t(count) * S::bytes);
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const uint32_t word = Load<S::bytes>(source + i * S::bytes);
            // Each destination word is the OR of four channel fields, each already shifted into
            // place, and a field for an absent destination channel is 0.
            Store<D::bytes>(destination + i * D::bytes, ConvertOne<S, D, 0>(word) | ConvertOne<S, D, 1>(word) |
                                                            ConvertOne<S, D, 2>(word) | ConvertOne<S, D, 3>(word));
        }
    }
}

// Four pixels from three words.
template <> void ConvertRow<RGB24, RGBA32>(const uint8_t* source, uint8_t* destination, int count)
{
    constexpr uint32_t opaque = 0xFF000000;
    int i = 0;
    for (; i + 4 <= count; i += 4, source += 12, destination += 16)
    {
        uint32_t in[3];
        std::memcpy(in, source, 12);
        // In the little-endian words the three inputs hold R0 G0 B0 R1, G1 B1 R2 G2 and B2 R3 G3
        // B3. Shifting realigns each pixel into its low three bytes, and the stray byte of the
        // next pixel that lands in the top byte is overwritten by ORing opaque.
        const uint32_t out[4] = {in[0] | opaque, (in[0] >> 24) | (in[1] << 8) | opaque,
                                 (in[1] >> 16) | (in[2] << 16) | opaque, (in[2] >> 8) | opaque};
        std::memcpy(destination, out, 16);
    }
    // Handles the last count % 4 pixels one at a time.
    for (; i < count; ++i, source += 3, destination += 4)
        Store<4>(destination, Load<3>(source) | opaque);
}

using RowFunction = void (*)(const uint8_t*, uint8_t*, int);
using RowTable = std::array<std::array<RowFunction, KnownFormats::count>, KnownFormats::count>;

template <class S, class... Ds> constexpr std::array<RowFunction, KnownFormats::count> RowsFrom(FormatList<Ds...>)
{
    return {&ConvertRow<S, Ds>...};
}

template <class... Ss> constexpr RowTable MakeRowTable(FormatList<Ss...> list)
{
    return {RowsFrom<Ss>(list)...};
}

// kRows[from][to] holds the kernel for every ordered pair, including the identity memcpy on the
// diagonal.
constexpr RowTable kRows = MakeRowTable(KnownFormats());

// Uses a linear search that builds each known PixelFormat again on every call; the position found
// indexes kRows, and -1 means no kernel exists for the format.
template <class... Fs> int IndexOf(const PixelFormat& format, FormatList<Fs...>)
{
    int index = 0;
    for (const PixelFormat& known : {Fs::Pixel()...})
    {
        if (known == format)
            return index;
        ++index;
    }
    return -1;
}

// Offsets are byte offsets into the source row, one per destination pixel, so the gathered row is
// still in the source format.
template <int Bytes> void GatherRow(const uint8_t* source, const uint32_t* offsets, int count, uint8_t* destination)
{
    for (int i = 0; i < count; ++i)
        std::memcpy(destination + i * Bytes, source + offsets[i], Bytes);
}

// Only 1 to 4 bytes occur for the known formats, so the default case serves 4.
void Gather(int bytes, const uint8_t* source, const uint32_t* offsets, int count, uint8_t* destination)
{
    switch (bytes)
    {
    case 1:
        return GatherRow<1>(source, offsets, count, destination);
    case 2:
        return GatherRow<2>(source, offsets, count, destination);
    case 3:
        return GatherRow<3>(source, offsets, count, destination);
    default:
        return GatherRow<4>(source, offsets, count, destination);
    }
}

// Halving: every weight is 128, so each byte is the rounded mean of its 2x2 block.
template <int Bytes> void HalveRow(const uint8_t* row0, const uint8_t* row1, int count, uint8_t* destination)
{
    // Each destination pixel reads source pixels 2i and 2i+1 of both rows, so the rows must be at
    // least 2*count pixels wide. For example, the Ramp4x4 top-left block 0, 16, 64 and 80 gives
    // (160+2)>>2 = 40.
    for (int i = 0; i < count; ++i, row0 += 2 * Bytes, row1 += 2 * Bytes, destination += Bytes)
        for (int k = 0; k < Bytes; ++k)
            destination[k] = uint8_t((row0[k] + row0[k + Bytes] + row1[k] + row1[k + Bytes] + 2) >> 2);
}

// Four bytes at a time in 16-bit lanes: even bytes, then odd bytes.
template <> void HalveRow<4>(const uint8_t* row0, const uint8_t* row1, int count, uint8_t* destination)
{
    constexpr uint64_t lanes = 0x00FF00FF00FF00FFull;
    for (int i = 0; i < count; ++i, row0 += 8, row1 += 8, destination += 4)
    {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, row0, 8);
        std::memcpy(&b, row1, 8);
        // One 64-bit load covers two adjacent pixels. Masking puts bytes 0, 2, 4 and 6 into
        // separate 16-bit lanes, and adding the two rows gives at most 510 per lane.
        const uint64_t even = (a & lanes) + (b & lanes);
        const uint64_t odd = ((a >> 8) & lanes) + ((b >> 8) & lanes);
        // Adding the high half to the low half sums the two horizontal neighbours, and 0x00020002
        // adds the rounding 2 to both lanes. The total is at most 1022, so no lane carries into
        // the next.
        const uint32_t evenSum = uint32_t(even) + uint32_t(even >> 32) + 0x00020002u;
        const uint32_t oddSum = uint32_t(odd) + uint32_t(odd >> 32) + 0x00020002u;
        // After the shift by 2, the low bits of each upper lane fall into the top of the lane
        // below, and the 0x00FF00FF mask removes them.
        const uint32_t out = ((evenSum >> 2) & 0x00FF00FFu) | (((oddSum >> 2) & 0x00FF00FFu) << 8);
        std::memcpy(destination, &out, 4);
    }
}

// A source column pair as byte offsets and the weight towards the second.
struct ColumnSample
{
    uint32_t offset0;
    uint32_t offset1;
    // Weight is out of 256, towards offset1.
    uint32_t weight;
};

template <int Bytes>
void BilinearRow(const uint8_t* row0, const uint8_t* row1, uint32_t weightY, const ColumnSample* columns, int count,
                 uint8_t* destination)
{
    for (int i = 0; i < count; ++i, destination += Bytes)
    {
        const ColumnSample& column = columns[i];
        // Each factor is at most 256, so the four weights sum to 65536; adding 32768 and shifting
        // right by 16 rounds the weighted sum. With both weights at 128 every weight is 16384,
        // which gives the same rounded mean as HalveRow. The largest total, 255*65536+32768, fits
        // in 32 bits.
        const uint32_t w00 = (256 - column.weight) * (256 - weightY);
        const uint32_t w10 = column.weight * (256 - weightY);
        const uint32_t w01 = (256 - column.weight) * weightY;
        const uint32_t w11 = column.weight * weightY;
        const uint8_t* p00 = row0 + column.offset0;
        const uint8_t* p10 = row0 + column.offset1;
        const uint8_t* p01 = row1 + column.offset0;
        const uint8_t* p11 = row1 + column.offset1;
        for (int k = 0; k < Bytes; ++k)
            destination[k] = uint8_t((p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11 + 32768) >> 16);
    }
}

void ScaleRow(int bytes, bool halving, const uint8_t* row0, const uint8_t* row1, uint32_t weightY,
              const ColumnSample* columns, int count, uint8_t* destination)
{
    // Only byte formats reach this function: Alpha8 with 1 byte, RGB24 with 3 and the 32-bit
    // formats with 4. Halving ignores weightY and columns and averages row0 and row1 as given.
    if (halving)
    {
        switch (bytes)
        {
        case 1:
            return HalveRow<1>(row0, row1, count, destination);
        case 3:
            return HalveRow<3>(row0, row1, count, destination);
        default:
            return HalveRow<4>(row0, row1, count, destination);
        }
    }
    switch (bytes)
    {
    case 1:
        return BilinearRow<1>(row0, row1, weightY, columns, count, destination);
    case 3:
        return BilinearRow<3>(row0, row1, weightY, columns, count, destination);
    default:
        return BilinearRow<4>(row0, row1, weightY, columns, count, destination);
    }
}

void BlitCopy(const Surface& destination, const Surface& source, RowFunction convert)
{
    // Only the top-left overlap is written; destination pixels outside the source keep their
    // bytes.
    const int width = std::min(destination.width, source.width);
    const int height = std::min(destination.height, source.height);
    for (int y = 0; y < height; ++y)
        convert(RowOf(source, y), RowOf(destination, y), width);
}

void BlitPoint(const Surface& destination, const Surface& source, RowFunction convert)
{
    const int sourceBytes = BytesPerPixel(source.format);
    const size_t rowBytes = size_t(destination.width) * size_t(BytesPerPixel(destination.format));
    const bool sameWidth = source.width == destination.width;
    // When the widths match, no offsets or scratch row are needed, because source rows are
    // converted directly.
    std::vector<uint32_t> offsets(sameWidth ? 0 : destination.width);
    for (size_t x = 0; x < offsets.size(); ++x)
        offsets[x] = uint32_t(PointSample(int(x), source.width, destination.width) * sourceBytes);
    std::vector<uint8_t> gathered(sameWidth ? 0 : size_t(destination.width) * sourceBytes);
    int previous = -1;
    // previous starts at -1 so row 0 is always converted; a match can only happen from y = 1 on,
    // so row y-1 already exists. The copy covers pixel bytes only and leaves the row padding
    // alone.
    for (int y = 0; y < destination.height; ++y)
    {
        const int sourceY = PointSample(y, source.height, destination.height);
        uint8_t* row = RowOf(destination, y);
        if (sourceY == previous)
            std::memcpy(row, RowOf(destination, y - 1), rowBytes);
        else if (sameWidth)
            convert(RowOf(source, sourceY), row, destination.width);
        else
        {
            Gather(sourceBytes, RowOf(source, sourceY), offsets.data(), destination.width, gathered.data());
            convert(gathered.data(), row, destination.width);
        }
        previous = sourceY;
    }
}

void BlitBilinear(const Surface& destination, const Surface& source, RowFunction convert, bool sameFormat)
{
    const int sourceBytes = BytesPerPixel(source.format);
    const bool halving = source.width == 2 * destination.width && source.height == 2 * destination.height;
    // Halving needs no column table, because HalveRow steps two source pixels per output pixel.
    std::vector<ColumnSample> columns(halving ? 0 : destination.width);
    for (size_t x = 0; x < columns.size(); ++x)
    {
        const Sample sample = BilinearSample(int(x), source.width, destination.width);
        columns[x] = {uint32_t(sample.i0 * sourceBytes), uint32_t(sample.i1 * sourceBytes), uint32_t(sample.weight)};
    }
    // With matching formats the filter writes straight into the destination row; otherwise it
    // fills a scratch row in the source format, which is then converted. Every destination row is
    // filtered, with no repeat shortcut.
    std::vector<uint8_t> scaled(sameFormat ? 0 : size_t(destination.width) * sourceBytes);
    for (int y = 0; y < destination.height; ++y)
    {
        const Sample sample = BilinearSample(y, source.height, destination.height);
        uint8_t* row = RowOf(destination, y);
        uint8_t* out = sameFormat ? row : scaled.data();
        ScaleRow(sourceBytes, halving, RowOf(source, sample.i0), RowOf(source, sample.i1), uint32_t(sample.weight),
                 columns.data(), destination.width, out);
        if (!sameFormat)
            convert(out, row, destination.width);
    }
}
} // namespace

// Copy and point work for every known pair. Every other mode falls through to bilinear, so the
// mode must already be checked. Bilinear needs a byte-per-channel source, and the destination may
// be any known format because conversion happens after filtering.
bool BlitFast(const Surface& destination, const Surface& source, int mode)
{
    const int from = IndexOf(source.format, KnownFormats());
    const int to = IndexOf(destination.format, KnownFormats());
    if (from < 0 || to < 0)
        return false;
    const RowFunction convert = kRows[from][to];
    switch (mode)
    {
    case kBlitCopy:
        BlitCopy(destination, source, convert);
        return true;
    case kBlitPoint:
        BlitPoint(destination, source, convert);
        return true;
    default:
        if (from >= kByteFormats)
            return false;
        BlitBilinear(destination, source, convert, from == to);
        return true;
    }
}
} // namespace blitter::detail
