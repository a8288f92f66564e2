/*
 * Splits the command line into a name-to-value map once, in the constructor; the getters only read
 * that map and answer the fallback when a name is absent or its text does not parse as a whole.
 */
#include "Tools/NetStandIns/StandInOptions.h"

#include <cstdlib>

StandInOptions::StandInOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0)
            continue;
        name = name.substr(2);
        // A next argument not starting with "--" becomes the value; otherwise the name is a switch
        // with an empty value. A repeated name keeps its last value.
        if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            m_Values[name] = argv[++i];
        else
            m_Values[name] = "";
    }
}

std::string StandInOptions::Get(const std::string& name, const std::string& fallback) const
{
    auto found = m_Values.find(name);
    return found == m_Values.end() ? fallback : found->second;
}

long StandInOptions::GetNumber(const std::string& name, long fallback) const
{
    const std::string text = Get(name);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An empty value or trailing characters give the fallback, so both "12x" and a bare switch
    // yield it.
    return text.empty() || *end != '\0' ? fallback : value;
}

double StandInOptions::GetSeconds(const std::string& name, double fallback) const
{
    const std::string text = Get(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Zero and negative durations also give the fallback, so "0" behaves like an absent option.
    return text.empty() || *end != '\0' || value <= 0.0 ? fallback : value;
}
