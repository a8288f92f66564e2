/*
 * Turns the player's command-line arguments into PlayerOptions, reading them left to right, and
 * holds the usage text that describes them. Options with a value take the next argument through a
 * shared lambda. Numbers go through strict parsers that reject empty text, trailing characters and
 * out-of-range values. The first bad or unknown argument ends the parse with false and a message
 * in error. A repeated option overwrites the earlier value.
 */
#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// Accepts base-10 text from -1 to 100000000 with nothing after the digits, so "12x" and "" fail
// and value is left untouched. strtol skips leading whitespace, so " 5" passes.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // errno is cleared first so that an earlier error is not taken for an ERANGE from strtol.
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < -1 || parsed > 100000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// A whole number from 0 to 4294967295.
bool ParseSeed(const std::string& text, unsigned& value)
{
    // The leading-digit check rejects a sign or a space, since strtoull would accept "-1" and wrap
    // it to a huge value.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // The bound keeps the result in 32 bits even where unsigned long long is wider, so 4294967296
    // fails.
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFULL)
        return false;
    value = static_cast<unsigned>(parsed);
    return true;
}

bool ParseSeconds(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    // NaN and infinity are rejected because strtod parses "nan" and "inf"; the range is 0 to 10
    // seconds inclusive.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < 0 || parsed > 10)
        return false;
    value = parsed;
    return true;
}
} // namespace

const char* PlayerUsage()
{
    return "usage: vezud-player [--data DIR] [--headless] [--frames N] [--input FILE] [--output DIR]\n"
           "                    [--timestep SECONDS] [--screenshots N] [--device SIZE] [--orientation N]\n"
           "                    [--data-home DIR] [--cache-home DIR] [--config-home DIR] [--trace FILE]\n"
           "                    [--seed N] [--level NAME] [--audio-out FILE] [--services FILE]\n"
           "  --data DIR          the data folder (\"mainData\", \"Managed\" ...); default ./Data\n"
           "  --headless          no window: an off-screen surface (also without a display)\n"
           "  --frames N          quit after N repaints (default: until the window closes or a script quits)\n"
           "  --input FILE        scripted input: touches, tilt, keys, text, focus and orientation per frame\n"
           "  --output DIR        the log (player.log) and the frame screenshots\n"
           "  --timestep SECONDS  the game clock advances this much per frame, frames are not paced\n"
           "  --screenshots N     every N-th presented frame as DIR/frameNNNNN.png (needs --output)\n"
           "  --device SIZE       the device to be: 320x480 (default), 640x960 or 768x1024\n"
           "  --orientation N     the device's orientation at launch: 1 portrait, 2 upside down, 3 landscape\n"
           "                      left, 4 landscape right (in a window F1 to F4 turn it)\n"
           "  --data-home DIR     in place of $XDG_DATA_HOME (persistent data, documents)\n"
           "  --cache-home DIR    in place of $XDG_CACHE_HOME (caches)\n"
           "  --config-home DIR   in place of $XDG_CONFIG_HOME (player preferences)\n"
           "  --trace FILE        writes the steps of every player-loop frame to FILE, one per line\n"
           "  --seed N            seeds the scripts' Random with N (0 to 4294967295), so runs with a fixed\n"
           "                      time step repeat; default: the clock's seconds at start\n"
           "  --level NAME        loads the build level NAME (\"Sandbox\") once the boot scene runs\n"
           "  --audio-out FILE    writes the mixed sound to FILE as a WAV file (with --timestep or headless it\n"
           "                      follows the game clock and is the same every run)\n"
           "  --services FILE     what the device services answer (notifications, URL launcher ...), as JSON\n"
           "  --help              this text";
}

bool ParsePlayerOptions(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Takes the next argument as this option's value and advances i past it, so the loop never
        // reads a value as an option. At the end of the list it sets error and fails.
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
        // Flags take no value; --help and -h only set showHelp, and parsing goes on after them.
        if (argument == "--headless")
            options.headless = true;
        else if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--data")
        {
            if (!value(options.dataFolder))
                return false;
        }
        else if (argument == "--level")
        {
            if (!value(options.level))
                return false;
            // An explicit empty argument is refused here, while --data, --trace, --output and the
            // folder options accept one.
            if (options.level.empty())
            {
                error = "--level needs a level name";
                return false;
            }
        }
        else if (argument == "--services")
        {
            if (!value(options.services))
                return false;
            if (options.services.empty())
            {
                error = "--services needs a file";
                return false;
            }
        }
        else if (argument == "--trace")
        {
            if (!value(options.traceFile))
                return false;
        }
        else if (argument == "--audio-out")
        {
            if (!value(options.audioOutput))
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
            // --frames accepts -1 as well as 0 and up, because ParseInt's range starts at -1.
            if (!ParseInt(text, options.frameCount))
            {
                error = "--frames takes a whole number of frames, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "--screenshots")
        {
            if (!value(text))
                return false;
            // A -1 passes ParseInt and lands in the field before this check refuses it; the parse
            // still fails as a whole.
            if (!ParseInt(text, options.screenshotEvery) || options.screenshotEvery < 0)
            {
                error = "--screenshots takes a whole number of frames, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "--orientation")
        {
            if (!value(text))
                return false;
            // Only 1 to 4 pass; 0 or -1 is written by ParseInt and then refused.
            if (!ParseInt(text, options.orientation) || options.orientation < 1 || options.orientation > 4)
            {
                error = "--orientation takes 1, 2, 3 or 4, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "--device")
        {
            if (!value(text))
                return false;
            const char* sizes[] = {"320x480", "640x960", "768x1024"};
            // device becomes the index of the matching size, 0 to 2. It is reset to -1 first, so a
            // mismatch fails even after an earlier --device matched.
            options.device = -1;
            for (int d = 0; d < 3; ++d)
                if (text == sizes[d])
                    options.device = d;
            if (options.device < 0)
            {
                error = "--device takes 320x480, 640x960 or 768x1024, not '" + text + "'";
                return false;
            }
        }
        else if (argument == "--data-home" || argument == "--cache-home" || argument == "--config-home")
        {
            // Binds folder to the field the argument names, so one value call fills any of the
            // three.
            std::string& folder = argument == "--data-home"    ? options.dataHome
                                  : argument == "--cache-home" ? options.cacheHome
                                                               : options.configHome;
            if (!value(folder))
                return false;
        }
        else if (argument == "--seed")
        {
            if (!value(text))
                return false;
            if (!ParseSeed(text, options.seed))
            {
                error = "--seed takes a whole number from 0 to 4294967295, not '" + text + "'";
                return false;
            }
            // hasSeed records that a seed was given, since 0 is itself a valid seed.
            options.hasSeed = true;
        }
        else if (argument == "--timestep")
        {
            if (!value(text))
                return false;
            // With "0.02" the game clock advances 0.02 seconds per frame; 0 is also accepted.
            if (!ParseSeconds(text, options.fixedTimeStep))
            {
                error = "--timestep takes seconds from 0 to 10, not '" + text + "'";
                return false;
            }
        }
        else
        {
            // Words without a leading dash also land here, since no positional arguments are
            // taken.
            error = "unknown option '" + argument + "'";
            return false;
        }
    }
    // Every argument was consumed; fields no option named keep whatever the caller set.
    return true;
}
