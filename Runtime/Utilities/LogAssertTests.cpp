/*
 * Checks how mode bits map to log types, the exact console text of reports, when the script
 * callback runs (nested reports, other threads), that concurrent reports are captured whole, and
 * the text form and uniqueness of GUIDs.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Utilities/GUID.h"
#include "Testing/LogCapture.h"

TEST(LogAssert, ModesClassifyInOrder)
{
    // The LogMode composites plus single bits; 0x3 and 0x20104 carry several bits and show that
    // the earlier check in LogTypeFromMode wins.
    const struct
    {
        UInt32 mode;
        LogType type;
    } cases[] = {
        {0x1, kLogTypeError},      {0x2, kLogTypeAssert},   {0x4, kLogTypeLog},           {0x44, kLogTypeError},
        {0x200, kLogTypeWarning},  {0x804, kLogTypeError},  {0x8011, kLogTypeError},      {0x4400, kLogTypeLog},
        {0x4200, kLogTypeWarning}, {0x4100, kLogTypeError}, {0x20104, kLogTypeException}, {0x8000, kLogTypeLog},
        {0x1000, kLogTypeWarning}, {0x2000, kLogTypeError}, {0x3, kLogTypeError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << std::hex << c.mode;
}

TEST(LogAssert, ConsoleFormsOfReports)
{
    const struct
    {
        const char* message;
        const char* consoleStack; // null: none
        SInt32 errorNumber;
        const char* printed;
    } cases[] = {
        // Engine reports pass an empty console stack and so always take the two-line form.
        {"Engine failed", "", 0, "Engine failed\n \n(Filename: Runtime/Foo.cpp Line: 12)\n\n"},
        {"Engine failed", "", 5, "Engine failed\n \n(Error: 5 Filename: Runtime/Foo.cpp Line: 12)\n\n"},
        {"One line", nullptr, 0, "One line (Filename: Runtime/Foo.cpp Line: 12)\n"},
        {"One line", nullptr, 7, "One line (Error: 7 Filename: Runtime/Foo.cpp Line: 12)\n"},
        {"Two\nlines", nullptr, 0, "Two\nlines \n(Filename: Runtime/Foo.cpp Line: 12)\n\n"},
        {"Thrown", "at Foo.Bar ()", 0, "Thrown\nat Foo.Bar () \n(Filename: Runtime/Foo.cpp Line: 12)\n\n"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        log.AllowUncheckedErrors();
        FormatLogMessage(c.message, "", c.consoleStack, c.errorNumber, "Runtime/Foo.cpp", 12, LogMode::kError, 0, 0);
        EXPECT_EQ(log.Take(), c.printed);
    }
    // LogMessageWithLocation must print exactly the first case's text, since it passes an empty
    // console stack.
    LogCapture log;
    log.AllowUncheckedErrors();
    LogMessageWithLocation("Engine failed", 0, "Runtime/Foo.cpp", 12, LogMode::kError, 0, 0);
    EXPECT_EQ(log.Take(), cases[0].printed);
}

namespace
{
int g_CallbackCalls = 0;
LogType g_CallbackType = kLogTypeLog;
std::string g_CallbackMessage;

void RecordingCallback(const std::string& message, const std::string&, LogType type)
{
    ++g_CallbackCalls;
    g_CallbackType = type;
    g_CallbackMessage = message;
}

// The per-thread flag in FormatLogMessage is still set at this point, so this nested report prints
// nothing and does not call the callback again.
void ReenteringCallback(const std::string& message, const std::string& stack, LogType type)
{
    RecordingCallback(message, stack, type);
    LogMessageWithLocation("from inside the callback", 0, "f", 1, LogMode::kLog, 0, 0);
}

// Resets the call counter and installs the callback for one scope; the destructor uninstalls it so
// later tests see no callback.
struct CallbackGuard
{
    CallbackGuard(LogEntryCallback callback, bool threaded)
    {
        g_CallbackCalls = 0;
        SetLogEntryCallback(callback, threaded);
    }
    ~CallbackGuard() { SetLogEntryCallback(nullptr, false); }
};
} // namespace

TEST(LogAssert, CallbackThatLogsDoesNotRecurse)
{
    CallbackGuard guard(&ReenteringCallback, false);
    LogCapture log;
    LogMessageWithLocation("first", 0, "f", 1, LogMode::kWarning, 0, 0);
    EXPECT_EQ(g_CallbackCalls, 1);
    EXPECT_EQ(g_CallbackType, kLogTypeWarning);
    EXPECT_EQ(g_CallbackMessage, "first");
    // Only the outer report reached the console; the nested one left no text.
    EXPECT_EQ(log.Take(), "first\n \n(Filename: f Line: 1)\n\n");

    // The guard is released again: the next report goes through.
    LogMessageWithLocation("second", 0, "f", 2, LogMode::kLog, 0, 0);
    EXPECT_EQ(g_CallbackCalls, 2);
}

TEST(LogAssert, CallbackOnOtherThreadsOnlyWhenThreaded)
{
    for (bool threaded : {false, true})
    {
        CallbackGuard guard(&RecordingCallback, threaded);
        LogCapture log;
        // The report comes from a new thread, not the main thread: the console text appears in
        // both rounds, but the callback runs only when threaded is true.
        std::thread([] { LogMessageWithLocation("loading", 0, "f", 3, LogMode::kLog, 0, 0); }).join();
        EXPECT_EQ(log.Take(), "loading\n \n(Filename: f Line: 3)\n\n");
        EXPECT_EQ(g_CallbackCalls, threaded ? 1 : 0);
    }
}

TEST(LogAssert, ConcurrentReportsArePrintedWhole)
{
    LogCapture log;
    std::vector<std::thread> threads;
    // Four threads times 100 reports give the 400 entries expected; each report reaches the
    // console as one text, so no entry may mix two reports.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 100; ++i)
                    LogMessageWithLocation("concurrent", 0, "f", 4, LogMode::kLog, 0, 0);
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 400u);
    for (const LogCapture::Entry& entry : entries)
        EXPECT_EQ(entry.text, "concurrent\n \n(Filename: f Line: 4)\n\n");
}

TEST(GUID, TextIsEachWordLeastSignificantDigitFirst)
{
    GUID guid;
    guid.data[0] = 0x1234;
    guid.data[1] = 0;
    guid.data[2] = 0xabc;
    guid.data[3] = 0xf;
    // Each word becomes 8 hex digits, lowest digit first: 0x1234 gives 43210000 and 0xabc gives
    // cba00000.
    EXPECT_EQ(GUIDToText(guid), "43210000"
                                "00000000"
                                "cba00000"
                                "f0000000");
}

TEST(GUID, GeneratedGUIDsDiffer)
{
    GUID a, b;
    a.Generate();
    b.Generate();
    EXPECT_NE(a, b);
    // Four words of 8 digits give the 32 characters.
    EXPECT_EQ(GUIDToText(a).size(), 32u);
}
