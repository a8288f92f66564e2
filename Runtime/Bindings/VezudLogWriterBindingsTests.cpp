// The class library's console output in the engine's log.

#include <gtest/gtest.h>

#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
TEST(VezudLogWriterBindings, ConsoleWritesReachTheLogOnce)
{
    LogCapture log;
    MonoTestHost::CallTestMethod("ConsoleProbe", "ConsoleWrites");
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_GE(entries.size(), 2u);
    // One write, one text; a character is a one-character text.
    EXPECT_EQ(entries[0].text, "one console write");
    EXPECT_EQ(entries[1].text, "x");
    EXPECT_EQ(log.Text(), "one console writexa console line\n");
    // A console line is one write with its end.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].text, "a console line\n");
}

TEST(VezudLogWriterBindings, ConsoleLinesAreOneWriteEach)
{
    LogCapture log;
    MonoTestHost::CallTestMethod("ConsoleProbe", "ConsoleLineEnds");
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "\n");
    EXPECT_EQ(entries[1].text, "\n");
    EXPECT_EQ(entries[2].text, "formatted line\n");
}
} // namespace
