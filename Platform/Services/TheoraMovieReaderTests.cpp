/*
 * Round-trips small movies through TheoraMovieWriter and TheoraMovieReader. Frame draws a fixed
 * ramp for each frame index and Movie encodes several of them. One test compares each decoded
 * frame with the one drawn; the other checks the refusal message for each kind of bad input.
 */
#include "Platform/Services/TheoraMovieReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Services/TheoraMovieWriter.h"

namespace
{
// Smooth colour ramps that move with the frame (block codecs keep them close).
std::vector<uint8_t> Frame(int width, int height, int frame)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Red runs from 40 across the row (for 37 wide the last is 40 + 36 x 150 / 37 = 185).
            // Green scrolls 4 rows per frame and blue drops by 10 per frame, so neighbouring
            // frames differ.
            p[0] = uint8_t(40 + x * 150 / width);
            p[1] = uint8_t(60 + (y + frame * 4) % height * 120 / height);
            p[2] = uint8_t(200 - frame * 10);
            p[3] = 255;
        }
    return rgba;
}

std::vector<uint8_t> Movie(int width, int height, int frames, int fps = 12)
{
    TheoraMovieWriter writer(width, height, fps);
    std::string error;
    for (int frame = 0; frame < frames; ++frame)
        EXPECT_TRUE(writer.AddFrame(Frame(width, height, frame), error)) << error;
    std::vector<uint8_t> file;
    EXPECT_TRUE(writer.Finish(file, error)) << error;
    return file;
}

// Average absolute byte difference, alpha included. Both vectors must have the same size.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}
} // namespace

// An odd picture size inside its padded frame: every frame comes back close to what was encoded, then the end.
TEST(TheoraMovieReader, FramesComeBackCloseToTheEncodedOnes)
{
    // The writer pads 37 x 21 to a 48 x 32 frame, so the reader has to crop the picture region
    // back out.
    const std::vector<uint8_t> file = Movie(37, 21, 5);
    TheoraMovieReader reader;
    std::string error;
    ASSERT_TRUE(reader.OpenMemory(file.data(), file.size(), error)) << error;
    EXPECT_EQ(reader.GetWidth(), 37);
    EXPECT_EQ(reader.GetHeight(), 21);
    EXPECT_DOUBLE_EQ(reader.GetFrameRate(), 12.0);
    std::vector<uint8_t> rgba;
    for (int frame = 0; frame < 5; ++frame)
    {
        ASSERT_TRUE(reader.ReadFrame(rgba)) << frame;
        ASSERT_EQ(rgba.size(), 37u * 21u * 4u);
        // Lossy coding is allowed an average error below 6 per byte.
        EXPECT_LT(MeanDifference(rgba, Frame(37, 21, frame)), 6.0) << frame;
    }
    // The end is reported after the fifth frame, and again on a second call.
    EXPECT_FALSE(reader.ReadFrame(rgba));
    EXPECT_FALSE(reader.ReadFrame(rgba));
}

TEST(TheoraMovieReader, WhatIsNotAnOggTheoraMovieIsRefusedWithItsReason)
{
    const std::vector<uint8_t> movie = Movie(16, 16, 2);
    const std::string text = "not a movie at all, just some text that goes on for a while";
    // An Ogg page whose stream is not Theora: the first page of the movie with its codec signature spoiled.
    std::vector<uint8_t> otherCodec = movie;
    // Changing the first letter of the codec word makes the first page's packet fail as a Theora
    // header.
    for (size_t i = 0; i + 7 <= otherCodec.size(); ++i)
        if (std::equal(otherCodec.begin() + long(i), otherCodec.begin() + long(i) + 6, "theora"))
        {
            otherCodec[i] = 'v';
            break;
        }
    // Empty input, plain text and a foreign first stream all end as Not an Ogg Theora movie. The
    // first 100 bytes hold the Theora opening page but not the later headers, so a stream is found
    // and the headers are reported incomplete.
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {{}, "Not an Ogg Theora movie"},
        {std::vector<uint8_t>(text.begin(), text.end()), "Not an Ogg Theora movie"},
        {otherCodec, "Not an Ogg Theora movie"},
        {std::vector<uint8_t>(movie.begin(), movie.begin() + 100), "The movie's Theora headers are incomplete"},
    };
    for (const auto& test : cases)
    {
        TheoraMovieReader reader;
        std::string error;
        EXPECT_FALSE(reader.OpenMemory(test.bytes.data(), test.bytes.size(), error));
        EXPECT_EQ(error, test.error);
        std::vector<uint8_t> rgba;
        // A failed open leaves no decoder, so ReadFrame returns false.
        EXPECT_FALSE(reader.ReadFrame(rgba));
    }
    TheoraMovieReader reader;
    std::string error;
    EXPECT_FALSE(reader.OpenFile("/nonexistent/movie.ogv", error));
    EXPECT_EQ(error, "Could not open '/nonexistent/movie.ogv'");
}
