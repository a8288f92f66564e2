/*
 * Declares an object type that keeps its name in a string using the kMemSTL allocator. GetName
 * copies that text into a std::string. SetName stores new text only when it differs. Transfer
 * writes the base class's data first, then the name, with the name flagged as hidden in the
 * editor.
 */
#pragma once

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// An asset with a name. Every asset class transfers m_Name first.
class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, 130, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemSTL>> NameString;

    NamedObject(MemoryLabel label, ObjectCreationMode mode)
        : EditorExtension(label, mode)
    {
    }

    std::string GetName() const override { return std::string(m_Name.data(), m_Name.size()); }
    // Assigns only when the text differs (byte-wise).
    void SetName(const char* name) override;
    const NameString& GetNameString() const { return m_Name; }

protected:
    NameString m_Name;
};

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER_WITH_FLAGS(m_Name, kHideInEditorMask);
}
