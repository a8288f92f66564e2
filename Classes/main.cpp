// The player: starts the engine, runs it and shuts it down.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/PlayerOptions.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Console text goes to standard output and, with an output folder, to its "player.log".
FILE* g_LogFile = nullptr;

void TeeConsole(LogType, const char* text, void*)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (g_LogFile != nullptr)
    {
        std::fputs(text, g_LogFile);
        std::fflush(g_LogFile);
    }
}

bool OpenLogFile(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string path = folder + "/player.log";
    g_LogFile = std::fopen(path.c_str(), "w");
    if (g_LogFile == nullptr)
    {
        ErrorString(Format("Could not open the log file '%s'", path.c_str()));
        return false;
    }
    SetConsoleHook(&TeeConsole, nullptr);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(arguments, options, error))
    {
        ErrorString(Format("vezud-player: %s\n%s", error.c_str(), PlayerUsage()));
        return 2;
    }
    if (options.showHelp)
    {
        ConsolePrintf("%s\n", PlayerUsage());
        return 0;
    }
    if (!options.outputFolder.empty() && !OpenLogFile(options.outputFolder))
        return 1;

    ConsolePrintf("vezud-player starting (%s)\n", options.headless ? "headless" : "windowed");
    if (!InitializeEngineCore())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return 1;
    }
    ConsolePrintf("Class registry ready: %d class IDs\n", GetClassIDCount());
    LogString("Engine core started");

    int result = 0;
    PathNamePersistentManager persistentManager;
    SetPersistentManagerInstance(&persistentManager);
    if (!options.dataFolder.empty())
    {
        std::string mainData = options.dataFolder + "/mainData";
        std::string failure = PreloadGlobalManagers(mainData.c_str());
        if (failure.empty())
            failure = PlayerLoadGlobalManagers(mainData.c_str());
        if (failure.empty())
        {
            int loaded = 0;
            for (int i = 0; i < ManagerContext::kGlobalManagerCount; ++i)
                loaded += ManagerAtIndex(i) != nullptr ? 1 : 0;
            ConsolePrintf("Global managers loaded from %s: %d\n", mainData.c_str(), loaded);
            if (BuildSettings* build = GetBuildSettingsPtr())
                ConsolePrintf("Build: %d level(s), first '%s', data version %s\n", build->GetLevelCount(),
                              build->GetLevelName(0).c_str(), build->GetVersion().c_str());
        }
        else
        {
            ErrorString(failure);
            result = 1;
        }
    }

    CleanupEngine();
    SetPersistentManagerInstance(nullptr);
    ConsolePrintf("vezud-player finished\n");

    SetConsoleHook(nullptr, nullptr);
    if (g_LogFile != nullptr)
        std::fclose(g_LogFile);
    return result;
}
