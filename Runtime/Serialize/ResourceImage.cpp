/*
 * Loads a resource image file whole into one heap buffer unless it is streamed, and frees the
 * buffer when the image is destroyed. Only the path is kept for a streamed image.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PlainFileReader.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const std::string& path, bool streamed)
    : m_Path(path)
{
    // A streamed image keeps only its path; no buffer is allocated and nothing is read.
    if (streamed)
        return;
    SInt64 length = PlainFileLength(path);
    PlainFileReader file;
    if (length < 0 || !file.Open(path))
    {
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    m_Size = size_t(length);
    // At least one byte is requested, so an empty file still gets a non-null buffer and the null
    // check below only reports a failed allocation.
    m_Data = static_cast<UInt8*>(VEZUD_MALLOC(kMemResource, m_Size > 0 ? m_Size : 1));
    // A short read is reported, but the buffer and m_Size are kept.
    if (m_Data == nullptr || file.ReadAt(0, m_Data, m_Size) != m_Size)
        ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    // Only a buffer that was actually allocated is freed; a streamed image never has one.
    if (m_Data != nullptr)
        VEZUD_FREE(kMemResource, m_Data);
}
