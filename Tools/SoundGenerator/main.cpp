// vezud-soundgen RECIPES OUTPUT: writes the sound of every recipe in RECIPES (*.yaml) into OUTPUT.

#include <cstdio>
#include <string>

#include "Tools/SoundGenerator/SoundGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vezud-soundgen RECIPE-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    std::string error;
    if (!GenerateSounds(argv[1], argv[2], error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
