/*
 * Builds PNG and JPEG byte streams in memory for image-decoding tests. MakePNG fills samples with
 * the deterministic FixtureSample pattern and, for palette images, a 16-entry palette and alpha
 * table, so tests can recompute the expected pixels. MakeJPEG writes two flat colour bands through
 * libjpeg's memory destination.
 */
#include "Testing/ImageFixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace
{
void AppendBytes(png_structp png, png_bytep data, png_size_t count)
{
    // The io pointer is the vector given to png_set_write_fn, so libpng's output chunks are
    // appended in order.
    std::vector<UInt8>& out = *static_cast<std::vector<UInt8>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + count);
}

void NoFlush(png_structp) {}

// Any colour type not listed counts as four channels.
int ChannelCount(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}
} // namespace

int FixtureSample(int x, int y, int channel, int bitDepth)
{
    // Example: x 1, y 2, channel 0 gives (37 + 182 + 0 + 11) & 0xFF = 230; at bit depth 4 this
    // becomes 230 >> 4 = 14.
    const int value = (x * 37 + y * 91 + channel * 53 + 11) & 0xFF;
    return bitDepth >= 8 ? value : value >> (8 - bitDepth);
}

void FixturePaletteColor(int index, UInt8 rgb[3])
{
    rgb[0] = UInt8(16 * index);
    rgb[1] = UInt8(255 - 16 * index);
    rgb[2] = UInt8(7 * index);
}

int FixturePaletteAlpha(int index)
{
    // Index 0 gives 255 and index 15 gives 30.
    return 255 - 15 * index;
}

std::vector<UInt8> MakePNG(const PNGFixture& fixture)
{
    std::vector<UInt8> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any encoding error, and the process aborts rather than return a
    // partial stream.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::abort();
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    const int depth = fixture.bitDepth;
    png_set_IHDR(png, info, png_uint_32(fixture.width), png_uint_32(fixture.height), depth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alpha[16];
    if (fixture.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        for (int i = 0; i < 16; ++i)
        {
            UInt8 rgb[3];
            FixturePaletteColor(i, rgb);
            palette[i] = png_color{rgb[0], rgb[1], rgb[2]};
            alpha[i] = png_byte(FixturePaletteAlpha(i));
        }
        // Declares 1 << min(depth, 4) entries: 4 at depth 2, 16 at depths 4 and 8.
        png_set_PLTE(png, info, palette, 1 << std::min(depth, 4));
        if (fixture.transparency)
            png_set_tRNS(png, info, alpha, 1 << std::min(depth, 4), nullptr);
    }
    if (fixture.gamma > 0.0)
        png_set_gAMA(png, info, fixture.gamma);
    png_write_info(png, info);
    // Below 8 bits each sample fills its own byte, and packing makes libpng pack the samples to
    // the bit depth.
    if (depth < 8)
        png_set_packing(png);
    const int channels = ChannelCount(fixture.colorType);
    const int bytesPerSample = depth == 16 ? 2 : 1;
    std::vector<png_byte> pixels(size_t(fixture.width) * fixture.height * channels * bytesPerSample);
    std::vector<png_bytep> rows(size_t(fixture.height));
    for (int y = 0; y < fixture.height; ++y)
    {
        png_bytep row = pixels.data() + size_t(y) * fixture.width * channels * bytesPerSample;
        rows[size_t(y)] = row;
        for (int x = 0; x < fixture.width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Palette indices stay inside the 16 entries.
                int value = FixtureSample(x, y, c, depth == 16 ? 8 : depth);
                if (fixture.colorType == PNG_COLOR_TYPE_PALETTE)
                    value &= 15;
                png_bytep sample = row + (size_t(x) * channels + c) * bytesPerSample;
                // PNG stores 16-bit samples high byte first: here the high byte is the pattern
                // value and the low byte is that value XOR 0x5A.
                if (depth == 16)
                {
                    sample[0] = png_byte(value);
                    sample[1] = png_byte(value ^ 0x5A);
                }
                else
                    sample[0] = png_byte(value);
            }
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<UInt8> MakeJPEG(int width, int height, int components, const UInt8 top[4], const UInt8 bottom[4])
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * components);
    while (info.next_scanline < info.image_height)
    {
        // Rows below height / 2 take top and the rest take bottom; with height 5, rows 0 and 1 are
        // top and rows 2 to 4 are bottom.
        const UInt8* colour = int(info.next_scanline) < height / 2 ? top : bottom;
        for (int x = 0; x < width; ++x)
            std::memcpy(&row[size_t(x) * components], colour, size_t(components));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Copied out before the buffer that libjpeg allocated for the memory destination is freed.
    std::vector<UInt8> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}
