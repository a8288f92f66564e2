/*
 * Interns tag strings as small integer IDs held in a function-local static table, where text is
 * compared without ASCII case and the first spelling of each ID is kept for reverse lookup. IDs
 * are handed out densely from 0 in order of first use, and ClearShaderTags empties both halves
 * together, so numbering restarts at 0.
 */
#include "External/shaderlab/Library/ShaderTags.h"

#include <map>
#include <vector>

#include "Runtime/Utilities/Word.h"

namespace
{
struct CaseInsensitiveLess
{
    // Compares byte by byte after ToLower; when one string is a prefix of the other the shorter
    // sorts first, so "Tag" < "tags" while "TAG" and "tag" are one key.
    bool operator()(const std::string& a, const std::string& b) const
    {
        const size_t count = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char ca = static_cast<unsigned char>(ToLower(a[i]));
            const unsigned char cb = static_cast<unsigned char>(ToLower(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct TagTable
{
    std::map<std::string, int, CaseInsensitiveLess> ids;
    std::vector<std::string> names;
};

TagTable& GetTagTable()
{
    static TagTable table;
    return table;
}
} // namespace

namespace ShaderLab
{
int GetShaderTagID(const std::string& text)
{
    TagTable& table = GetTagTable();
    const auto found = table.ids.find(text);
    if (found != table.ids.end())
        return found->second;
    // The next ID is the current name count, so after "A" (0) and "B" (1) a new "c" gets 2;
    // names[id] always holds the text that created the ID.
    const int id = static_cast<int>(table.names.size());
    table.ids.emplace(text, id);
    table.names.push_back(text);
    return id;
}

const std::string& GetShaderTagName(int tagID)
{
    static const std::string unknown("<unknown tag>");
    const TagTable& table = GetTagTable();
    if (tagID < 0 || tagID >= static_cast<int>(table.names.size()))
        return unknown;
    return table.names[tagID];
}

void ClearShaderTags()
{
    TagTable& table = GetTagTable();
    table.ids.clear();
    table.names.clear();
}
} // namespace ShaderLab
