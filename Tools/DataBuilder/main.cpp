// vezud-databuilder CONTENT OUTPUT [GENERATED]: builds the data folder OUTPUT from the descriptions in
// CONTENT/Data; files they name that CONTENT lacks are looked up in GENERATED (the build's generated content).
// Scripts are built against the assemblies already in OUTPUT/Managed.

#include <cstdio>

#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderMono.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: vezud-databuilder CONTENT-FOLDER OUTPUT-FOLDER [GENERATED-FOLDER]\n");
        return 2;
    }
    if (argc == 4)
        SetGeneratedContentFolder(argv[3]);
    RegisterDataBuilderScriptClasses();
    if (!InitializeEngineCore())
        return 1;
    InstallDataBuilderMono();
    bool built = BuildDataFolder(argv[1], argv[2]);
    ShutdownDataBuilderMono();
    CleanupEngine();
    return built ? 0 : 1;
}
