// Writes seed images for the image fuzzers into the folder given: PNGs of every colour type, depth and
// interlacing, and colour, grey and CMYK JPEGs.
#include <cstdio>
#include <string>
#include <vector>

#include "Testing/ImageFixtures.h"

namespace
{
// Returns false if the file cannot be opened, a write falls short, or closing fails.
bool Write(const std::string& path, const std::vector<UInt8>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    // Anything other than exactly one folder argument prints the usage and exits with 2.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Kind
    {
        int colorType, bitDepth;
    };
    // Pairs of PNG colour type and bit depth. Each pair gives a plain image and an interlaced one
    // with gamma 0.45455, and type 3 also gets transparency in its second image, so 22 files are
    // written, png0 to png21.
    const Kind kinds[] = {{0, 1}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 2}, {3, 8}, {4, 8}, {6, 8}, {6, 16}};
    int count = 0;
    bool ok = true;
    for (const Kind& kind : kinds)
        for (int variant = 0; variant < 2; ++variant)
        {
            PNGFixture fixture;
            fixture.width = 9;
            fixture.height = 7;
            fixture.colorType = kind.colorType;
            fixture.bitDepth = kind.bitDepth;
            fixture.interlaced = variant == 1;
            fixture.transparency = kind.colorType == 3 && variant == 1;
            fixture.gamma = variant == 1 ? 0.45455 : 0.0;
            ok &= Write(folder + "/png" + std::to_string(count++) + ".png", MakePNG(fixture));
        }
    const UInt8 top[4] = {200, 30, 60, 10}, bottom[4] = {20, 90, 240, 200};
    // The JPEGs are 16x16 with 3 channels, 16x8 grey, and 8x8 with 4 channels, all from the same
    // two colour arrays.
    ok &= Write(folder + "/colour.jpg", MakeJPEG(16, 16, 3, top, bottom));
    ok &= Write(folder + "/grey.jpg", MakeJPEG(16, 8, 1, top, bottom));
    ok &= Write(folder + "/cmyk.jpg", MakeJPEG(8, 8, 4, top, bottom));
    // Every file is attempted even after a failure, and main returns 1 if any write failed.
    return ok ? 0 : 1;
}
