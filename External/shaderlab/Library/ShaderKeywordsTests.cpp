/*
 * Checks the keyword table and the enabled-keyword mask through their public calls; each test
 * calls Cleanup first and last, so it begins with a table that holds only the built-in names.
 */
#include "External/shaderlab/Library/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShaderKeywords, BuiltinNamesThenNewOnesUpToSixtyFour)
{
    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetIndex("SHADOWS_SCREEN"), 7);
    EXPECT_EQ(ShaderKeywords::GetIndex("HDR_LIGHT_PREPASS_ON"), 18);
    EXPECT_EQ(ShaderKeywords::GetIndex("MY_FIRST"), 19);
    EXPECT_EQ(ShaderKeywords::GetIndex("MY_FIRST"), 19);
    // Indices 20 to 63 fill the table to 64 names, so the next new name gets no bit and keeps
    // getting none.
    for (int i = 20; i < 64; ++i)
        EXPECT_EQ(ShaderKeywords::GetIndex("K" + std::to_string(i)), i);
    EXPECT_EQ(ShaderKeywords::GetIndex("THE_65TH"), ShaderKeywords::kMaxKeywords); // no bit for it
    EXPECT_EQ(ShaderKeywords::GetIndex("THE_65TH"), ShaderKeywords::kMaxKeywords);

    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetIndex("MY_FIRST"), 19); // a fresh table after shutdown
    ShaderKeywords::Cleanup();
}

TEST(ShaderKeywords, EnabledSetHasABitPerIndexAndNoneForTheLast)
{
    ShaderKeywords::Cleanup();
    ShaderKeywords::Enable(0);
    ShaderKeywords::Enable(63);
    // Neither kMaxKeywords nor -1 sets a bit, so only bits 0 and 63 show, giving
    // 0x8000000000000001.
    ShaderKeywords::Enable(ShaderKeywords::kMaxKeywords);
    ShaderKeywords::Enable(-1);
    EXPECT_EQ(ShaderKeywords::GetEnabledMask(), 0x8000000000000001ull);
    EXPECT_TRUE(ShaderKeywords::IsEnabled(63));
    EXPECT_FALSE(ShaderKeywords::IsEnabled(ShaderKeywords::kMaxKeywords));
    ShaderKeywords::Disable(0);
    ShaderKeywords::Disable(ShaderKeywords::kMaxKeywords);
    EXPECT_EQ(ShaderKeywords::GetEnabledMask(), 0x8000000000000000ull);
    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetEnabledMask(), 0u);
}
