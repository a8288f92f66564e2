/*
 * Tests the sound generator through its public functions. Broken recipes must fail with the right
 * line and reason, and one recipe written in each of the four formats must read back with the
 * expected rate, length and loudness. Recipe files are written into temporary folders.
 */
#include "Tools/SoundGenerator/SoundGenerator.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Testing/TemporaryFolder.h"

namespace
{
// Writes the text as a file in the folder and answers its path; name may include a subfolder,
// which must already exist.
std::string WriteRecipe(const TemporaryFolder& folder, const std::string& name, const std::string& text)
{
    const std::string path = (std::filesystem::path(folder.Path()) / name).string();
    std::ofstream(path) << text;
    return path;
}

TEST(SoundGenerator, BrokenRecipesNameTheirLine)
{
    const TemporaryFolder folder("vezud-soundgen-broken");
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Each case expects a substring of the error. The ":N:" part pins the YAML line that is
    // reported; for example, "level: 3" on the third line gives ":3:".
    const Case cases[] = {
        {"parts: []\n", ":1: a recipe names its 'file'"},
        {"file: a.flac\nparts: [{ kind: tone, seconds: 1 }]\n", ":1: the file is a name ending in"},
        {"file: ../a.wav\nparts: [{ kind: tone, seconds: 1 }]\n", ":1: the file is a name ending in"},
        {"file: a.wav\nparts: []\n", "a recipe has a list of 'parts'"},
        {"file: a.wav\nparts:\n  - { kind: chord, seconds: 1 }\n", ":3: unknown kind 'chord'"},
        {"file: a.wav\nparts:\n  - { kind: tone, seconds: 1, level: 3 }\n", ":3: level is outside"},
        {"file: a.wav\nparts:\n  - { kind: tone, frequency: 30000, seconds: 1 }\n", ":3: frequency is outside"},
        {"file: a.wav\nparts:\n  - { kind: tone }\n", ":3: a part lasts some 'seconds'"},
        {"file: a.wav\nrate: fast\nparts:\n  - { kind: tone, seconds: 1 }\n", ":2: rate is not a number"},
        {"file: a.wav\nparts: [{ kind: tone, seconds: 40 }, { kind: noise, seconds: 30 }]\n", "at most 60 seconds"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        SoundRecipe recipe;
        std::string error;
        // Every case overwrites the same r.yaml.
        EXPECT_FALSE(ParseSoundRecipe(WriteRecipe(folder, "r.yaml", test.text), recipe, error));
        EXPECT_NE(error.find(test.error), std::string::npos) << error;
    }
}

TEST(SoundGenerator, EachFormatHoldsTheRecipesSound)
{
    const TemporaryFolder folder("vezud-soundgen-formats");
    const std::filesystem::path root = folder.Path();
    std::filesystem::create_directories(root / "recipes");
    for (const char* file : {"t.wav", "t.aiff", "t.ogg", "t.mp3"})
        WriteRecipe(folder, std::string("recipes/") + file + ".yaml",
                    std::string("file: ") + file +
                        "\nparts:\n  - { kind: tone, frequency: 440, seconds: 0.5, level: 0.5 }\n"
                        "  - { kind: silence, seconds: 0.25 }\n  - { kind: noise, seconds: 0.25, level: 0.2 }\n");
    std::string error;
    ASSERT_TRUE(GenerateSounds((root / "recipes").string(), (root / "out").string(), error)) << error;
    for (const char* file : {"t.wav", "t.aiff", "t.ogg", "t.mp3"})
    {
        SCOPED_TRACE(file);
        SF_INFO info{};
        SNDFILE* sound = sf_open((root / "out" / file).c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(info.samplerate, 44100);
        // The parts last 0.5 + 0.25 + 0.25 = 1 second, which is 44100 frames; the 2400-frame
        // tolerance allows for formats whose decoded length differs slightly.
        EXPECT_NEAR(double(info.frames), 44100.0, 2400.0);
        std::vector<float> samples(size_t(info.frames));
        sf_readf_float(sound, samples.data(), info.frames);
        sf_close(sound);
        double sum = 0;
        // Frames 2000..20000 lie inside the 0.5-second tone (22050 frames), so their RMS should be
        // that of a sine at level 0.5: 0.5 / sqrt(2) ≈ 0.354.
        for (size_t i = 2000; i < 20000; ++i)
            sum += double(samples[i]) * samples[i];
        EXPECT_NEAR(std::sqrt(sum / 18000.0), 0.5 / std::sqrt(2.0), 0.02);
    }

    SoundRecipe recipe;
    ASSERT_TRUE(ParseSoundRecipe((root / "recipes" / "t.wav.yaml").string(), recipe, error));
    // Two renders must be identical, and one mono second must give 44100 samples.
    EXPECT_EQ(RenderSoundRecipe(recipe), RenderSoundRecipe(recipe));
    EXPECT_EQ(RenderSoundRecipe(recipe).size(), size_t(44100));
}
} // namespace
