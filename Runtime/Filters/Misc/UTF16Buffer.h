#pragma once

#include "Runtime/Utilities/Types.h"

// UTF-16 text handed to the GUI text code: a view over someone else's code units, or an owned copy.
class UTF16Buffer
{
public:
    UTF16Buffer() = default;
    // A view; an empty text is (null, 0).
    UTF16Buffer(const UInt16* units, int length);
    UTF16Buffer(const UTF16Buffer& other) = delete;
    UTF16Buffer& operator=(const UTF16Buffer& other) = delete;
    ~UTF16Buffer();

    // An owned copy of source's units (an empty source gives the empty, not owning buffer).
    void CopyFrom(const UTF16Buffer& source);

    const UInt16* GetUnits() const { return m_Units; }
    int GetLength() const { return m_Length; }
    bool IsOwner() const { return m_Owns; }

    // Equal lengths, and other's units null or all equal.
    bool operator==(const UTF16Buffer& other) const;

private:
    void Release();

    const UInt16* m_Units = nullptr;
    int m_Length = 0;
    bool m_Owns = false;
};
