#include "Tools/DataBuilder/MovieDescription.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Platform/Services/TheoraMovieWriter.h"
#include "Runtime/Utilities/Word.h"

namespace
{
namespace fs = std::filesystem;

struct Clip
{
    std::string name;
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    int frames = 0;
};

// A missing key is thrown like a conversion error, so missing and non-numeric values share one
// message. Its line is the root's line when the key is absent. Example: "frames per second: ten"
// on the third line gives "3: frames per second: a whole number from 1 to 60".
bool ReadNumber(const std::string& file, const YAML::Node& root, const char* key, int low, int high, int& value,
                std::string& error)
{
    const YAML::Node node = root[key];
    const int line = (node ? node.Mark().line : root.Mark().line) + 1;
    try
    {
        if (!node)
            throw YAML::Exception(YAML::Mark::null_mark(), "missing");
        value = node.as<int>();
    }
    catch (const YAML::Exception&)
    {
        error = Format("%s:%d: %s: a whole number from %d to %d", file.c_str(), line, key, low, high);
        return false;
    }
    if (value < low || value > high)
    {
        error = Format("%s:%d: %s: %d is outside %d to %d", file.c_str(), line, key, value, low, high);
        return false;
    }
    return true;
}

bool ReadClip(const fs::path& path, Clip& clip, std::string& error)
{
    const std::string file = path.string();
    YAML::Node root;
    try
    {
        root = YAML::LoadFile(file);
    }
    catch (const YAML::Exception& exception)
    {
        // Parse errors use yaml-cpp's zero-based mark, hence the +1.
        error = Format("%s:%d: %s", file.c_str(), exception.mark.line + 1, exception.msg.c_str());
        return false;
    }
    if (!root.IsMap())
    {
        error = Format("%s:1: a movie description is a map", file.c_str());
        return false;
    }
    // The output is named after the file stem, so Clip.yaml becomes Clip.ogv.
    clip.name = path.stem().string();
    return ReadNumber(file, root, "width", 16, 1280, clip.width, error) &&
           ReadNumber(file, root, "height", 16, 720, clip.height, error) &&
           ReadNumber(file, root, "frames per second", 1, 60, clip.framesPerSecond, error) &&
           ReadNumber(file, root, "frames", 1, 600, clip.frames, error);
}

bool Encode(const Clip& clip, std::vector<uint8_t>& bytes, std::string& error)
{
    TheoraMovieWriter writer(clip.width, clip.height, clip.framesPerSecond);
    std::vector<uint8_t> rgba;
    for (int frame = 0; frame < clip.frames; ++frame)
    {
        GenerateMovieClipFrame(frame, clip.width, clip.height, rgba);
        if (!writer.AddFrame(rgba, error))
            return false;
    }
    return writer.Finish(bytes, error);
}
} // namespace

void GenerateMovieClipFrame(int frame, int width, int height, std::vector<uint8_t>& rgba)
{
    static const uint8_t kBars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                        {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
    // Alpha is 255 everywhere; the loop only sets red, green and blue.
    rgba.assign(size_t(width) * size_t(height) * 4, 255);
    // The bars fill the top three quarters and the counter the bottom quarter. Example: height 120
    // gives counterTop 90.
    const int counterTop = height - height / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const uint8_t* color;
            static const uint8_t kOn[3] = {235, 235, 235}, kOff[3] = {16, 16, 16};
            if (y < counterTop)
            {
                // The double modulo keeps negative values in [0, width). Example: width 160, frame
                // 1, x = 0 gives 156, which is bar 7, so the bars move right by 4 pixels a frame.
                const int shifted = ((x - frame * 4) % width + width) % width;
                color = kBars[shifted * 8 / width];
            }
            else
            {
                // Eight equal columns, the leftmost showing bit 7. With width 160, x = 0 to 19
                // shows bit 7 and x = 140 to 159 shows bit 0. Only the low 8 bits of frame are
                // shown.
                const int bit = 7 - x * 8 / width;
                color = ((frame >> bit) & 1) ? kOn : kOff;
            }
            pixel[0] = color[0];
            pixel[1] = color[1];
            pixel[2] = color[2];
        }
}

bool BuildMovies(const std::string& contentFolder, const std::string& outputFolder, std::string& error)
{
    std::error_code code;
    const fs::path folder = fs::path(contentFolder) / "Movies";
    // A content folder without Movies builds nothing and succeeds.
    if (!fs::is_directory(folder, code))
        return true;
    std::vector<fs::path> descriptions;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code))
        if (entry.is_regular_file() && entry.path().extension() == ".yaml")
            descriptions.push_back(entry.path());
    // Sorted so descriptions are handled, and the first error reported, in a fixed order.
    std::sort(descriptions.begin(), descriptions.end());
    std::vector<Clip> clips(descriptions.size());
    std::vector<std::vector<uint8_t>> movies(descriptions.size());
    for (size_t i = 0; i < descriptions.size(); ++i)
        if (!ReadClip(descriptions[i], clips[i], error))
            return false;
    for (size_t i = 0; i < clips.size(); ++i)
        if (!Encode(clips[i], movies[i], error))
        {
            error = Format("%s:1: %s", descriptions[i].string().c_str(), error.c_str());
            return false;
        }
    const fs::path raw = fs::path(outputFolder) / "Raw";
    fs::create_directories(raw, code);
    for (size_t i = 0; i < clips.size(); ++i)
    {
        const fs::path output = raw / (clips[i].name + ".ogv");
        std::ofstream stream(output, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(movies[i].data()), std::streamsize(movies[i].size()));
        // Catches both a file that could not be opened and a write that failed.
        if (!stream)
        {
            error = Format("Could not write '%s'", output.string().c_str());
            return false;
        }
    }
    return true;
}
