/*
 * Tests the command-line parser with two kinds of cases. In the first, two parses set every flag
 * between them and each resulting field is checked, along with the defaults a flag left out keeps.
 * In the second, each malformed argument list must be refused with its exact error message.
 */
#include "Classes/PlayerOptions.h"

#include <gtest/gtest.h>

TEST(PlayerOptions, ParsesEveryOption)
{
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(ParsePlayerOptions({"--data", "build/Data", "--headless", "--frames", "120", "--input", "in.txt",
                                    "--output", "out", "--timestep", "0.02"},
                                   options, error))
        << error;
    EXPECT_EQ(options.dataFolder, "build/Data");
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frameCount, 120);
    EXPECT_EQ(options.inputFile, "in.txt");
    EXPECT_EQ(options.outputFolder, "out");
    EXPECT_DOUBLE_EQ(options.fixedTimeStep, 0.02);

    PlayerOptions more;
    // Here "768x1024" selects device profile 2, and 4294967295 is the largest seed accepted, the
    // top of the unsigned 32-bit range.
    ASSERT_TRUE(ParsePlayerOptions(
        {"--device",     "768x1024", "--orientation", "3",       "--screenshots", "10",    "--data-home", "d",
         "--cache-home", "c",        "--config-home", "p",       "--trace",       "t.txt", "--seed",      "4294967295",
         "--level",      "Sandbox",  "--audio-out",   "out.wav", "--services",    "s.json"},
        more, error))
        << error;
    EXPECT_EQ(more.device, 2);
    EXPECT_EQ(more.orientation, 3);
    EXPECT_EQ(more.screenshotEvery, 10);
    EXPECT_EQ(more.dataHome + more.cacheHome + more.configHome, "dcp");
    EXPECT_EQ(more.traceFile, "t.txt");
    EXPECT_EQ(more.audioOutput, "out.wav");
    EXPECT_TRUE(more.hasSeed);
    EXPECT_EQ(more.seed, 4294967295u);
    // This checks the first parse, which had no "--seed", so hasSeed stays false and level stays
    // empty.
    EXPECT_FALSE(options.hasSeed);
    EXPECT_EQ(more.level, "Sandbox");
    EXPECT_EQ(options.level, "");
    EXPECT_EQ(more.services, "s.json");
}

TEST(PlayerOptions, RefusesMalformedCommandLines)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Each case pairs an argument list with the exact message expected. A flag given last with no
    // value is refused as "missing value", while an empty value for "--level" or "--services" has
    // its own message. Negative numbers are refused for frames, screenshots and the seed, and
    // 4294967296 is one past the seed's range.
    const Case cases[] = {
        {{"--frames"}, "missing value after --frames"},
        {{"--frames", "12x"}, "--frames takes a whole number of frames, not '12x'"},
        {{"--frames", "-5"}, "--frames takes a whole number of frames, not '-5'"},
        {{"--timestep", "nan"}, "--timestep takes seconds from 0 to 10, not 'nan'"},
        {{"--timestep", "-1"}, "--timestep takes seconds from 0 to 10, not '-1'"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--orientation", "5"}, "--orientation takes 1, 2, 3 or 4, not '5'"},
        {{"--device", "iphone"}, "--device takes 320x480, 640x960 or 768x1024, not 'iphone'"},
        {{"--screenshots", "-1"}, "--screenshots takes a whole number of frames, not '-1'"},
        {{"--data-home"}, "missing value after --data-home"},
        {{"--level"}, "missing value after --level"},
        {{"--level", ""}, "--level needs a level name"},
        {{"--services", ""}, "--services needs a file"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not '-1'"},
        {{"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "7x"}, "--seed takes a whole number from 0 to 4294967295, not '7x'"},
    };
    for (const Case& c : cases)
    {
        // Each case starts from default options and an empty error string, so no earlier case's
        // result carries over.
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(ParsePlayerOptions(c.arguments, options, error));
        EXPECT_EQ(error, c.error);
    }
}
