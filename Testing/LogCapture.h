#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

// Collects everything the engine prints on its console while it lives, in place of standard output.
// Tests assert the exact texts; a capture that ends with unchecked errors fails the test.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry
    {
        LogType type;
        std::string text;
    };

    // Everything printed so far, joined.
    std::string Text() const;
    std::vector<Entry> Entries() const;
    // True when some printed text contains the fragment; the matching entries count as checked.
    bool Contains(const std::string& fragment);
    // Returns the texts printed so far and forgets them.
    std::string Take();
    void Clear();
    // Errors that nothing asserted are reported as a test failure when the capture ends; this turns that off.
    void AllowUncheckedErrors() { m_AllowUnchecked = true; }

private:
    static void Hook(LogType type, const char* text, void* userData);

    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    std::vector<bool> m_Checked;
    bool m_AllowUnchecked = false;
    ConsoleHook m_PreviousHook;
    void* m_PreviousUserData;
};
