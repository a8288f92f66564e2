/*
 * Sets the stored name, treating null as empty and skipping the assignment when the length and
 * bytes already match.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    const size_t length = std::strlen(name);
    if (m_Name.size() == length && std::memcmp(m_Name.data(), name, length) == 0)
        return;
    m_Name.assign(name, length);
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
IMPLEMENT_OBJECT_CLASS(NamedObject)
