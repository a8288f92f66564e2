#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < -1 || parsed > 100000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseSeconds(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < 0 || parsed > 10)
        return false;
    value = parsed;
    return true;
}
} // namespace

const char* PlayerUsage()
{
    return "usage: vezud-player [--data DIR] [--headless] [--frames N] [--input FILE] [--output DIR] "
           "[--timestep SECONDS]";
}

bool ParsePlayerOptions(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& out)
        {
            if (i + 1 >= arguments.size())
            {
                error = "missing value after " + argument;
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--headless")
            options.headless = true;
        else if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--data")
        {
            if (!value(options.dataFolder))
                return false;
        }
        else if (argument == "--input")
        {
            if (!value(options.inputFile))
                return false;
        }
        else if (argument == "--output")
        {
            if (!value(options.outputFolder))
                return false;
        }
        else if (argument == "--frames")
        {
            if (!value(text))
                return false;
            if (!ParseInt(text, options.frameCount))
            {
                error = "--frames takes a whole number of frames, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "--timestep")
        {
            if (!value(text))
                return false;
            if (!ParseSeconds(text, options.fixedTimeStep))
            {
                error = "--timestep takes seconds from 0 to 10, not '" + text + "'";
                return false;
            }
        }
        else
        {
            error = "unknown option '" + argument + "'";
            return false;
        }
    }
    return true;
}
