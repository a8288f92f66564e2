#pragma once

#include <set>
#include <string>

// The messages of parsing and building one shader, ordered by line and then by text; a message equal in both
// to one already held is not added again.
class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        std::string file; // empty for parse messages
        int line = -1;    // -1 or 0 where no line applies
        bool warning = false;
        bool keep = false; // survives RemoveUnkept

        bool operator<(const Entry& other) const
        {
            return line != other.line ? line < other.line : message < other.message;
        }
    };
    typedef std::set<Entry> Entries;

    void AddShaderError(const std::string& message, int line, bool warning, bool keep = false,
                        const std::string& file = std::string());
    // True when some entry is an error, not a warning.
    bool HasErrors() const;
    // Drops every entry without the keep flag.
    void RemoveUnkept();
    void Clear() { m_Entries.clear(); }
    const Entries& GetEntries() const { return m_Entries; }
    bool IsEmpty() const { return m_Entries.empty(); }

private:
    Entries m_Entries;
};
