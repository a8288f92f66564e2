/*
 * Checks OpenURL end to end with a shell-script launcher written into a temporary folder, which
 * the device-service settings point at. Each call records one line in a file. Because the
 * launcher's line arrives some time after OpenURL returns, the fixture polls the record file for
 * the expected number of lines.
 */
#include "PlatformDependent/dAvodaVovoru/OpenURL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// A launcher that appends its argument count and arguments to a record file, one call per line.
class RecordingLauncher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream file(m_Script);
        file << "#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '"
             << m_Record << "'\n";
        file.close();
        chmod(m_Script.c_str(), 0755);
        ResetDeviceServiceSettings();
        GetDeviceServiceSettings().urlOpening.launcher = m_Script;
    }
    void TearDown() override { ResetDeviceServiceSettings(); }

    // The record once it has lines lines (waits up to 5 s).
    std::string Record(size_t lines)
    {
        std::string text;
        // 500 polls 10 ms apart, about 5 s; on timeout the last read is returned, so the
        // comparison fails showing what was there.
        for (int i = 0; i < 500; ++i)
        {
            std::ifstream file(m_Record);
            std::ostringstream read;
            read << file.rdbuf();
            text = read.str();
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    TemporaryFolder m_Folder{"vezud-openurl"};
    std::string m_Script = m_Folder.File("launcher.sh");
    std::string m_Record = m_Folder.File("record");
};
} // namespace

TEST_F(RecordingLauncher, OpensHttpAndHttpsOnlyAndLogsTheRest)
{
    LogCapture log;
    OpenURL("http://example.com/a b");
    EXPECT_EQ(Record(1), "1 [http://example.com/a b]\n");
    OpenURL("https://example.com/?q=1&r='x'");
    EXPECT_EQ(Record(2), "1 [http://example.com/a b]\n1 [https://example.com/?q=1&r='x']\n");
    EXPECT_TRUE(log.Contains("OpenURL: opening \"https://example.com/?q=1&r='x'\" with " + m_Script));

    // Other schemes, a leading dash, a control character and an empty string: none of these may
    // reach the launcher.
    const char* const refused[] = {"file:///bin/sh", "javascript:alert(1)", "-x", "http://host/\nrm", ""};
    for (const char* url : refused)
        OpenURL(url);
    EXPECT_TRUE(log.Contains("OpenURL: \"file:///bin/sh\" is not opened: only http and https addresses are opened"));
    EXPECT_TRUE(log.Contains("OpenURL: \"http://host/\\x0Arm\" is not opened: the address holds a control character"));
    EXPECT_TRUE(log.Contains("OpenURL: \"-x\" is not opened"));

    GetDeviceServiceSettings().urlOpening.headless = true;
    OpenURL("http://example.com/headless");
    EXPECT_TRUE(log.Contains("OpenURL: \"http://example.com/headless\" is not opened: no desktop (headless)"));
    // Nothing but the two opened addresses reached the launcher.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The 200 ms wait gives any launcher started by the refused or headless calls time to append;
    // Record(2) then returns at once, so a third line would show here.
    EXPECT_EQ(Record(2), "1 [http://example.com/a b]\n1 [https://example.com/?q=1&r='x']\n");

    GetDeviceServiceSettings().urlOpening.headless = false;
    // A launcher path with no file behind it makes the spawn fail, which is logged as an error
    // with the "cannot start" reason.
    GetDeviceServiceSettings().urlOpening.launcher = m_Folder.File("missing");
    OpenURL("http://example.com/");
    EXPECT_TRUE(log.Contains("OpenURL: \"http://example.com/\" is not opened: cannot start"));
}
