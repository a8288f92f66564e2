#pragma once

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// A named asset holding a text, or any bytes; the base of scripts and shaders.
class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject, 49, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(MemoryLabel label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    // Stores the text; unless validation is skipped, text that is not valid UTF-8 keeps only its bytes up
    // to 126. Always true.
    virtual bool SetScript(const std::string& text, bool skipValidation);
    virtual bool SetScriptText(const std::string& text) { return SetScript(text, false); }
    // The name the text declares: none for a plain text asset.
    virtual const std::string& GetDeclaredName() const;

    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    std::string m_Script;
    std::string m_PathName;
};

// Platform ticks of the monotonic clock to nanoseconds.
UInt64 TicksToNanoseconds(UInt64 ticks);
