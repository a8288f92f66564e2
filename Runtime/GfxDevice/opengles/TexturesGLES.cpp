// Texture uploads of the device and the texture-name counter.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Graphics/CompressedImageDecoding.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::atomic<int> s_TextureIDCounter{0};

// One texture format's GL upload arguments; compressed formats fill only internalFormat, leaving
// format and type -1 since they go through CompressedTexImage2D.
struct UploadFormatGL
{
    int internalFormat;
    int format;
    int type;
    int fallback; // 0: RGBA32
};

// By texture format; -1 no GL form.
UploadFormatGL UploadFormatTable(int format)
{
    // A format not listed returns all zeros: internalFormat 0 fails the check in
    // ChooseUploadFormat and fallback 0 selects RGBA32.
    switch (format)
    {
    case kTexFormatAlpha8:
        return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1};
    case kTexFormatARGB4444:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
    case kTexFormatRGB24:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3};
    case kTexFormatRGBA32:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case kTexFormatARGB32:
        // An entry with internalFormat -1 is never uploaded as itself; ChooseUploadFormat takes
        // its fallback instead.
        return {-1, -1, -1, 4};
    case kTexFormatRGB565:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 7};
    case kTexFormatBGR24:
        return {-1, -1, -1, 3};
    case kTexFormatAlphaLum16:
        return {-1, -1, -1, 1};
    case kTexFormatDXT1:
        return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, -1, -1, 4};
    case kTexFormatDXT3:
        return {0x83F2, -1, -1, 4};
    case kTexFormatDXT5:
        return {0x83F3, -1, -1, 4};
    case kTexFormatPVRTC_RGB2:
        return {0x8C01, -1, -1, 4};
    case kTexFormatPVRTC_RGBA2:
        return {0x8C03, -1, -1, 4};
    case kTexFormatPVRTC_RGB4:
        return {0x8C00, -1, -1, 4};
    case kTexFormatPVRTC_RGBA4:
        return {0x8C02, -1, -1, 4};
    case kTexFormatETC_RGB4:
        return {GL_ETC1_RGB8_OES, -1, -1, 4};
    case kTexFormatATC_RGB4:
    case kTexFormatATC_RGBA8:
        return {-1, -1, -1, 4};
    case kTexFormatBGRA32:
        return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 37};
    default:
        return {0, 0, 0, 0};
    }
}

bool IsUploadCompressed(int format)
{
    // Its result starts ChooseUploadFormat's choice between a compressed upload and decoding when
    // the format is unsupported.
    return (format >= 10 && format <= 20) || (format >= 30 && format <= 36) || (format >= 38 && format <= 40);
}

// Scratch storage for converted levels, allocated under the texture memory label; callers only
// grow it, so one buffer serves every level of a chain.
typedef std::vector<UInt8, STLAllocator<UInt8, kMemTexture>> TextureBuffer;

// ARGB4444 words (alpha on top) into GL's RGBA4444 order (alpha at the bottom).
void ARGB4444ToRGBA4444(const UInt8* source, UInt8* destination, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
    {
        UInt16 word;
        std::memcpy(&word, source + i * 2, 2);
        // A rotate left by 4 bits, in native byte order: 0xF123 becomes 0x123F, moving the alpha
        // nibble from the top to the bottom.
        word = UInt16((word << 4) | (word >> 12));
        std::memcpy(destination + i * 2, &word, 2);
    }
}

void FillMagenta(UInt8* rgba, size_t pixels)
{
    static const UInt8 kMagenta[4] = {255, 0, 255, 255};
    // rgba must hold pixels * 4 bytes.
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(rgba + i * 4, kMagenta, 4);
}

// The level converted into the upload format in buffer; false when it cannot be (the caller shows magenta).
bool ConvertLevel(const UInt8* source, int width, int height, int format, int upload, bool mustDecode,
                  TextureBuffer& buffer)
{
    const size_t pixels = size_t(width) * size_t(height);
    if (mustDecode)
    {
        // The decoder gets a destination of at least 4x4 pixels at 4 bytes each, so a 2x1 level
        // still gets a 64-byte buffer.
        const int w = std::max(width, 4), h = std::max(height, 4);
        buffer.resize(std::max(buffer.size(), size_t(w) * size_t(h) * 4));
        return DecodeCompressedImage(format, source, width, height, buffer.data(), w, h);
    }
    // ARGB4444 uploaded as itself still needs its words reordered, so it is converted even though
    // the format does not change.
    if (format == kTexFormatARGB4444 && upload == kTexFormatARGB4444)
    {
        buffer.resize(std::max(buffer.size(), pixels * 2));
        ARGB4444ToRGBA4444(source, buffer.data(), pixels);
        return true;
    }
    const int bytes = GetBytesFromTextureFormat(upload);
    // A zero byte size means the upload format has no per-pixel size, and a block-compressed
    // source cannot be blitted; both report failure.
    if (bytes == 0 || IsBlockCompressedFormat(format))
        return false;
    buffer.resize(std::max(buffer.size(), pixels * size_t(bytes) + 16));
    ImageReference from(width, height, RowBytesOfFormat(width, format), format, const_cast<UInt8*>(source));
    ImageReference to(width, height, RowBytesOfFormat(width, upload), upload, buffer.data());
    if (!from.IsValid() || !to.IsValid())
        return false;
    // Formats the converter refuses (float, 9) fail here: the caller shows magenta.
    return to.BlitImage(from, kImageBlitCopy);
}
} // namespace

int CreateTextureID()
{
    // fetch_add returns the old value, so the first ID is 1; every caller gets a distinct value,
    // and relaxed order is enough for that.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

int ChooseUploadFormat(int format, bool& isCompressed, bool& mustDecode)
{
    isCompressed = IsUploadCompressed(format);
    mustDecode = false;
    const UploadFormatGL entry = UploadFormatTable(format);
    // The bounds check comes first so that supportsTextureFormat is never indexed with an
    // out-of-range format.
    const bool supported = format >= 0 && format < kTexFormatCount && GetGraphicsCaps().supportsTextureFormat[format];
    if (entry.internalFormat > 0 && supported)
        return format;
    // An unsupported compressed format is decoded on the CPU and uploaded uncompressed; ranges
    // without a named family decode with no warning.
    if (isCompressed)
    {
        isCompressed = false;
        mustDecode = true;
        if (format >= 30 && format <= 33)
            ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= 10 && format <= 12)
            ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == 34)
            ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format == 35 || format == 36)
            ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    const int fallback = entry.fallback;
    // A fallback of 0 or one naming the format itself gives RGBA32, so an unknown format, whose
    // table entry is all zeros, ends up as RGBA32.
    return fallback == 0 || fallback == format ? kTexFormatRGBA32 : fallback;
}

void GetUploadFormatGL(int format, int& internalFormat, int& glFormat, int& glType)
{
    const UploadFormatGL entry = UploadFormatTable(format);
    // An unknown format yields zeros here; callers check internalFormat before use.
    internalFormat = entry.internalFormat;
    glFormat = entry.format;
    glType = entry.type;
}

void GfxDevice::UploadTexture2D(int textureID, int dimension, const UInt8* data, int dataSize, int width, int height,
                                int format, int mipCount, int, int levelsToSkip, int, int)
{
    const GLESFunctions& gl = GLES();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Only 2D textures can be uploaded; any other dimension reports an error and uploads nothing.
    if (dimension != 2)
    {
        ErrorString(Format("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    bool isCompressed, mustDecode;
    const int upload = ChooseUploadFormat(format, isCompressed, mustDecode);
    // The texture is bound on unit 0 through the device so its binding cache stays right; rows are
    // read tightly packed, so a 3-pixel RGB24 row is 9 bytes.
    SetTexture(0, textureID, dimension);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    mipCount = std::max(mipCount, 1);
    // At least one level is always kept: with 5 levels and levelsToSkip of 9, skip is 4.
    const int skip = std::clamp(levelsToSkip, 0, mipCount - 1);
    // The highest level uploaded, sent only for a chain that stops short of 1x1: a whole chain is complete
    // without it, and setting it makes the driver check the texture again (a third of the upload's time).
    const int topLevel = mipCount - 1 - skip;
    // For a 256x64 chain of 9 levels with skip 1, topLevel 7 equals FloorLog2(128) = 7 and no max
    // level is set; with 5 levels and no skip, topLevel 4 differs from 8 and is set.
    const int wholeChainTop = FloorLog2(UInt32(std::max(std::max(width, height) >> skip, 1)));
    if (caps.hasMipMaxLevel && topLevel != wholeChainTop)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, topLevel);
    // The largest level index the device allows: maxTextureSize 2048 gives 11.
    const int maxLevel = FloorLog2(UInt32(std::max(caps.maxTextureSize, 1)));
    // The GL arguments come from the upload format, which differs from the source format after a
    // fallback or decode.
    UploadFormatGL entry = UploadFormatTable(upload);

    TextureBuffer buffer;
    TextureBuffer magenta;
    SInt64 offset = 0;
    int w = width, h = height;
    // Sizes halve down to a floor of 1: 5x3, 2x1, 1x1.
    for (int j = 0; j < mipCount; ++j, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
    {
        // Level sizes are measured in the source format, and the offset advances before the skip
        // check, so skipped levels still move past their bytes.
        const SInt64 levelSize = ImageSizeOfFormat64(w, h, format);
        const UInt8* source = data + offset;
        const bool present = data != nullptr && offset + levelSize <= dataSize;
        offset += levelSize;
        // GL level numbers restart at 0 with the first level kept after skipping.
        const int i = j - skip;
        if (j < skip || w > caps.maxTextureSize || h > caps.maxTextureSize || i > maxLevel)
            continue;
        // Data that ends early stops the upload; levels already sent stay in the texture.
        if (!present)
        {
            ErrorString(Format("Texture data of %d bytes is too short for its mip chain", dataSize));
            return;
        }
        const UInt8* pixels = source;
        bool converted = true;
        // Conversion is needed when decoding, when the upload format differs from the source, or
        // for ARGB4444, which always needs its words reordered.
        if (mustDecode || upload != format || format == kTexFormatARGB4444)
        {
            converted = ConvertLevel(source, w, h, format, upload, mustDecode, buffer);
            pixels = buffer.data();
        }
        if (!converted)
        {
            // Neither decodable nor convertible: magenta, so that the level shows instead of stale memory.
            magenta.resize(std::max(magenta.size(), size_t(w) * size_t(h) * 4));
            FillMagenta(magenta.data(), size_t(w) * size_t(h));
            // Magenta goes up as RGBA bytes whatever the upload format is.
            gl.TexImage2D(GL_TEXTURE_2D, i, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta.data());
            continue;
        }
        // Checked after conversion, so a level that failed to convert is shown as magenta before
        // this error can stop the upload.
        if (entry.internalFormat < 1)
        {
            ErrorString(Format("Format not supported: %d!", upload));
            return;
        }
        // The compressed byte size is measured in the upload format.
        if (isCompressed)
            gl.CompressedTexImage2D(GL_TEXTURE_2D, i, GLenum(entry.internalFormat), w, h, 0,
                                    ImageSizeOfFormat(w, h, upload), pixels);
        else
            gl.TexImage2D(GL_TEXTURE_2D, i, entry.internalFormat, w, h, 0, GLenum(entry.format), GLenum(entry.type),
                          pixels);
    }
}

// Updates a rectangle of one level through the same format choice and conversion as a full upload;
// invalid input, a compressed upload or a failed conversion return without an error or magenta.
void GfxDevice::UploadTextureSubData2D(int textureID, const UInt8* data, int mipLevel, int x, int y, int width,
                                       int height, int format)
{
    const GLESFunctions& gl = GLES();
    bool isCompressed, mustDecode;
    const int upload = ChooseUploadFormat(format, isCompressed, mustDecode);
    SetTexture(0, textureID, 2);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const UploadFormatGL entry = UploadFormatTable(upload);
    if (entry.internalFormat < 1 || isCompressed || width <= 0 || height <= 0 || data == nullptr)
        return;
    const UInt8* pixels = data;
    TextureBuffer buffer;
    if (mustDecode || upload != format || format == kTexFormatARGB4444)
    {
        // A failed conversion leaves the level unchanged.
        if (!ConvertLevel(data, width, height, format, upload, mustDecode, buffer))
            return;
        pixels = buffer.data();
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(entry.format), GLenum(entry.type), pixels);
}

void GfxDevice::UploadTexture3D(int, const UInt8*, int, int, int, int, int)
{
    // Only reports the error; no GL call is made.
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDevice::UploadTextureCube(int, const UInt8*, int, int, int, int)
{
    // Only reports the error; no GL call is made.
    ErrorString("Cube textures are not supported by OpenGLES!");
}
