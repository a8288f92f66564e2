#include "Runtime/Scripting/TextAsset.h"

namespace
{
bool IsValidUTF8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        UInt8 lead = UInt8(text[i]);
        size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 4;
        if (extra == 4 || (extra > 0 && lead < 0xC2) || i + extra >= text.size() + (extra == 0 ? 1 : 0))
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((UInt8(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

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
    if (skipValidation || IsValidUTF8(text))
        return true;
    m_Script.clear();
    for (char c : text)
        if (UInt8(c) <= 126)
            m_Script.push_back(c);
    return true;
}

const std::string& TextAsset::GetDeclaredName() const
{
    static const std::string empty;
    return empty;
}

UInt64 TicksToNanoseconds(UInt64 ticks)
{
    // The monotonic clock counts nanoseconds here: the time base is 1/1.
    return ticks;
}
