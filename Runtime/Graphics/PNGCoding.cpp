/*
 * Decodes PNG bytes from memory into pixel memory the caller supplies, and encodes images back to
 * PNG, both through libpng with its I/O and error callbacks routed to small context structs.
 * DecodePNG checks the signature, scans the raw chunks for gAMA, then ReadPNG sets transforms so
 * every input becomes 8-bit four-channel rows, asks the destination callback for memory once the
 * header is read, and fills it from the bottom row up. Encoding first converts the source into an
 * RGB24 or RGBA32 image, then WritePNG appends the compressed stream to a vector. A failed read
 * reports the library's message plus its last warning.
 */
#include "Runtime/Graphics/PNGCoding.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Word.h"

// libpng reports errors by a long jump back to the function that set it up. The functions holding a jump
// buffer, and the callbacks libpng runs, keep only plain data: nothing with a destructor lives in a frame the
// jump leaves.

namespace
{
// Both message buffers are this size; snprintf truncates a longer library text to 199 characters
// and a NUL.
const size_t kMessageSize = 200;

// Reached from the callbacks through png_get_error_ptr and png_get_io_ptr: data and left advance
// as the library reads, message and warning collect its reports.
struct PNGReadContext
{
    const UInt8* data;
    size_t left;
    int format;
    bool hasGamma;
    ImageDestinationFunction destination;
    void* userData;
    char message[kMessageSize];
    char warning[kMessageSize]; // the last one: it often says why the error came
};

// The write side's state: the converted image, the vector the output is appended to, and a slot
// for the library's error text.
struct PNGWriteContext
{
    const ImageReference* image;
    std::vector<UInt8>* buffer;
    char message[kMessageSize];
};

void CopyMessage(char* message, const char* text)
{
    std::snprintf(message, kMessageSize, "%s", text != nullptr ? text : "libpng error");
}

[[noreturn]] void PNGReadError(png_structp png, png_const_charp text)
{
    CopyMessage(static_cast<PNGReadContext*>(png_get_error_ptr(png))->message, text);
    // png_longjmp does not return: control resumes at the setjmp in ReadPNG with a non-zero
    // result, and the message is already in the context.
    png_longjmp(png, 1);
}

[[noreturn]] void PNGWriteError(png_structp png, png_const_charp text)
{
    CopyMessage(static_cast<PNGWriteContext*>(png_get_error_ptr(png))->message, text);
    png_longjmp(png, 1);
}

void PNGIgnoreWarning(png_structp, png_const_charp) {}

void PNGKeepWarning(png_structp png, png_const_charp text)
{
    // Each warning overwrites the one before, so only the most recent reaches the error string.
    CopyMessage(static_cast<PNGReadContext*>(png_get_error_ptr(png))->warning, text);
}

// A short read is an error: the library never decodes from bytes that are not there.
void PNGReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    PNGReadContext* context = static_cast<PNGReadContext*>(png_get_io_ptr(png));
    if (count > context->left)
        png_error(png, "the PNG data end early");
    std::memcpy(out, context->data, count);
    context->data += count;
    context->left -= count;
}

void PNGWriteToBuffer(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<UInt8>& buffer = *static_cast<PNGWriteContext*>(png_get_io_ptr(png))->buffer;
    buffer.insert(buffer.end(), data, data + count);
}

void PNGFlush(png_structp) {}

void RGBAToARGB(UInt8* row, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
    {
        UInt32 word;
        std::memcpy(&word, row + i * 4, 4);
        // On a little-endian machine the bytes R, G, B, A load as A<<24 | B<<16 | G<<8 | R; the
        // rotation stores them back as A, R, G, B.
        word = (word << 8) | (word >> 24);
        std::memcpy(row + i * 4, &word, 4);
    }
}

// Whether a gAMA chunk comes before the image data. The library also reports a gamma for an sRGB chunk alone;
// only the file's own gAMA chunk asks for correction.
bool HasGammaChunk(const UInt8* bytes, size_t size)
{
    // Starts after the 8-byte signature; each chunk is a 4-byte big-endian length, a 4-byte type,
    // its data and a 4-byte CRC, hence length + 12. An IHDR of length 13 at offset 8 moves the
    // scan to 33.
    size_t offset = 8;
    while (offset + 8 <= size)
    {
        const UInt32 length = (UInt32(bytes[offset]) << 24) | (UInt32(bytes[offset + 1]) << 16) |
                              (UInt32(bytes[offset + 2]) << 8) | UInt32(bytes[offset + 3]);
        const UInt8* type = bytes + offset + 4;
        if (std::memcmp(type, "gAMA", 4) == 0)
            return true;
        // gAMA must come before the image data, so IDAT ends the search; a length larger than the
        // whole input ends it too.
        if (std::memcmp(type, "IDAT", 4) == 0 || length > size)
            return false;
        offset += size_t(length) + 12;
    }
    return false;
}

// Largest ancillary chunk (text, profile) the reader buffers.
constexpr png_alloc_size_t kMaxPNGChunkBytes = 16 * 1024 * 1024;

bool ReadPNG(PNGReadContext* context)
{
    // The context doubles as the error pointer, so the error and warning callbacks can write into
    // it.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, context, PNGReadError, PNGKeepWarning);
    if (png == nullptr)
    {
        CopyMessage(context->message, "the PNG reader could not be created");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        CopyMessage(context->message, "the PNG reader could not be created");
        return false;
    }
    // Every png_error and library failure after this point lands here; the read struct and info
    // are freed.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Sides above kMaxDecodedImageSide make png_read_info fail through the error path.
    png_set_user_limits(png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    // A chunk declaring gigabytes would otherwise be allocated and cleared whole before the data runs out: cap the
    // buffered chunks, and skip unread the ancillary ones nothing here uses (the library buffers some uncapped).
    png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);
    static const png_byte kSkippedChunks[] =
        "sPLT\0iCCP\0tEXt\0zTXt\0iTXt\0eXIf\0hIST\0pCAL\0sCAL\0tIME\0pHYs\0oFFs\0sBIT\0bKGD";
    // Each name is four letters and a NUL, so sizeof / 5 is the number of names.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, int(sizeof(kSkippedChunks) / 5));
    png_set_read_fn(png, context, PNGReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    // Together these turn 16-bit samples into 8, packed samples into bytes, palettes into RGB,
    // low-depth gray into 8-bit, tRNS into alpha and gray into RGB.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Rows come as R, G, B, A (255 filled in when there is no alpha); ARGB32 rotates each pixel afterwards,
    // cheaper than the library's swap.
    const bool argb = context->format == kTexFormatARGB32;
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    double fileGamma = 0.0;
    // With 2.0 as the screen gamma and the file's own value, the library corrects each sample as
    // it decodes.
    if (context->hasGamma && png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // 7 passes for an Adam7 file, 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The loops below write width * 4 bytes into each destination row; any other row size is
    // refused before memory is asked for.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "the PNG does not decode to 4 bytes a pixel");

    ImageReference destination;
    // A refusal, or memory of another size or format, ends as an error, since rows are written
    // straight into it.
    if (!context->destination(context->userData, int(width), int(height), context->format, destination) ||
        destination.GetWidth() != int(width) || destination.GetHeight() != int(height) ||
        destination.GetFormat() != context->format || !destination.IsValid())
        png_error(png, "no memory for the decoded image");
    // Each pass reads every row: the library merges the interlaced passes into the rows it is given.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
        {
            // PNG rows run top to bottom and destination rows bottom to top, so file row 0 goes to
            // destination row height - 1.
            UInt8* row = destination.GetRowPtr(int(height - 1 - y));
            png_read_row(png, row, nullptr);
            // Only after the last pass: the library writes just that pass's pixels into a row and
            // keeps the rest, so rotating earlier would rotate some pixels more than once.
            if (argb && pass == passes - 1)
                RGBAToARGB(row, width);
        }
    // Reads up to the end of the stream, so data cut short after the image still fail the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool WritePNG(PNGWriteContext* context)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, PNGWriteError, PNGIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const ImageReference& image = *context->image;
    png_set_write_fn(png, context, PNGWriteToBuffer, PNGFlush);
    // Level 1 favours speed over size.
    png_set_compression_level(png, 1);
    const bool rgb = image.GetFormat() == kTexFormatRGB24;
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Image row 0 is the bottom, so starting from the last row puts the top row first in the file.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ImageDestination(void* userData, int width, int height, int format, ImageReference& destination)
{
    Image& image = *static_cast<Image*>(userData);
    // Reset sizes the image to the decoder's width, height and format; if it fails, the decode
    // stops with its memory error.
    if (!image.Reset(width, height, format))
        return false;
    destination = image;
    return true;
}
} // namespace

bool DecodePNG(const void* bytes, size_t size, int format, ImageDestinationFunction destination, void* userData,
               std::string& error)
{
    if (bytes == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0)
    {
        error = "the data are not a PNG image";
        return false;
    }
    if ((format != kTexFormatARGB32 && format != kTexFormatRGBA32) || destination == nullptr)
    {
        error = "PNG images decode only to ARGB32 or RGBA32";
        return false;
    }
    PNGReadContext context;
    context.data = static_cast<const UInt8*>(bytes);
    context.left = size;
    context.format = format;
    context.hasGamma = HasGammaChunk(context.data, size);
    context.destination = destination;
    context.userData = userData;
    context.message[0] = '\0';
    context.warning[0] = '\0';
    if (ReadPNG(&context))
        return true;
    error = context.message;
    if (context.warning[0] != '\0')
        error += Format(" (%s)", context.warning);
    return false;
}

bool LoadPNGMemoryToImage(const void* bytes, size_t size, Image& image, std::string& error)
{
    if (DecodePNG(bytes, size, kTexFormatRGBA32, ImageDestination, &image, error))
        return true;
    // A failed decode may have resized and half-filled the image; it is emptied instead.
    image.Reset(0, 0, kTexFormatRGBA32);
    return false;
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

bool EncodeImageToPNG(const ImageReference& source, std::vector<UInt8>& buffer)
{
    if (!source.IsValid())
        return false;
    // RGB565 has no alpha either, so both become RGB24; every other source format is encoded as
    // RGBA32.
    const int format = source.GetFormat() == kTexFormatRGB24 || source.GetFormat() == kTexFormatRGB565
                           ? kTexFormatRGB24
                           : kTexFormatRGBA32;
    Image image(source.GetWidth(), source.GetHeight(), format);
    if (!image.IsValid() || !image.BlitImage(source, kImageBlitCopy))
        return false;
    // Kept so a failure can cut the buffer back to what the caller had.
    const size_t start = buffer.size();
    buffer.reserve(start + 4096);
    PNGWriteContext context;
    context.image = &image;
    context.buffer = &buffer;
    context.message[0] = '\0';
    if (!WritePNG(&context))
    {
        buffer.resize(start);
        return false;
    }
    // Success also needs at least one byte appended.
    return buffer.size() > start;
}

bool EncodeImageToPNGFile(const ImageReference& image, const std::string& path)
{
    std::vector<UInt8> bytes;
    // WriteBytesToFile takes an int length, so output above 0x7FFFFFFF bytes is refused.
    return EncodeImageToPNG(image, bytes) && bytes.size() <= 0x7FFFFFFF &&
           WriteBytesToFile(bytes.data(), int(bytes.size()), path);
}
