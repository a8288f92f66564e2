#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"

#include "Runtime/Utilities/LogAssert.h"

const UInt8* BinaryReadTransfer::GetResourceImagePointer(UInt32 offset, UInt32 size)
{
    if (m_ActiveResourceImage == nullptr || m_ActiveResourceImage->GetData() == nullptr)
    {
        CacheReaderBase* source = m_Cache.GetSource();
        ErrorString("Resource image for '" + (source != nullptr ? source->GetPathName() : std::string()) +
                    "' couldn't be loaded!");
        return nullptr;
    }
    // The offset and size come from the data: the range must lie inside the image.
    if (UInt64(offset) + size > m_ActiveResourceImage->GetSize())
    {
        m_Cache.MarkCorrupted();
        return nullptr;
    }
    return m_ActiveResourceImage->GetData() + offset;
}
