/*
 * Keeps the CPU pixels of m_ImageCount images, each m_CompleteImageSize bytes and optionally with
 * a mip chain, and moves them through serialization, validation, pixel access and device upload.
 * Power-of-two textures upload as they are under m_TexID. Other sizes upload a bilinear-scaled
 * copy under m_TexID and an edge-padded copy under m_PaddedTexID, both at the next power-of-two
 * size. Textures loaded on another thread join a mutex-guarded queue that UploadQueuedTextures
 * drains. Non-readable textures free their CPU pixels after uploading, so a later reload goes back
 * to disk.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CompressedImageDecoding.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

// An error entry naming the texture.
#define TextureError(message, texture) VEZUD_LOG_AT(message, LogMode::kError, (texture)->GetInstanceID())

namespace
{
// Upper bound on width and height, checked both when reading and in InitTexture.
const int kMaxTextureSide = 10000;
// Queued batches up to this many bytes upload after the queue lock is released. Larger batches
// upload while holding it.
const size_t kQueueLockedUploadBytes = 0x80000;
// When set, AllocatePixelData fails without allocating, so tests can reach the failure paths.
std::atomic<bool> s_FailAllocations{false};

// Function-local statics are built on first use, so the queue and its lock exist before any
// texture queues itself.
Mutex& UploadQueueMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// Holds raw pointers and is guarded by UploadQueueMutex. The destructor removes entries for
// textures that die first.
std::vector<Texture2D*>& UploadQueue()
{
    static std::vector<Texture2D*> s_Queue;
    return s_Queue;
}

// Scratch byte buffers for uploads, allocated under the texture memory label.
typedef std::vector<UInt8, STLAllocator<UInt8, kMemTexture>> PixelBuffer;
} // namespace

// A second device ID, used only for the padded copy of non-power-of-two textures.
Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode)
    , m_PaddedTexID(CreateTextureID())
{
}

Texture2D::~Texture2D()
{
    {
        // A texture destroyed before the queue drains leaves it.
        Mutex::AutoLock lock(UploadQueueMutex());
        std::vector<Texture2D*>& queue = UploadQueue();
        // Erase-remove drops every occurrence, because QueueForUpload can push the same texture
        // more than once.
        queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
    }
    // Frees the pixels and deletes whichever device copies were uploaded.
    DestroyTexture();
}

void Texture2D::SetAllocationFailureForTests(bool fail)
{
    s_FailAllocations.store(fail);
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER_WITH_FLAGS(m_Width, kNotEditableMask);
    TRANSFER_WITH_FLAGS(m_Height, kNotEditableMask);
    TRANSFER_WITH_FLAGS(m_CompleteImageSize, kNotEditableMask);
    TRANSFER_WITH_FLAGS(m_TextureFormat, kHideInEditorMask);
    TRANSFER_WITH_FLAGS(m_MipMap, kNotEditableMask);
    TRANSFER(m_IsReadable);
    TRANSFER_WITH_FLAGS(m_ReadAllowed, kNotEditableMask);
    // Reading and writing must keep this exact field order; Align pads the stream before
    // m_ImageCount.
    transfer.Align();
    TRANSFER_WITH_FLAGS(m_ImageCount, kNotEditableMask);
    TRANSFER_WITH_FLAGS(m_TextureDimension, kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    TRANSFER(m_LightmapFormat);
    TRANSFER(m_ColorSpace);

    // When reading, this computed length is replaced by the stored one. When writing, it is the
    // size of the held data.
    UInt32 byteLength = UInt32(SInt64(m_CompleteImageSize) * m_ImageCount);
    if constexpr (TransferFunction::IsReading())
    {
        transfer.TransferTypeless(&byteLength, "image data", kHideInEditorMask);
        // Old pixels and device copies go before the new size is checked, so a rejected read
        // leaves the texture empty rather than stale.
        DestroyTexture();
        // The buffer holds one extra pixel's worth of bytes beyond the images; a negative
        // bytes-per-pixel result adds nothing.
        if (!ValidateReadSizes(byteLength) ||
            !AllocatePixelData(byteLength + size_t(std::max(GetBytesFromTextureFormat(m_TextureFormat), 0))))
        {
            // Nothing is kept; the bytes are stepped over.
            transfer.TransferTypelessData(byteLength, nullptr);
            // Zeroing the sizes keeps every later offset computation inside an empty texture.
            m_CompleteImageSize = 0;
            m_ImageCount = 0;
            m_Width = m_Height = 0;
            DeriveSizes();
            return;
        }
        transfer.TransferTypelessData(byteLength, m_TexData);
        DeriveSizes();
    }
    else
    {
        // After a non-readable upload has freed the pixels, a zero length is written and no data
        // follows.
        if (m_TexData == nullptr)
            byteLength = 0;
        transfer.TransferTypeless(&byteLength, "image data", kHideInEditorMask);
        transfer.TransferTypelessData(byteLength, m_TexData);
    }
}

bool Texture2D::ValidateReadSizes(UInt32 byteLength) const
{
    const char* problem = nullptr;
    // Checks run in order and the first failure names the problem. Example: a 0x0 image count
    // fails as "below 1" before any size check.
    if (m_Width < 0 || m_Height < 0 || m_Width > kMaxTextureSide || m_Height > kMaxTextureSide)
        problem = "its width or height is out of range";
    else if (!IsKnownTextureFormat(m_TextureFormat))
        problem = "its texture format is invalid";
    else if (m_ImageCount < 1)
        problem = "its image count is below 1";
    else
    {
        // The expected size is the whole mip chain when mipmapped, else one image. A stored size
        // that differs means the header and data disagree.
        const SInt64 expected = m_MipMap ? MipChainSize64(m_Width, m_Height, m_TextureFormat)
                                         : ImageSizeOfFormat64(m_Width, m_Height, m_TextureFormat);
        if (m_CompleteImageSize != expected)
            problem = "its image size does not match its width, height and format";
        else if (SInt64(m_CompleteImageSize) * m_ImageCount != SInt64(byteLength) ||
                 SInt64(m_CompleteImageSize) * m_ImageCount > 0x7FFFFFFF)
            problem = "its image data does not have the size of its images";
    }
    if (problem == nullptr)
        return true;
    TextureError(Format("Texture2D '%s' keeps no pixels: %s", m_Name.c_str(), problem), this);
    return false;
}

void Texture2D::DeriveSizes()
{
    // Negative sizes clamp to 0 before rounding up. Example: 100x60 gives 128x64, m_PowerOfTwo
    // false, and texel size (1/128, 1/64).
    m_GLWidth = int(NextPowerOfTwo(UInt32(std::max(m_Width, 0))));
    m_GLHeight = int(NextPowerOfTwo(UInt32(std::max(m_Height, 0))));
    m_PowerOfTwo = IsPowerOfTwo(UInt32(m_Width)) && IsPowerOfTwo(UInt32(m_Height));
    SetTexelSize(m_GLWidth > 0 ? 1.0F / m_GLWidth : 1.0F, m_GLHeight > 0 ? 1.0F / m_GLHeight : 1.0F);
}

bool Texture2D::AllocatePixelData(size_t bytes)
{
    if (s_FailAllocations.load())
        return false;
    // A request of 0 becomes 1 byte so success always leaves a non-null pointer. m_TexData is
    // overwritten without freeing, so callers must clear or save it first.
    m_TexData = static_cast<UInt8*>(AllocateWithLabel(bytes > 0 ? bytes : 1, 32, kMemTexture,
                                                      kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    return m_TexData != nullptr;
}

void Texture2D::DestroyTexture()
{
    if (m_TexData != nullptr)
        VEZUD_FREE(kMemTexture, m_TexData);
    m_TexData = nullptr;
    if (GfxDevice* device = GfxDeviceInstance())
    {
        // Only IDs actually uploaded are deleted. The flags are reset even when no device exists.
        if (m_TextureUploaded)
            device->DeleteTexture(m_TexID);
        if (m_PaddedUploaded)
            device->DeleteTexture(m_PaddedTexID);
    }
    m_TextureUploaded = false;
    m_PaddedUploaded = false;
}

void Texture2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    // The unsigned cast also rejects negative widths: -1 becomes 0xFFFFFFFF, which exceeds the
    // limit.
    if (UInt32(width) > UInt32(kMaxTextureSide) || height < 0 || height > kMaxTextureSide)
    {
        TextureError("Texture has out of range widht / height", this);
        return false;
    }
    if (!IsKnownTextureFormat(format))
    {
        TextureError("TextureFormat is invalid!", this);
        return false;
    }
    const bool mipmap = (flags & kMipmapMask) != 0;
    const SInt64 imageSize =
        mipmap ? MipChainSize64(width, height, format) : ImageSizeOfFormat64(width, height, format);
    // imageCount is clamped only for the product; a negative count is rejected on the next line
    // without a log entry.
    const SInt64 total = imageSize * std::max(imageCount, 0);
    const SInt64 slack = GetBytesFromTextureFormat(format);
    if (imageCount < 0 || total + slack > 0x7FFFFFFF)
        return false;
    UInt8* previous = m_TexData;
    // AllocatePixelData overwrites m_TexData, so the old buffer is held aside. On failure it is
    // restored and the texture keeps its previous pixels and sizes.
    m_TexData = nullptr;
    if (!AllocatePixelData(size_t(total + slack)))
    {
        m_TexData = previous;
        TextureError(Format("Texture2D '%s': %lld bytes of pixel memory could not be allocated", m_Name.c_str(),
                            static_cast<long long>(total + slack)),
                     this);
        return false;
    }
    UInt8* fresh = m_TexData;
    // Without kKeepPreviousMask, the old buffer is put back so that DestroyTexture frees it and
    // deletes the device copies. With the flag, only the old buffer is freed and the device copies
    // and upload flags stay.
    if ((flags & kKeepPreviousMask) == 0)
    {
        m_TexData = previous;
        DestroyTexture();
    }
    else if (previous != nullptr)
        VEZUD_FREE(kMemTexture, previous);
    m_TexData = fresh;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_CompleteImageSize = int(imageSize);
    m_TextureFormat = format;
    m_MipMap = mipmap;
    m_ImageCount = imageCount;
    DeriveSizes();
    return true;
}

bool Texture2D::GetImageReference(ImageReference& image, int imageIndex, int mipLevel) const
{
    if (m_TexData == nullptr || IsBlockCompressedFormat(m_TextureFormat) || imageIndex < 0 ||
        imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= GetMipLevelCount())
        return false;
    // Each level halves and never goes below 1. Example: 100x60 at level 3 is 12x7.
    const int width = std::max(m_Width >> mipLevel, 1);
    const int height = std::max(m_Height >> mipLevel, 1);
    // Image index steps by the whole chain size, then the level offset is added within that image.
    UInt8* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                  size_t(MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    image = ImageReference(width, height, RowBytesOfFormat(width, m_TextureFormat), m_TextureFormat, data);
    return image.IsValid();
}

void Texture2D::UploadToGfxDevice(bool forceFullUpload)
{
    if (m_TexData == nullptr)
    {
        TextureError("No Texture memory available to upload", this);
        return;
    }
    // An empty texture is skipped silently, unlike missing memory, which logs.
    if (m_Width == 0 || m_Height == 0)
        return;
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;

    // levels counts the GL-sized chain. dataLevels counts what the CPU data holds, and it can be
    // fewer.
    const int levels = m_MipMap ? MipLevelCount(m_GLWidth, m_GLHeight, 1) : 1;
    const int dataLevels = GetMipLevelCount();
    const bool compressed = IsBlockCompressedFormat(m_TextureFormat);
    PixelBuffer scaled, padded;
    const UInt8* scaledData = m_TexData;
    const UInt8* paddedData = m_TexData;
    int scaledFormat = m_TextureFormat;
    int scaledSize = m_CompleteImageSize, paddedSize = m_CompleteImageSize;
    // Power-of-two textures upload m_TexData directly with its own sizes and format.
    if (m_PowerOfTwo)
        SetTexelSize(1.0F / m_Width, 1.0F / m_Height);
    else
    {
        // Block-compressed data is decoded for the scaled copy, so that copy is RGBA32. The padded
        // copy keeps the original format.
        scaledFormat = compressed ? kTexFormatRGBA32 : m_TextureFormat;
        scaledSize = int(m_MipMap ? MipChainSize64(m_GLWidth, m_GLHeight, scaledFormat)
                                  : ImageSizeOfFormat64(m_GLWidth, m_GLHeight, scaledFormat));
        paddedSize = int(m_MipMap ? MipChainSize64(m_GLWidth, m_GLHeight, m_TextureFormat)
                                  : ImageSizeOfFormat64(m_GLWidth, m_GLHeight, m_TextureFormat));
        // Both buffers are zero-filled with 16 spare bytes, so padding beyond the copied pixels
        // starts black.
        scaled.assign(size_t(scaledSize) + 16, 0);
        padded.assign(size_t(paddedSize) + 16, 0);
        for (int level = 0; level < levels; ++level)
        {
            const int w = std::max(m_GLWidth >> level, 1), h = std::max(m_GLHeight >> level, 1);
            // Picks the CPU level that matches this GL level's shrink factor. Example: 100x60 data
            // at GL 128x64, level 2 is 32x16, ratio is 2, and the source is the 25x15 level.
            const int ratio = std::min(FloorLog2(UInt32(m_GLWidth / w)), FloorLog2(UInt32(m_GLHeight / h)));
            // Clamped so a GL level below the data's last level reuses that last level.
            const int sourceLevel = std::min(dataLevels - 1, std::max(0, ratio));
            const int sw = std::max(m_Width >> sourceLevel, 1), sh = std::max(m_Height >> sourceLevel, 1);
            const UInt8* source = m_TexData + MipLevelOffset(m_Width, m_Height, m_TextureFormat, sourceLevel);
            UInt8* scaledLevel = scaled.data() + MipLevelOffset(m_GLWidth, m_GLHeight, scaledFormat, level);
            UInt8* paddedLevel = padded.data() + MipLevelOffset(m_GLWidth, m_GLHeight, m_TextureFormat, level);
            if (compressed)
            {
                CopyCompressedBlockRows(m_TextureFormat, source, sw, sh, paddedLevel, w, h, true);
                // The scaled copy is decoded where the data can be, else magenta, as the device shows levels it
                // cannot decode.
                ImageReference toScaled(w, h, w * 4, kTexFormatRGBA32, scaledLevel);
                PixelBuffer decoded(size_t(sw) * size_t(sh) * 4 + 16);
                if (DecodeCompressedImage(m_TextureFormat, source, sw, sh, decoded.data(), sw, sh))
                    toScaled.BlitImage(ImageReference(sw, sh, sw * 4, kTexFormatRGBA32, decoded.data()),
                                       kImageBlitBilinear);
                else
                    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
                    {
                        static const UInt8 kMagenta[4] = {255, 0, 255, 255};
                        std::memcpy(scaledLevel + i * 4, kMagenta, 4);
                    }
                // Compressed levels are finished here, so the uncompressed blits below do not run
                // for them.
                continue;
            }
            ImageReference from(sw, sh, RowBytesOfFormat(sw, m_TextureFormat), m_TextureFormat,
                                const_cast<UInt8*>(source));
            ImageReference toScaled(w, h, RowBytesOfFormat(w, scaledFormat), scaledFormat, scaledLevel);
            toScaled.BlitImage(from, kImageBlitBilinear);
            ImageReference toPadded(w, h, RowBytesOfFormat(w, m_TextureFormat), m_TextureFormat, paddedLevel);
            // The padded copy takes the source pixels unscaled in its corner. PadEdges then
            // repeats out from the copied extent.
            toPadded.BlitImage(from, kImageBlitCopy);
            toPadded.PadEdges(std::min(sw, w), std::min(sh, h));
        }
        scaledData = scaled.data();
        paddedData = padded.data();
    }

    const int limit = GetMasterTextureLimit();
    // A full upload is requested when forced or when this ID has never been uploaded; otherwise
    // the device may update in place.
    device->UploadTexture2D(m_TexID, m_TextureDimension, scaledData, scaledSize, m_GLWidth, m_GLHeight, scaledFormat,
                            levels, forceFullUpload || !m_TextureUploaded ? 1 : 0, limit, m_LightmapFormat,
                            ColorSpaceArgument());
    m_TextureSettings.Apply(m_TexID, m_TextureDimension, m_MipMap, ColorSpaceArgument());
    m_TextureUploaded = true;
    if (!m_PowerOfTwo)
    {
        device->UploadTexture2D(m_PaddedTexID, m_TextureDimension, paddedData, paddedSize, m_GLWidth, m_GLHeight,
                                m_TextureFormat, levels, forceFullUpload || !m_PaddedUploaded ? 1 : 0, limit,
                                m_LightmapFormat, ColorSpaceArgument());
        m_TextureSettings.Apply(m_PaddedTexID, m_TextureDimension, m_MipMap, ColorSpaceArgument());
        m_PaddedUploaded = true;
    }
    // Once uploaded, non-readable textures drop their CPU pixels. Serialization then writes no
    // data, and pixel access reports the texture as not readable.
    if (!m_IsReadable)
    {
        VEZUD_FREE(kMemTexture, m_TexData);
        m_TexData = nullptr;
        m_CompleteImageSize = 0;
    }
}

void Texture2D::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, m_TextureDimension, m_MipMap, ColorSpaceArgument());
    // The padded ID gets the same settings, but only once it exists on the device.
    if (m_PaddedUploaded)
        m_TextureSettings.Apply(m_PaddedTexID, m_TextureDimension, m_MipMap, ColorSpaceArgument());
    NotifyMipBiasChanged();
}

void Texture2D::RebuildMipChain()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        TextureError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    // Each image's chain is rebuilt from its level 0, which overwrites any lower levels set by
    // hand.
    for (int image = 0; image < m_ImageCount; ++image)
        BuildMipChain(m_TexData + size_t(image) * size_t(m_CompleteImageSize), m_Width, m_Height, m_TextureFormat);
}

bool Texture2D::EncodeToPNG(std::vector<UInt8>& buffer) const
{
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        TextureError("Unsupported image format - the texture needs to be ARGB32 or RGB24", this);
        return false;
    }
    ImageReference image;
    // Only image 0, level 0 is encoded.
    if (!GetImageReference(image, 0, 0))
    {
        TextureError("Unable to retrieve image reference", this);
        return false;
    }
    if (!EncodeImageToPNG(image, buffer))
    {
        TextureError("Failed to encode to PNG", this);
        return false;
    }
    return true;
}

void Texture2D::Reupload()
{
    // Mips are rebuilt first so the device receives levels that match level 0.
    RebuildMipChain();
    UploadToGfxDevice(false);
}

void Texture2D::ReloadToGfxDevice()
{
    // Set by Apply when a texture is made non-readable: its pixels exist neither in memory nor in
    // a loadable form, so the device copy is kept.
    if (m_IsUnreloadable)
        return;
    // A readable texture without data is deleted from the device and left unuploaded.
    if (m_TexData != nullptr || m_IsReadable)
    {
        if (GfxDevice* device = GfxDeviceInstance())
        {
            if (m_TextureUploaded)
                device->DeleteTexture(m_TexID);
            if (m_PaddedUploaded)
                device->DeleteTexture(m_PaddedTexID);
        }
        m_TextureUploaded = m_PaddedUploaded = false;
        if (m_TexData != nullptr)
            UploadToGfxDevice(true);
        return;
    }
    // Reloading from disk runs Transfer, which would replace settings changed at runtime, so they
    // are saved and put back.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = PersistentManagerInstance())
        manager->ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (!m_IsReadable)
    {
        TextureError(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                            "You can make the texture readable in the Texture Import Settings.",
                            m_Name.c_str()),
                     this);
        return;
    }
    // The upload below then frees the CPU pixels, and ReloadToGfxDevice will skip this texture
    // from then on.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Mips are rebuilt only for uncompressed formats with updateMipmaps set; otherwise the held
    // data goes up as it is.
    if (!IsBlockCompressedFormat(m_TextureFormat) && updateMipmaps)
        Reupload();
    else
        UploadUnchanged();
}

void Texture2D::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (m_TexData == nullptr)
        return;
    // With bit 2 of the mode set, a texture already on the device is not uploaded again.
    if ((mode & 2) != 0 && m_TextureUploaded)
        return;
    UploadToGfxDevice(false);
}

void Texture2D::OnAfterLoadThreaded()
{
    // Uploading needs the device, so a texture loaded off the main thread is queued rather than
    // uploaded here.
    QueueForUpload();
}

void Texture2D::QueueForUpload()
{
    {
        Mutex::AutoLock lock(UploadQueueMutex());
        UploadQueue().push_back(this);
    }
    // Sleeps only after the lock is released, so the drain is never held up by it.
    Thread::Sleep(0.001);
}

void Texture2D::UploadQueuedTextures()
{
    Mutex& mutex = UploadQueueMutex();
    mutex.Lock();
    std::vector<Texture2D*> queued;
    // Swapping takes the whole queue at once and leaves it empty for new entries.
    queued.swap(UploadQueue());
    size_t bytes = 0;
    for (Texture2D* texture : queued)
        bytes += texture->GetRawImageDataSize();
    // A large batch keeps the lock: loading threads wait instead of queueing more while it uploads.
    bool locked = true;
    // Example: 600000 queued bytes exceed 0x80000 (524288), so the lock is held through the
    // uploads and loading threads block in QueueForUpload.
    if (bytes <= kQueueLockedUploadBytes)
    {
        mutex.Unlock();
        locked = false;
    }
    for (Texture2D* texture : queued)
        if (texture->m_TexData != nullptr)
            texture->UploadToGfxDevice(false);
    if (locked)
        mutex.Unlock();
}

bool Texture2D::CheckPixelAccess() const
{
    if (m_TexData != nullptr)
        return true;
    // Tells apart a texture made non-readable from a readable one that has no data.
    if (!m_IsReadable)
        TextureError(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                            "You can make the texture readable in the Texture Import Settings.",
                            m_Name.c_str()),
                     this);
    else
        TextureError(Format("Texture '%s' has no data", m_Name.c_str()), this);
    return false;
}

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    const ColorRGBAf white(1.0F, 1.0F, 1.0F, 1.0F);
    // Every failure returns opaque white rather than an error value.
    if (!CheckPixelAccess())
        return white;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        TextureError(Format("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), this);
        return white;
    }
    const ColorRGBA c = GetImagePixel(m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize), m_Width, m_Height,
                                      m_TextureFormat, m_TextureSettings.m_WrapMode, x, y);
    // Byte channels map to 0..1 by dividing by 255, so 255 becomes exactly 1.
    return ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    const ColorRGBAf white(1.0F, 1.0F, 1.0F, 1.0F);
    if (!CheckPixelAccess())
        return white;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        TextureError(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                     this);
        return white;
    }
    return GetImagePixelBilinear(m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize), m_Width, m_Height,
                                 m_TextureFormat, m_TextureSettings.m_WrapMode, u, v);
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckPixelAccess())
        return;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        TextureError(Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), this);
        return;
    }
    ImageReference image;
    // GetImageReference rejects block-compressed formats, which is why that case gets its own
    // message.
    if (!GetImageReference(image, imageIndex, 0))
    {
        TextureError(IsBlockCompressedFormat(m_TextureFormat)
                         ? "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"
                         : "Unable to retrieve image reference",
                     this);
        return;
    }
    SetImagePixel(image, x, y, m_TextureSettings.m_WrapMode, color);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int imageIndex) const
{
    // An empty rectangle succeeds before any check, even with no pixel data.
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelAccess())
        return false;
    if (mipLevel < 0 || mipLevel >= GetMipLevelCount() || imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        // When both the image index and the mip level are wrong, the image index is reported.
        TextureError(imageIndex < 0 || imageIndex >= m_ImageCount ? "Invalid image index" : "Invalid mip level", this);
        return false;
    }
    const int w = std::max(m_Width >> mipLevel, 1), h = std::max(m_Height >> mipLevel, 1);
    const UInt8* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                        size_t(MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    return GetImagePixelBlock(data, w, h, m_TextureFormat, x, y, width, height, colors);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel,
                          int imageIndex)
{
    if (width == 0 || height == 0)
        return;
    if (!CheckPixelAccess())
        return;
    if (mipLevel < 0 || mipLevel >= GetMipLevelCount() || imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        TextureError(imageIndex < 0 || imageIndex >= m_ImageCount ? "Invalid image index" : "Invalid mip level", this);
        return;
    }
    const int w = std::max(m_Width >> mipLevel, 1), h = std::max(m_Height >> mipLevel, 1);
    UInt8* data = m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
                  size_t(MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    // Writes CPU memory only. The device sees the change at the next Apply or upload.
    SetImagePixelBlock(data, w, h, m_TextureFormat, x, y, width, height, colorCount, colors);
}

void Texture2D::ReadPixels(int imageIndex, int x, int y, int width, int height, int destinationX, int destinationY,
                           bool flip, bool rebuildMipChain)
{
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        TextureError(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, m_ImageCount - 1),
            this);
        return;
    }
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        TextureError("Unsupported image format - the texture needs to be ARGB32 or RGB24", this);
        return;
    }
    ImageReference image;
    if (!GetImageReference(image, imageIndex, 0))
    {
        TextureError("Unable to retrieve image reference", this);
        return;
    }
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    // Offscreen surfaces use their own coordinates, so only the back buffer needs the viewport
    // offset.
    if (device->GetActiveRenderColorSurface() == nullptr)
    {
        // The back buffer: coordinates are relative to the current viewport.
        int viewport[4];
        device->GetViewport(viewport);
        x += viewport[0];
        y += viewport[1];
    }
    // A negative source origin shrinks the size by the overhang. Example: x = -10, width 100
    // becomes x = 0, width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Destinations outside the image are clipped on both sides; a size of 0 or less reads nothing.
    if (destinationX < 0)
    {
        // A negative destination shifts the source by the same amount. Example: destinationX = -5
        // moves x right by 5 and narrows by 5.
        x -= destinationX;
        width += destinationX;
        destinationX = 0;
    }
    if (destinationY < 0)
    {
        y -= destinationY;
        height += destinationY;
        destinationY = 0;
    }
    // Computed in 64 bits so the subtraction cannot overflow. Example: width 100 at destinationX
    // 10 in a 64-wide texture becomes 54.
    width = int(std::min<SInt64>(width, SInt64(m_Width) - destinationX));
    height = int(std::min<SInt64>(height, SInt64(m_Height) - destinationY));
    if (width <= 0 || height <= 0)
        return;
    device->ReadbackImage(image, x, y, width, height, destinationX, destinationY);
    if (flip)
        image.ClipImage(destinationX, destinationY, width, height).FlipImageY();
    if (rebuildMipChain && m_MipMap)
        RebuildMipChain();
}

bool Texture2D::CopyImageScaled(ImageReference& destination, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        TextureError("Texture is not accessible.", this);
        return false;
    }
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        // Level 0 decoded where the CPU decoder takes the format, then scaled.
        PixelBuffer decoded(size_t(m_Width) * size_t(m_Height) * 4 + 16);
        // A negative index is clamped only for the pointer arithmetic. The range check on the next
        // line rejects it before the pointer is used.
        const UInt8* level = m_TexData + size_t(std::max(imageIndex, 0)) * size_t(m_CompleteImageSize);
        if (imageIndex < 0 || imageIndex >= m_ImageCount ||
            !DecodeCompressedImage(m_TextureFormat, level, m_Width, m_Height, decoded.data(), m_Width, m_Height))
            return false;
        return destination.BlitImage(ImageReference(m_Width, m_Height, m_Width * 4, kTexFormatRGBA32, decoded.data()),
                                     kImageBlitBilinear);
    }
    // Picks the largest level that is still at least the destination's size. Example: 256x256 into
    // 64x32 gives min(2, 3) = 2, the 64x64 level, which is then scaled bilinearly. A zero-sized
    // destination axis counts as ratio 0.
    const int ratio =
        std::min(destination.GetWidth() > 0 ? FloorLog2(UInt32(std::max(m_Width / destination.GetWidth(), 1))) : 0,
                 destination.GetHeight() > 0 ? FloorLog2(UInt32(std::max(m_Height / destination.GetHeight(), 1))) : 0);
    const int level = std::min(GetMipLevelCount() - 1, std::max(0, ratio));
    ImageReference source;
    if (!GetImageReference(source, imageIndex, level))
        return false;
    return destination.BlitImage(source, kImageBlitBilinear);
}
