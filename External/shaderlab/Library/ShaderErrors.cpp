/*
 * Gathers shader messages into an ordered set, can report whether any is an error, and can drop
 * those not flagged to keep.
 */
#include "External/shaderlab/Library/ShaderErrors.h"

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool keep,
                                  const std::string& file)
{
    Entry entry;
    entry.message = message;
    entry.file = file;
    entry.line = line;
    entry.warning = warning;
    entry.keep = keep;
    // An entry equal in line and message to one already held is dropped, even if its flags or file
    // differ.
    m_Entries.insert(entry);
}

bool ShaderErrors::HasErrors() const
{
    for (const Entry& entry : m_Entries)
        if (!entry.warning)
            return true;
    return false;
}

void ShaderErrors::RemoveUnkept()
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
        it = it->keep ? std::next(it) : m_Entries.erase(it);
}
