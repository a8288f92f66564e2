// Script logging through VezudEngine.Debug.

#include <gtest/gtest.h>

#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// A null message logs the null text at the script log's fixed location; LogWarning and LogError of null throw
// first. Debug lines draw nothing and log nothing.
TEST(DebugBindings, NullMessagesAndDebugLines)
{
    LogCapture log;
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("DebugProbe", "DebugCalls"), "");
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u) << log.Text();
    EXPECT_EQ(entries[0].type, kLogTypeLog);
    EXPECT_EQ(entries[0].text,
              "Null\n \n(Filename: Runtime/ExportGenerated/dAvodaVovoru-armv6/VezudEngineDebug Line: 43)\n\n");
    EXPECT_EQ(entries[1].text.substr(0, entries[1].text.find('\n')), "with context");
}
} // namespace
