/*
 * Captures the engine console by installing itself as the console hook for its whole lifetime,
 * saving the hook it replaces and handing the console back to it on destruction. Each printed line
 * is stored with a matching checked flag. Contains sets the flags of matching entries, and Take
 * and Clear drop entries together with their flags. When the capture ends, any error or exception
 * entry left unchecked fails the test, unless AllowUncheckedErrors was called. Every member locks
 * one mutex, so the hook and the readers never touch the vectors at once.
 */
#include "Testing/LogCapture.h"

#include <gtest/gtest.h>

LogCapture::LogCapture()
{
    GetConsoleHook(&m_PreviousHook, &m_PreviousUserData);
    SetConsoleHook(&LogCapture::Hook, this);
}

LogCapture::~LogCapture()
{
    // The previous hook is restored before the checks, so nothing printed from here on lands in
    // this capture.
    SetConsoleHook(m_PreviousHook, m_PreviousUserData);
    if (m_AllowUnchecked)
        return;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Checked[i] && (m_Entries[i].type == kLogTypeError || m_Entries[i].type == kLogTypeException))
            ADD_FAILURE() << "unexpected error in the log: " << m_Entries[i].text;
}

void LogCapture::Hook(LogType type, const char* text, void* userData)
{
    LogCapture* capture = static_cast<LogCapture*>(userData);
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    // m_Entries and m_Checked grow together, so index i of both refers to the same entry.
    capture->m_Entries.push_back(Entry{type, text});
    capture->m_Checked.push_back(false);
}

std::string LogCapture::Text() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string text;
    for (const Entry& entry : m_Entries)
        text += entry.text;
    return text;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

bool LogCapture::Contains(const std::string& fragment)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    bool found = false;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].text.find(fragment) != std::string::npos)
        {
            // Every matching entry is marked, not only the first, so one Contains call vouches for
            // a repeated error.
            m_Checked[i] = true;
            found = true;
        }
    }
    return found;
}

std::string LogCapture::Take()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string text;
    for (const Entry& entry : m_Entries)
        text += entry.text;
    // Taken entries leave along with their flags, so an error that was taken never fails the test
    // at the end.
    m_Entries.clear();
    m_Checked.clear();
    return text;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
    m_Checked.clear();
}
