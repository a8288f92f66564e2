#pragma once

#include <string>
#include <vector>

// The player's command line.
struct PlayerOptions
{
    std::string dataFolder; // the folder holding "Data"'s contents
    bool headless = false;
    int frameCount = -1;      // -1 runs until quit
    std::string inputFile;    // scripted input, per frame
    std::string outputFolder; // log and screenshots
    double fixedTimeStep = 0; // 0 uses the real clock
    int screenshotEvery = 0;  // every N-th presented frame as PNG into the output folder; 0 none
    int device = 0;           // the device profile: 0 320x480, 1 640x960, 2 768x1024
    int orientation = 1;      // the device's orientation at launch, 1 to 4
    std::string dataHome;     // overrides $XDG_DATA_HOME (persistent data, documents)
    std::string cacheHome;    // overrides $XDG_CACHE_HOME
    std::string configHome;   // overrides $XDG_CONFIG_HOME (player preferences)
    std::string traceFile;    // the player loop's steps, one per line, every frame
    std::string audioOutput;  // the mixed sound as a WAV file
    bool hasSeed = false;     // the script random generator's seed; otherwise the wall clock's seconds
    unsigned seed = 0;
    std::string level;    // a build level, by name, loaded once the boot scene runs; empty: none
    std::string services; // the device-service settings (JSON); empty: the defaults
    bool showHelp = false;
};

// False with a message for a malformed command line.
bool ParsePlayerOptions(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error);
// The usage line and a description of every flag.
const char* PlayerUsage();
