// Writes small Ogg Theora movies into the folder given: a few sizes and frame counts.

#include <fstream>
#include <string>
#include <vector>

#include "Platform/Services/TheoraMovieWriter.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Each row gives width, height and frame count. The 33x17 row gives sides that are not powers
    // of two.
    const int sizes[][3] = {{16, 16, 2}, {33, 17, 3}, {64, 48, 5}};
    for (int seed = 0; seed < 3; ++seed)
    {
        const int width = sizes[seed][0], height = sizes[seed][1], frames = sizes[seed][2];
        TheoraMovieWriter writer(width, height, 10, 20);
        std::string error;
        for (int frame = 0; frame < frames; ++frame)
        {
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            // The bytes wrap modulo 256 and shift by 40 per frame, so frames differ; for example,
            // byte 1 of frame 2 is 7 + 80 = 87.
            for (size_t i = 0; i < rgba.size(); ++i)
                rgba[i] = uint8_t(i * 7 + size_t(frame) * 40);
            // Any writer failure exits with 1, and seeds already written stay in the folder.
            if (!writer.AddFrame(rgba, error))
                return 1;
        }
        std::vector<uint8_t> file;
        if (!writer.Finish(file, error))
            return 1;
        // Files are named seed0 to seed2, after the row index.
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(seed), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    return 0;
}
