// vezud-databuilder CONTENT OUTPUT: builds the data folder OUTPUT from the descriptions in CONTENT/Data.

#include <cstdio>

#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Tools/DataBuilder/DataBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vezud-databuilder CONTENT-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    if (!InitializeEngineCore())
        return 1;
    bool built = BuildDataFolder(argv[1], argv[2]);
    CleanupEngine();
    return built ? 0 : 1;
}
