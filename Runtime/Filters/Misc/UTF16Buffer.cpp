/*
 * Holds UTF-16 text either as a view or as an owned copy. The constructor only points at the
 * caller's units. CopyFrom allocates under the UTF-16 string label and becomes the owner. Release
 * runs from the destructor and before each copy; it frees only owned memory and leaves the empty,
 * non-owning state.
 */
#include "Runtime/Filters/Misc/UTF16Buffer.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

// A non-positive length or null units give the empty (null, 0) view; m_Owns stays false, so these
// units are never freed here.
UTF16Buffer::UTF16Buffer(const UInt16* units, int length)
    : m_Units(length > 0 ? units : nullptr)
    , m_Length(units != nullptr && length > 0 ? length : 0)
{
}

UTF16Buffer::~UTF16Buffer()
{
    Release();
}

void UTF16Buffer::Release()
{
    if (m_Owns)
        DeallocateWithLabel(const_cast<UInt16*>(m_Units), kMemUTF16String);
    m_Units = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16Buffer::CopyFrom(const UTF16Buffer& source)
{
    if (&source == this)
        return;
    // Release comes first so the old owned units are freed; an empty source or a failed allocation
    // leaves this buffer empty.
    Release();
    if (source.m_Length <= 0 || source.m_Units == nullptr)
        return;
    const size_t bytes = size_t(source.m_Length) * sizeof(UInt16);
    UInt16* units = static_cast<UInt16*>(AllocateWithLabelAlign16(bytes, kMemUTF16String, __FILE__, __LINE__));
    if (units == nullptr)
        return;
    std::memcpy(units, source.m_Units, bytes);
    m_Units = units;
    m_Length = source.m_Length;
    m_Owns = true;
}

bool UTF16Buffer::operator==(const UTF16Buffer& other) const
{
    if (m_Length != other.m_Length)
        return false;
    // With equal lengths, a null other counts as equal whatever this buffer holds.
    if (other.m_Units == nullptr || m_Length == 0)
        return true;
    return m_Units != nullptr && std::memcmp(m_Units, other.m_Units, size_t(m_Length) * sizeof(UInt16)) == 0;
}
