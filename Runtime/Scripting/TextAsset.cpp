/*
 * Stores a text asset's contents and path, serialises both, and strips text that fails UTF-8
 * validation.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Utilities/UTF8.h"

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
IMPLEMENT_OBJECT_CLASS(TextAsset)

bool TextAsset::SetScript(const std::string& text, bool skipValidation)
{
    m_Script = text;
    // When the text is rejected, every byte above 126 is dropped, which includes 127 and every
    // byte of a multibyte sequence.
    if (skipValidation || IsValidUTF8(text.data(), text.size()))
        return true;
    m_Script.clear();
    for (char c : text)
        if (UInt8(c) <= 126)
            m_Script.push_back(c);
    return true;
}

const std::string& TextAsset::GetDeclaredName() const
{
    // A function-local static, so the returned reference stays valid after every call.
    static const std::string empty;
    return empty;
}

UInt64 TicksToNanoseconds(UInt64 ticks)
{
    // The monotonic clock counts nanoseconds here: the time base is 1/1.
    return ticks;
}
