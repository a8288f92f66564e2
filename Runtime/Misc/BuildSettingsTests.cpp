/*
 * Google Test cases for BuildSettings. After OnAfterLoad, data file names and level names follow
 * the level list. An empty list still gets the main data entry. Fields survive a write and read
 * through a buffer, and class-hash lookups find present IDs but return 0 for missing ones.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct BuildSettingsFixture : ::testing::Test
{
    BuildSettings settings{kMemBaseObject, kCreateObjectDefault};
};

TEST_F(BuildSettingsFixture, DataFilesFollowTheLevelList)
{
    // The second path has a dot in a folder and no extension; the first and last end in an
    // extension.
    settings.levels = {"Assets/Scenes/Menu.vezud", "Assets/v1.2/Intro", "Assets/Game.vezud"};
    settings.OnAfterLoad(0);
    EXPECT_EQ(settings.GetLevelDataFile(0), "mainData");
    EXPECT_EQ(settings.GetLevelDataFile(1), "level0");
    EXPECT_EQ(settings.GetLevelDataFile(2), "level1");
    // Past the end or below zero gives an empty name.
    EXPECT_EQ(settings.GetLevelDataFile(3), "");
    EXPECT_EQ(settings.GetLevelDataFile(-1), "");
    EXPECT_EQ(settings.GetLevelName(0), "Menu");
    EXPECT_EQ(settings.GetLevelName(1), "Intro");
    EXPECT_EQ(settings.GetLevelName(3), "");
    // Matching ignores case.
    EXPECT_EQ(settings.GetLevelIndexByName("MENU"), 0);
    EXPECT_EQ(settings.GetLevelIndexByName("menu"), 0);
    EXPECT_EQ(settings.GetLevelIndexByName("Outro"), -1);
}

TEST_F(BuildSettingsFixture, EmptyLevelListStillHasTheMainData)
{
    // OnAfterLoad on an empty list adds the single main-data level.
    settings.OnAfterLoad(0);
    EXPECT_EQ(settings.GetLevelCount(), 1);
    EXPECT_EQ(settings.GetLevelName(0), "");
    EXPECT_EQ(settings.GetLevelDataFile(0), "mainData");
    // No version was read, so the constructor's default stands.
    EXPECT_EQ(settings.GetNumericVersion(), VersionStringToNumber("1.6.0"));
}

TEST_F(BuildSettingsFixture, FieldsRoundTripAndHashesAreLookedUp)
{
    settings.levels = {"A"};
    // Given already sorted; reading sorts the list again.
    settings.runtimeClassHashes = {{1, 11u}, {4, 44u}};
    settings.isDebugBuild = false;
    SerializeBuffer buffer;
    WriteObjectToBuffer(settings, buffer);
    BuildSettings read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    read.OnAfterLoad(0);
    EXPECT_FALSE(read.isDebugBuild);
    EXPECT_EQ(read.GetRuntimeClassHash(4), 44u);
    // 2 falls between stored IDs and 5 lies past the last, so both give 0.
    EXPECT_EQ(read.GetRuntimeClassHash(2), 0u);
    EXPECT_EQ(read.GetRuntimeClassHash(5), 0u);
}
} // namespace
