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
    for (int i = 20; i < 64; ++i)
        EXPECT_EQ(ShaderKeywords::GetIndex("K" + std::to_string(i)), i);
    EXPECT_EQ(ShaderKeywords::GetIndex("THE_65TH"), ShaderKeywords::kMaxKeywords); // no bit for it
    EXPECT_EQ(ShaderKeywords::GetIndex("THE_65TH"), ShaderKeywords::kMaxKeywords);

    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetIndex("MY_FIRST"), 19); // a fresh table after shutdown
    ShaderKeywords::Cleanup();
}
