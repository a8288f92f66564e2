/*
 * Loads a resource image. A streamed image keeps only its path; otherwise the whole file is read
 * into memory allocated under kMemResource, which the destructor frees.
 */
#include "Runtime/Serialize/TransferFunctions/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const std::string& path, bool streamed)
    : m_Path(path)
{
    if (streamed)
        return;
    File file;
    if (!FileExists(path) || !file.Open(path, kReadPermission, kSilentBehaviour))
    {
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    m_Size = size_t(GetFileLength(path));
    // At least one byte is allocated, so an empty file still gets a buffer and its read is
    // skipped.
    m_Data = static_cast<UInt8*>(VEZUD_MALLOC(kMemResource, m_Size > 0 ? m_Size : 1));
    if (m_Data == nullptr || (m_Size > 0 && file.Read(0, m_Data, int(m_Size)) != int(m_Size)))
        ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        VEZUD_FREE(kMemResource, m_Data);
}
