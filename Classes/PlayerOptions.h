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
    bool showHelp = false;
};

// False with a message for a malformed command line.
bool ParsePlayerOptions(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error);
const char* PlayerUsage();
