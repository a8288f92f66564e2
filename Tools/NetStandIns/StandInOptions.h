#pragma once

#include <map>
#include <string>

// "--name value" pairs and "--flag" switches of the network stand-in programs.
class StandInOptions
{
public:
    StandInOptions(int argc, char** argv);
    bool Has(const std::string& name) const { return m_Values.count(name) != 0; }
    std::string Get(const std::string& name, const std::string& fallback = std::string()) const;
    long GetNumber(const std::string& name, long fallback) const;
    double GetSeconds(const std::string& name, double fallback) const;

private:
    std::map<std::string, std::string> m_Values;
};
