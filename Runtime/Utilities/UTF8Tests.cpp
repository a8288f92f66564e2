/*
 * Table-driven checks of DecodeUTF8Units in strict mode, then of target bounds, the lenient string
 * wrappers and NextPowerOfTwo. Each decode case records the input bytes, the expected result, the
 * units written and how far the source pointer moved.
 */
#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
struct DecodeCase
{
    std::vector<UInt8> bytes;
    UTF8DecodeResult result;
    std::vector<UInt16> units;
    // Bytes the source pointer advanced; an unfinished or rejected sequence is never counted.
    size_t consumed;
};
} // namespace

TEST(UTF8, DecodeUnits)
{
    const DecodeCase cases[] = {
        {{0x41, 0xC3, 0xA9}, kUTF8Converted, {0x41, 0x00E9}, 3},
        {{0xF0, 0x9F, 0x98, 0x80}, kUTF8Converted, {0xD83D, 0xDE00}, 4},
        {{0xE2, 0x82, 0xAC}, kUTF8Converted, {0x20AC}, 3},
        {{0x41, 0xED, 0xA0, 0x80}, kUTF8SourceIllegal, {0x41}, 1},   // an encoded surrogate
        {{0xC0, 0x80}, kUTF8SourceIllegal, {}, 0},                   // overlong zero
        {{0xE0, 0x80, 0x80}, kUTF8SourceIllegal, {}, 0},             // overlong
        {{0xF4, 0x90, 0x80, 0x80}, kUTF8SourceIllegal, {}, 0},       // above U+10FFFF
        {{0x80}, kUTF8SourceIllegal, {}, 0},                         // lone trailing byte
        {{0xC3, 0x41}, kUTF8SourceIllegal, {}, 0},                   // lead without its trailer
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, kUTF8SourceIllegal, {}, 0}, // five bytes
        {{0x41, 0xE2, 0x82}, kUTF8SourceExhausted, {0x41}, 1},       // truncated
        {{0xF0}, kUTF8SourceExhausted, {}, 0},
    };
    for (const DecodeCase& c : cases)
    {
        // One unit per byte is enough, since no case writes more units than it has bytes. The
        // extra last element lies past targetEnd, and its fill value must survive.
        std::vector<UInt16> out(c.bytes.size() + 1, 0xBEEF);
        const UInt8* source = c.bytes.data();
        UInt16* target = out.data();
        UTF8DecodeResult result =
            DecodeUTF8Units(source, c.bytes.data() + c.bytes.size(), target, out.data() + c.bytes.size(), false);
        // The lead byte is streamed so that a failure names its case.
        EXPECT_EQ(result, c.result) << int(c.bytes[0]);
        EXPECT_EQ(size_t(source - c.bytes.data()), c.consumed) << int(c.bytes[0]);
        EXPECT_EQ(std::vector<UInt16>(out.data(), target), c.units) << int(c.bytes[0]);
        EXPECT_EQ(out.back(), 0xBEEF) << "nothing written past the end";
    }
}

TEST(UTF8, TargetBoundsAreKept)
{
    // A pair needs two units: with one left the sequence is not consumed.
    const UInt8 bytes[] = {0x41, 0xF0, 0x9F, 0x98, 0x80};
    UInt16 out[3] = {0, 0, 0xBEEF};
    const UInt8* source = bytes;
    UInt16* target = out;
    // The target holds two units. 'A' takes one, and the pair for F0 9F 98 80 needs two, so
    // decoding stops with source just past 'A'.
    EXPECT_EQ(DecodeUTF8Units(source, bytes + 5, target, out + 2, false), kUTF8TargetExhausted);
    EXPECT_EQ(source, bytes + 1);
    EXPECT_EQ(target, out + 1);
    EXPECT_EQ(out[2], 0xBEEF);

    // Single units are bounded too.
    const UInt8 ascii[] = {'a', 'b', 'c'};
    source = ascii;
    target = out;
    // 'a' and 'b' fill both units, and 'c' is left unread.
    EXPECT_EQ(DecodeUTF8Units(source, ascii + 3, target, out + 2, false), kUTF8TargetExhausted);
    EXPECT_EQ(target, out + 2);
    EXPECT_EQ(out[2], 0xBEEF);
}

TEST(UTF8, StringConversion)
{
    UTF16String units;
    EXPECT_TRUE(UTF8StringToUTF16(std::string(), units));
    EXPECT_TRUE(units.empty());

    // This succeeds because SourceExhausted counts as success in the lenient wrapper.
    EXPECT_TRUE(UTF8StringToUTF16("h\xC3\xA9llo \xE2\x82", units)); // the truncated tail is dropped
    EXPECT_EQ(units, (UTF16String{'h', 0xE9, 'l', 'l', 'o', ' '}));

    // The whole result is discarded on failure, even the "ok" already decoded.
    EXPECT_FALSE(UTF8StringToUTF16("ok\xC0\x80", units));
    EXPECT_TRUE(units.empty());

    UInt16 buffer[4];
    int count = -1;
    // An encoded surrogate fails, and the -1 count is reset to 0.
    EXPECT_FALSE(UTF8BytesToUTF16("\xED\xA0\x80", 3, buffer, &count));
    EXPECT_EQ(count, 0);
}

TEST(BitUtility, NextPowerOfTwo)
{
    // Zero rounds up to 1, and exact powers stay as they are.
    const UInt32 cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {5, 8}, {4096, 4096}, {4097, 8192}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}
