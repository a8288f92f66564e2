/*
 * Checks how property names map to integer IDs and back. Ordinary names get consecutive IDs from
 * 0, in the order they are first asked for. Built-in names and their aliases get fixed tagged IDs
 * that never advance that counter. An ID maps back to its primary name, or to "<noninit>" when
 * nothing holds it.
 */
#include "External/shaderlab/Library/PropertyNames.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

using namespace ShaderLab;

TEST(PropertyNames, OrdinaryNamesNumberInOrderAndBuiltinsUseNoCounter)
{
    // Each test is a process of its own: no ordinary name has been asked for yet.
    EXPECT_EQ(PropertyNameToID("vezud_FogColor"), 0x4000003C);
    // The built-in looked up first did not use up 0, so _MainTex is the first ordinary name.
    EXPECT_EQ(PropertyNameToID("_MainTex"), 0);
    EXPECT_EQ(PropertyNameToID("bump"), static_cast<int>(0xC0000007u));
    EXPECT_EQ(PropertyNameToID("_Color"), 1);
    EXPECT_EQ(PropertyNameToID("_MainTex"), 0);
    // Lookup is case-sensitive, so "_maintex" is a new name and takes the next number, 2.
    EXPECT_EQ(PropertyNameToID("_maintex"), 2);
    EXPECT_EQ(PropertyIDToName(1), std::string("_Color"));
    EXPECT_EQ(PropertyIDToName(2), std::string("_maintex"));
}

TEST(PropertyNames, BuiltinTagsAndAliases)
{
    const struct
    {
        const char* name;
        unsigned id;
    } cases[] = {
        {"vezud_LightColor0", 0x40000000u},
        {"glstate_light2_diffuse", 0x40000002u},
        {"glstate_light3_position", 0x40000007u},
        {"glstate_light0_attenuation", 0x4000000Cu},
        {"vezud_NPOTScale", 0x4000003Eu},
        {"vezud_RandomRotation16_TexelSize", 0x4000004Eu},
        {"_WorldToCamera", 0x80000000u},
        {"vezud_World2Shadow0", 0x80000002u},
        {"vezud_World2Shadow3", 0x80000005u},
        {"_LightMatrix0", 0x8000000Bu},
        {"white", 0xC0000000u},
        {"vezud_RandomRotation16", 0xC000000Du},
    };
    // The cases put built-in vectors at 0x40000000 plus an index, matrices at 0x80000000 plus one
    // and textures at 0xC0000000 plus one. Aliases such as glstate_light2_diffuse share the ID of
    // another name.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<unsigned>(PropertyNameToID(c.name)), c.id) << c.name;
    EXPECT_TRUE(IsBuiltinVectorID(PropertyNameToID("_Time")));
    EXPECT_TRUE(IsBuiltinMatrixID(PropertyNameToID("_Projector")));
    EXPECT_TRUE(IsBuiltinTextureID(PropertyNameToID("grey")));
    EXPECT_FALSE(IsBuiltinVectorID(-1));
    EXPECT_EQ(PropertyNameToID("_Time"), 0x40000030);
    EXPECT_EQ(PropertyNameToID("_NotBuiltin"), 0);
}

TEST(PropertyNames, IDsBackToPrimaryNames)
{
    PropertyNameToID("_MainTex");
    // vezud_World2Shadow0 maps to this ID, but the name given back is the primary one.
    EXPECT_EQ(PropertyIDToName(static_cast<int>(0x80000002u)), std::string("_World2Shadow"));
    EXPECT_EQ(PropertyIDToName(0x40000002), std::string("vezud_LightColor2"));
    EXPECT_EQ(PropertyIDToName(static_cast<int>(0xC0000007u)), std::string("bump"));
    EXPECT_EQ(PropertyIDToName(0), std::string("_MainTex"));
    EXPECT_EQ(PropertyIDToName(-1), std::string("<noninit>"));
    // Only 0 has been handed out, so 57 has no name, and neither does an ID past the last built-in
    // of its tag.
    EXPECT_EQ(PropertyIDToName(57), std::string("<noninit>"));
    EXPECT_EQ(PropertyIDToName(0x40000000 + 79), std::string("<noninit>"));
    EXPECT_EQ(PropertyIDToName(static_cast<int>(0xC0000000u + 14)), std::string("<noninit>"));
}

TEST(PropertyNames, CleanupKeepsTheCounterRunning)
{
    EXPECT_EQ(PropertyNameToID("_A"), 0);
    // Cleanup forgets the names but not the counter, so _A comes back as 1.
    CleanupPropertyNames();
    EXPECT_EQ(PropertyIDToName(0), std::string("<noninit>"));
    EXPECT_EQ(PropertyNameToID("_A"), 1);
    EXPECT_EQ(PropertyNameToID("white"), static_cast<int>(0xC0000000u));
    CleanupPropertyNames();
}
