/*
 * Checks the Word helpers: ASCII-only case mapping, signed-byte comparison, prefix tests, parsing,
 * bounded formatting and the ordering that VersionStringToNumber's packing gives.
 */
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

TEST(Word, CaseConversionAndComparison)
{
    EXPECT_EQ(ToLower('Q'), 'q');
    EXPECT_EQ(ToUpper('q'), 'Q');
    // Bytes 0x80 and above must map to themselves.
    for (int c = 0x80; c <= 0xFF; ++c)
        EXPECT_EQ(ToLower(static_cast<char>(c)), static_cast<char>(c));
    EXPECT_EQ(StrICmp("Data", "dATa"), 0);
    EXPECT_LT(StrICmp("a", "B"), 0);
    EXPECT_GT(StrICmp("abc", "ab"), 0);
    EXPECT_LT(StrICmp("a\xE9", "a"), 0); // bytes compare as signed values
    EXPECT_TRUE(BeginsWith("library/foo", "library/"));
    EXPECT_FALSE(BeginsWith(std::string("lib"), "library/"));
    EXPECT_TRUE(BeginsWith(std::string("anything"), ""));
    EXPECT_EQ(ConcatStrings("Data/", "mainData"), "Data/mainData");
}

TEST(Word, NumbersAndFormatting)
{
    EXPECT_EQ(StringToInt("-42abc"), -42);
    EXPECT_EQ(IntToString(-7), "-7");
    SInt32 consumed = 0;
    EXPECT_EQ(StringToFloatSimple("-12.25x", &consumed), -12.25F);
    EXPECT_EQ(consumed, 6);
    EXPECT_EQ(StringToFloatSimple("1e5", &consumed), 1.0F);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(StringToFloatSimple("+0.5"), 0.5F);

    std::string longText(20000, 'x');
    // 20,000 characters through the fixed buffer come back cut to 10,239.
    EXPECT_EQ(FormatString("%s", longText.c_str()).size(), 10239u);
    EXPECT_EQ(FormatString("%d-%s", 3, "a"), "3-a");
}

TEST(Word, VersionNumbersOrderReleases)
{
    EXPECT_EQ(VersionStringToNumber("3.5.2f2"), 0x03520000 | (4 << 13) | 2);
    EXPECT_EQ(VersionStringToNumber(""), 0);
    const SInt32 lone = VersionStringToNumber("3");
    const SInt32 beta = VersionStringToNumber("3.5.0b7");
    const SInt32 final = VersionStringToNumber("3.5.2f2");
    const SInt32 alpha = VersionStringToNumber("4.0.0a1");
    // A bare major gets the default final release type, 4.
    EXPECT_EQ(lone, 0x03000000 | (4 << 13));
    EXPECT_EQ(beta, 0x03500000 | (3 << 13) | 7);
    // The minor nibble decides lone against beta, the fix nibble beta against final, and the major
    // nibble final against alpha.
    EXPECT_LT(lone, beta);
    EXPECT_LT(beta, final);
    EXPECT_LT(final, alpha);
    // Two major digits and three build digits each fill their own nibble.
    EXPECT_EQ(VersionStringToNumber("10.2.1d123"), 0x10210000 | (1 << 13) | 0x123);
    EXPECT_EQ(VersionStringToNumber("3.5b"), 0x03500000 | (3 << 13)); // the letter where '.' was expected
}
