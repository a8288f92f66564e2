/*
 * Tests UserDefaults against a real SQLite file in a per-test temporary folder. One test checks
 * that each kind of value, including edge values, comes back with its kind after closing and
 * reopening. The other checks that a closed store, an unopenable path and a file that is not a
 * database all report failure.
 */
#include "Platform/Services/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Testing/TemporaryFolder.h"

namespace
{
class UserDefaultsTest : public ::testing::Test
{
protected:
    // Declared first: m_Folder and m_File are initialised from it, and members are initialised in
    // declaration order.
    TemporaryFolder m_Temporary{"vezud-defaults"};
    std::string m_Folder = m_Temporary.Path();
    std::string m_File = m_Temporary.File("store.sqlite");
};
} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirKindAcrossReopening)
{
    {
        UserDefaults store;
        ASSERT_TRUE(store.Open(m_File)) << store.LastError();
        // This value is below the 32-bit range, so it must survive as a 64-bit integer.
        EXPECT_TRUE(store.SetInteger("i", -5000000000LL));
        EXPECT_TRUE(store.SetFloat("f", 0.25));
        EXPECT_TRUE(store.SetFloat("nan", std::nan("")));
        // Three bytes with a NUL in the middle; the reopened value must keep all three.
        EXPECT_TRUE(store.SetString("s", std::string("a\0b", 3)));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.SetInteger("gone", 1));
        EXPECT_TRUE(store.Remove("gone"));
        EXPECT_TRUE(store.Synchronize());
        // Written after the last Synchronize. The store is destroyed at the end of this scope, and
        // the reopened store is expected to hold the key.
        EXPECT_TRUE(store.SetInteger("unsynchronised but closed", 7)); // Close commits
    }
    UserDefaults store;
    ASSERT_TRUE(store.Open(m_File)) << store.LastError();
    UserDefaults::Value value;
    EXPECT_EQ(store.Get("i", value), UserDefaults::kInteger);
    EXPECT_EQ(value.integer, -5000000000LL);
    EXPECT_EQ(store.Get("f", value), UserDefaults::kFloat);
    // Exact comparison holds because 0.25 is exactly representable as a double.
    EXPECT_EQ(value.real, 0.25);
    EXPECT_EQ(store.Get("nan", value), UserDefaults::kFloat);
    // NaN never compares equal, so only its kind and isnan are checked.
    EXPECT_TRUE(std::isnan(value.real));
    EXPECT_EQ(store.Get("s", value), UserDefaults::kString);
    EXPECT_EQ(value.text, std::string("a\0b", 3));
    EXPECT_EQ(store.Get("empty", value), UserDefaults::kString);
    EXPECT_EQ(value.text, "");
    EXPECT_EQ(store.Get("gone", value), UserDefaults::kMissing);
    EXPECT_TRUE(store.Has("unsynchronised but closed"));
    // Replacing a value replaces its kind.
    EXPECT_TRUE(store.SetString("i", "text"));
    EXPECT_EQ(store.Get("i", value), UserDefaults::kString);
}

TEST_F(UserDefaultsTest, FailuresAreReported)
{
    UserDefaults closed;
    EXPECT_FALSE(closed.SetInteger("k", 1));
    EXPECT_FALSE(closed.Synchronize());
    EXPECT_FALSE(closed.LastError().empty());
    UserDefaults::Value value;
    EXPECT_EQ(closed.Get("k", value), UserDefaults::kMissing);

    UserDefaults store;
    // The parent folder does not exist, so opening fails and the message must mention opening.
    EXPECT_FALSE(store.Open(m_Folder + "/missing/store.sqlite"));
    EXPECT_NE(store.LastError().find("open"), std::string::npos);
    EXPECT_FALSE(store.IsOpen());

    // Not a database.
    FILE* junk = std::fopen(m_File.c_str(), "wb");
    std::fputs("this is not a database file, only some text that is long enough to matter", junk);
    std::fclose(junk);
    EXPECT_FALSE(store.Open(m_File));
    EXPECT_FALSE(store.IsOpen());
}
