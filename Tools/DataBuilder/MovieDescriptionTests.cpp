/*
 * Two checks on the movie builder. The first decodes the clip built into the game's data and
 * compares each frame with GenerateMovieClipFrame. The second builds broken descriptions in a
 * temporary folder and checks the exact error text and that no .ogv is written.
 */
#include "Tools/DataBuilder/MovieDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/Services/TheoraMovieReader.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// Mean absolute difference per byte. An empty a gives 255, so a decode that yields nothing fails
// the comparison. b must be at least as long as a.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return a.empty() ? 255 : sum / double(a.size());
}
} // namespace

// The game's clip in the built data: every frame decodes close to the generated one (bars moved on, counter up).
TEST(MovieDescription, TheBuiltClipShowsTheGeneratedFrames)
{
    TheoraMovieReader reader;
    std::string error;
    ASSERT_TRUE(reader.OpenFile(std::string(VEZUD_BUILD_DATA) + "/Raw/Clip.ogv", error)) << error;
    EXPECT_DOUBLE_EQ(reader.GetFrameRate(), 10.0);
    std::vector<uint8_t> decoded, generated, first;
    int frames = 0;
    while (reader.ReadFrame(decoded))
    {
        GenerateMovieClipFrame(frames, reader.GetWidth(), reader.GetHeight(), generated);
        // Theora is lossy, so frames are only expected to be close: under 8 levels on average.
        EXPECT_LT(MeanDifference(decoded, generated), 8.0) << "frame " << frames;
        if (frames == 0)
            first = generated;
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    // Compares frame 0 with the last frame (19): the bars have moved 76 pixels and the counter
    // shows 19.
    EXPECT_GT(MeanDifference(first, generated), 20.0); // the frames differ
}

TEST(MovieDescription, BrokenDescriptionsNameFileLineAndWriteNothing)
{
    const struct
    {
        const char* text;
        const char* error; // after "Bad.yaml:"
    } cases[] = {
        {"width: 160\nheight: 112\nframes per second: 10\n", "1: frames: a whole number from 1 to 600"},
        {"width: 8\nheight: 112\nframes per second: 10\nframes: 2\n", "1: width: 8 is outside 16 to 1280"},
        {"width: 160\nheight: 112\nframes per second: ten\nframes: 2\n",
         "3: frames per second: a whole number from 1 to 60"},
        {"- a list\n", "1: a movie description is a map"},
    };
    for (const auto& test : cases)
    {
        TemporaryFolder folder("vezud-movies");
        std::filesystem::create_directories(folder.File("Content/Movies"));
        std::ofstream(folder.File("Content/Movies/Bad.yaml")) << test.text;
        std::string error;
        EXPECT_FALSE(BuildMovies(folder.File("Content"), folder.File("Out"), error));
        EXPECT_EQ(error, folder.File("Content/Movies/Bad.yaml") + ":" + test.error);
        EXPECT_FALSE(std::filesystem::exists(folder.File("Out/Raw/Bad.ogv")));
    }
}
