/*
 * Decodes in-memory JPEG bytes with libjpeg into an RGB24 image that a caller's destination
 * callback supplies. DecodeJPEG rejects null or empty input, packs its arguments into a
 * JPEGReadContext and calls ReadJPEG. ReadJPEG installs its own error handling, reads the header,
 * checks the image's size and component count, asks the destination for an image and copies the
 * scanlines in. Any failure leaves a reason in the context's fixed buffer, which DecodeJPEG copies
 * into the caller's string.
 */
#include "Runtime/Graphics/JPEGDecoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

// The library's errors end in a long jump back to ReadJPEG: it and the callbacks keep only plain data.

namespace
{
// The library's manager must be the first member: info->err points at it, and JPEGErrorExit casts
// that pointer back to the whole struct.
struct JPEGErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JPEGReadContext
{
    const UInt8* data;
    size_t size;
    ImageDestinationFunction destination;
    void* userData;
    char message[JMSG_LENGTH_MAX];
};

// Takes over the library's handling of fatal errors. It formats the message into the struct's
// buffer before jumping, since nothing can be returned from here.
[[noreturn]] void JPEGErrorExit(j_common_ptr info)
{
    JPEGErrorManager* errors = reinterpret_cast<JPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (data that end early among them) are counted by the library, not printed.
void JPEGQuietMessage(j_common_ptr) {}

void CopyMessage(char* message, const char* text)
{
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", text);
}

bool ReadJPEG(JPEGReadContext* context)
{
    jpeg_decompress_struct info;
    JPEGErrorManager errors;
    std::memset(&info, 0, sizeof(info));
    std::memset(&errors, 0, sizeof(errors));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JPEGErrorExit;
    errors.manager.output_message = JPEGQuietMessage;
    // setjmp returns nonzero when JPEGErrorExit jumps back, so this branch handles every library
    // error raised below it.
    if (setjmp(errors.jump))
    {
        CopyMessage(context->message, errors.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, context->data, static_cast<unsigned long>(context->size));
    jpeg_read_header(&info, TRUE);
    const char* refusal = nullptr;
    // Checked on the header alone, before jpeg_start_decompress, so an oversized image is refused
    // before decoding is set up.
    if (info.image_width > JDIMENSION(kMaxDecodedImageSide) || info.image_height > JDIMENSION(kMaxDecodedImageSide))
        refusal = "the JPEG image is larger than the largest texture";
    if (refusal == nullptr)
    {
        jpeg_start_decompress(&info);
        const int components = info.output_components;
        // Computed in 64 bits, so width times components cannot overflow before the 0x7FFFFFFF
        // check.
        const unsigned long long stride = static_cast<unsigned long long>(info.output_width) * components;
        if (components != 1 && components != 3)
            refusal = "the JPEG image has neither 1 nor 3 colour components";
        else if (stride > 0x7FFFFFFF)
            refusal = "the JPEG rows are too long";
        else if (info.output_height == 0 || info.output_width == 0)
            refusal = "the JPEG image has no rows";
    }
    ImageReference image;
    if (refusal == nullptr && !context->destination(context->userData, int(info.output_width), int(info.output_height),
                                                    kTexFormatRGB24, image))
        refusal = "no memory for the decoded image";
    // The destination may hand back a different image than the one asked for. Rows are written as
    // width x 3 bytes, so any mismatch counts as a failed allocation.
    if (refusal == nullptr &&
        (image.GetWidth() != int(info.output_width) || image.GetHeight() != int(info.output_height) ||
         image.GetFormat() != kTexFormatRGB24 || !image.IsValid()))
        refusal = "no memory for the decoded image";
    if (refusal != nullptr)
    {
        CopyMessage(context->message, refusal);
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int width = int(info.output_width), height = int(info.output_height);
    const bool grey = info.output_components == 1;
    // One scanline of width x components bytes, taken from the library's image pool, which the
    // library releases itself.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               JDIMENSION(width * info.output_components), 1);
    while (info.output_scanline < info.output_height)
    {
        const int k = int(info.output_scanline);
        // Stops instead of looping when the library returns no line.
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            break;
        // Scanline k goes to row height - 1 - k; with a height of 4, scanline 0 fills row 3.
        UInt8* target = image.GetRowPtr(height - 1 - k);
        // The library emits red, green, blue: colour rows are copied as they are.
        if (!grey)
            std::memcpy(target, row[0], size_t(width) * 3);
        else
            for (int x = 0; x < width; ++x, target += 3)
                target[0] = target[1] = target[2] = row[0][x];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool DecodeJPEG(const void* bytes, size_t size, ImageDestinationFunction destination, void* userData,
                std::string& error)
{
    // Refused before any library state is created.
    if (bytes == nullptr || size == 0 || destination == nullptr)
    {
        error = "there are no JPEG data";
        return false;
    }
    JPEGReadContext context;
    context.data = static_cast<const UInt8*>(bytes);
    context.size = size;
    context.destination = destination;
    context.userData = userData;
    context.message[0] = '\0';
    if (ReadJPEG(&context))
        return true;
    error = context.message;
    return false;
}
