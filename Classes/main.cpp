// The player: registers the managed modules, then hands the process to the application shell.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/PlayerOptions.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Console text goes to standard output and, with an output folder, to its "player.log".
FILE* g_LogFile = nullptr;

// Console hook that writes each text to standard output and, once OpenLogFile has succeeded, to
// the log file; both are flushed immediately so the text is written even if the process stops
// early.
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

// Creates the folder, opens "player.log" for writing (truncating an earlier run's log) and
// installs the hook only after the open has succeeded.
bool OpenLogFile(const std::string& folder)
{
    std::error_code error;
    // A failure here is not reported on its own; it shows up when the open below fails.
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

// A display counts only when DISPLAY or WAYLAND_DISPLAY is set and non-empty.
bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}
} // namespace

int main(int argc, char** argv)
{
    // The program name is skipped; the parser sees only the arguments.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(arguments, options, error))
    {
        ErrorString(Format("vezud-player: %s\n%s", error.c_str(), PlayerUsage()));
        // Exit codes: 2 for bad arguments or a bad services file, 1 when the log file cannot be
        // opened, 0 for help.
        return 2;
    }
    if (options.showHelp)
    {
        ConsolePrintf("%s\n", PlayerUsage());
        return 0;
    }
    // The log file is opened before anything else prints, so later console text reaches it too.
    if (!options.outputFolder.empty() && !OpenLogFile(options.outputFolder))
        return 1;

    // Without a seed the scripting random generator keeps its own seeding.
    if (options.hasSeed)
        GetScriptingRandomGenerator().Seed(options.seed);
    SetDeviceProfile(DeviceProfile(options.device));
    if (!options.dataHome.empty())
        SetUserFolderOverride(kUserDataFolder, options.dataHome);
    if (!options.cacheHome.empty())
        SetUserFolderOverride(kUserCacheFolder, options.cacheHome);
    if (!options.configHome.empty())
        SetUserFolderOverride(kUserConfigFolder, options.configHome);

    if (!options.traceFile.empty())
        SetPlayerLoopTraceFile(options.traceFile);
    if (!options.services.empty())
    {
        std::string servicesError;
        if (!LoadDeviceServiceSettingsFile(options.services, servicesError))
        {
            ErrorString(Format("vezud-player: %s", servicesError.c_str()));
            return 2;
        }
    }

    // Registration comes before the shell runs, so the managed code can find the modules.
    RegisterMonoModules();
    ConsolePrintf("-> registered mono modules %p\n", GetRegisteredMonoModulesMarker());

    // The bundle is the folder holding the data folder.
    std::filesystem::path data = std::filesystem::absolute(options.dataFolder.empty() ? "Data" : options.dataFolder);
    // Normalising keeps a trailing separator: "/game/Data/" stays "/game/Data/" with an empty
    // filename, so it is cut to "/game/Data" and the bundle becomes "/game".
    data = data.lexically_normal();
    if (!data.has_filename())
        data = data.parent_path();
    ShellOptions shell;
    shell.dataPath = data.string();
    shell.bundlePath = data.parent_path().string();
    // Headless when asked for or when no display is found; the notice below appears only in the
    // second case.
    shell.headless = options.headless || !HasDisplay();
    if (!options.headless && shell.headless)
        ConsolePrintf("vezud-player: no display, running headless\n");
    shell.frameCount = options.frameCount;
    shell.fixedTimeStep = options.fixedTimeStep;
    shell.outputFolder = options.outputFolder;
    // Frames are written only with an output folder; without one the interval is 0.
    shell.frameOutputEvery = options.outputFolder.empty() ? 0 : options.screenshotEvery;
    shell.inputFile = options.inputFile;
    shell.deviceOrientation = options.orientation;
    shell.startLevel = options.level;

    // Sound: SDL2 with a window; headless, or with a fixed time step, the output follows the game clock, so a
    // run with --timestep writes the same file every time.
    Audio::OutputConfig audio;
    const bool stepped = shell.headless || options.fixedTimeStep > 0;
    // For example an audio file with headless or --timestep gives the non-real-time WAV writer,
    // and no audio file with a window gives auto-detection.
    if (!options.audioOutput.empty())
        audio.output = stepped ? Audio::kOutputWavWriterNRT : Audio::kOutputWavWriter;
    else
        audio.output = shell.headless ? Audio::kOutputNoSoundNRT : Audio::kOutputAutoDetect;
    audio.wavPath = options.audioOutput;
    Audio::SetDefaultOutputConfig(audio);

    int status = 0;
    {
        // The controller lives in its own scope so it is destroyed before the hook is removed and
        // the log file closed.
        AppController controller(shell);
        status = controller.Run();
    }
    ConsolePrintf("vezud-player finished (%d)\n", status);
    // The hook is removed before the file is closed, so no console text goes to a closed file.
    SetConsoleHook(nullptr, nullptr);
    if (g_LogFile != nullptr)
        std::fclose(g_LogFile);
    return status;
}
