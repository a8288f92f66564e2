/*
 * Runs the exception logging against scripts loaded by the test host. The tests check that one
 * thrown exception yields exactly one entry with the throw-site location. They also check the
 * rewritten trace format, the raw-trace fallback when rewriting throws, nested exceptions, a
 * failing extraction and the prefix. The last test feeds hand-written traces to the frame parser
 * and the project-file test.
 */
#include "Runtime/Mono/ScriptException.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// The line of the throw statement in the test script.
int ThrowSiteLine()
{
    // Finds the line marked "// throw-site" in the script itself, so the expected line follows
    // edits to the script; -1 if the marker is missing.
    std::ifstream file(VEZUD_MONO_TEST_SCRIPTS "/ScriptProbe.cs");
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
        if (line.find("// throw-site") != std::string::npos)
            return number;
    return -1;
}

TEST(ScriptException, LogsOneEntryWithTheScriptFileAndLine)
{
    MonoClass* probe = MonoTestHost::TestClass("ScriptProbe");
    MonoBehaviour* behaviour = ProduceObject<MonoBehaviour>();
    behaviour->SetInstance(GetMonoManager().NewScriptingObject(probe));

    LogCapture log;
    // The throwing method is expected to give a null result.
    EXPECT_EQ(CallScriptMethodByName(behaviour->GetInstance(), "Throw", nullptr, behaviour), nullptr);
    std::vector<LogCapture::Entry> entries = log.Entries();
    log.Take();
    ASSERT_EQ(entries.size(), 1u);
    const std::string& text = entries[0].text;
    // rfind with start 0 is a prefix test: the entry must begin with the exception class and
    // message.
    EXPECT_EQ(text.rfind("ArgumentException: probe failure\n", 0), 0u) << text;
    // The raw trace of the runtime follows the message; the location is the throw statement.
    EXPECT_NE(text.find("at VezudTests.Helper.Fail"), std::string::npos) << text;
    std::string location = std::string("(Filename: ") + VEZUD_MONO_TEST_SCRIPTS +
                           "/ScriptProbe.cs Line: " + std::to_string(ThrowSiteLine()) + ")";
    // The location is the file and line chosen by GetFirstProjectStackFrame, in the "(Filename: …
    // Line: N)" form.
    EXPECT_NE(text.find(location), std::string::npos) << text;
    Object::DestroyLocked(behaviour);
}

// The trace the log callback receives, as the engine prints script frames.
std::vector<std::string> s_CallbackTraces;

// Keeps only the stack-trace argument of each log entry.
void RecordTrace(const std::string&, const std::string& stackTrace, LogType)
{
    s_CallbackTraces.push_back(stackTrace);
}

// Clears earlier traces and installs RecordTrace for the recorder's lifetime; the destructor
// removes the callback again.
struct TraceRecorder
{
    TraceRecorder()
    {
        s_CallbackTraces.clear();
        SetLogEntryCallback(&RecordTrace, false);
    }
    ~TraceRecorder() { SetLogEntryCallback(nullptr, false); }
};

TEST(ScriptException, TheTraceIsRewrittenIntoTheEngineFormat)
{
    MonoObject* instance = GetMonoManager().NewScriptingObject(MonoTestHost::TestClass("ScriptProbe"));
    LogCapture log;
    TraceRecorder recorder;
    CallScriptMethodByName(instance, "Throw", nullptr, nullptr);
    log.Take();
    ASSERT_EQ(s_CallbackTraces.size(), 1u);
    // Type, method and parameter types, then the file and line; the runtime's offsets are gone.
    const std::string first = s_CallbackTraces[0].substr(0, s_CallbackTraces[0].find('\n'));
    // The rewrite drops the leading "  at " and turns "[offset] in path:line" into "(at
    // path:line)".
    EXPECT_EQ(first, std::string("VezudTests.Helper.Fail (System.String message) (at ") + VEZUD_MONO_TEST_SCRIPTS +
                         "/ScriptProbe.cs:" + std::to_string(ThrowSiteLine()) + ")");
    // "[0x" marks the runtime's IL offsets, which must not survive the rewrite.
    EXPECT_EQ(s_CallbackTraces[0].find("[0x"), std::string::npos) << s_CallbackTraces[0];
}

// A rewriting that raises is reported on the console, and the entry keeps the runtime's text.
TEST(ScriptException, AFailedRewritingKeepsTheRawTrace)
{
    // Swaps in a postprocessing method that throws. The real method is restored right after the
    // call at 251, before any assertion can end the test.
    CommonScriptingClasses& classes = const_cast<CommonScriptingClasses&>(GetMonoManager().GetCommonClasses());
    MonoMethod* rewrite = classes.postprocessStacktrace;
    classes.postprocessStacktrace = MonoTestHost::TestMethod("BrokenPostprocessing", "Postprocess");
    MonoObject* instance = GetMonoManager().NewScriptingObject(MonoTestHost::TestClass("ScriptProbe"));
    LogCapture log;
    TraceRecorder recorder;
    CallScriptMethodByName(instance, "Throw", nullptr, nullptr);
    classes.postprocessStacktrace = rewrite;
    EXPECT_TRUE(log.Contains("Failed to postprocess stacktrace\n"));
    log.Take();
    ASSERT_EQ(s_CallbackTraces.size(), 1u);
    // The trace begins in the runtime's raw form, because the processed text was seeded with the
    // raw trace.
    EXPECT_EQ(s_CallbackTraces[0].find("  at VezudTests.Helper.Fail (System.String message) [0x"), 0u)
        << s_CallbackTraces[0];
}

TEST(ScriptException, NestedExceptionsNameTheInnermost)
{
    MonoClass* probe = MonoTestHost::TestClass("ScriptProbe");
    MonoObject* instance = GetMonoManager().NewScriptingObject(probe);
    LogCapture log;
    CallScriptMethodByName(instance, "ThrowNested", nullptr, nullptr);
    std::string text = log.Take();
    EXPECT_EQ(text.rfind("ArgumentException: inner failure\n", 0), 0u) << text;
    EXPECT_NE(text.find("Rethrow as InvalidOperationException: outer failure"), std::string::npos) << text;
}

TEST(ScriptException, AFailingExtractionIsReportedWithItsClass)
{
    MonoObject* exception = nullptr;
    // The test expects extracting this exception's strings to raise NotSupportedException.
    mono_runtime_invoke(MonoTestHost::TestMethod("BrokenException", "ThrowIt"), nullptr, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    LogCapture log;
    LogScriptException(exception, 0);
    EXPECT_TRUE(log.Contains("Couldn't extract exception string from exception (another exception of class "
                             "'NotSupportedException' was thrown while processing the stack trace)"));
    // Only the extraction error is logged; LogScriptException returns before writing an entry.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(ScriptException, PrefixAndPostprocessedTrace)
{
    std::string out = "unchanged";
    // Example rewrite: "  at Game.Player.Jump (System.Int32 height) [0x00012] in
    // /abs/Game/Player.cs:42 " becomes "Game.Player.Jump (System.Int32 height) (at
    // /abs/Game/Player.cs:42)".
    PostprocessStackTrace("  at Game.Player.Jump (System.Int32 height) [0x00012] in /abs/Game/Player.cs:42 \n", out);
    EXPECT_EQ(out, "Game.Player.Jump (System.Int32 height) (at /abs/Game/Player.cs:42)\n");

    MonoObject* exception = nullptr;
    mono_runtime_invoke(MonoTestHost::TestMethod("BrokenException", "ThrowIt"), nullptr, nullptr, &exception);
    MonoObject* plain = reinterpret_cast<MonoObject*>(
        mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException", "plain"));
    LogCapture log;
    // The prefix is placed before the extracted message text.
    LogScriptException(plain, 0, "Prefix: ");
    EXPECT_TRUE(log.Contains("Prefix: InvalidOperationException: plain"));
}

TEST(ScriptException, StackFrameParsing)
{
    // A trailing slash keeps the prefix test from matching folders such as "/projectX".
    SetScriptingProjectFolder("/project/");
    struct Case
    {
        const char* trace;
        int line;
        const char* file;
    };
    // Each case gives a trace and the line and file expected after starting from -1 and "".
    const Case cases[] = {
        // The first frame in the project.
        {"A:B() (at /project/Assets/A.cs:12)\nC:D() (at Assets/C.cs:3)\n", 12, "/project/Assets/A.cs"},
        // Outside the project: the next frame with a relative file.
        {"A:B() (at /usr/lib/System.cs:5)\nC:D() (at /other/E.cs:9)\nF:G() (at Assets\\F.cs:77)\n", 77, "Assets/F.cs"},
        // Only absolute frames outside the project: the first stays.
        {"A:B() (at /usr/lib/System.cs:5)\nC:D() (at /other/E.cs:9)\n", 5, "/usr/lib/System.cs"},
        // No location at all.
        {"A:B()\nC:D()\n", -1, ""},
        {"A:B() (at no colon here", -1, ""},
    };
    for (const Case& c : cases)
    {
        int line = -1;
        std::string file;
        GetFirstProjectStackFrame(c.trace, line, file);
        EXPECT_EQ(line, c.line) << c.trace;
        EXPECT_EQ(file, c.file) << c.trace;
    }
    EXPECT_TRUE(IsProjectFile("/project/Assets/A.cs"));
    EXPECT_TRUE(IsProjectFile("Assets/A.cs"));
    EXPECT_FALSE(IsProjectFile("/usr/lib/A.cs"));
    // Restores the host's folder so later tests see the usual project.
    SetScriptingProjectFolder(MonoTestHost::DataFolder() + "/");
}
} // namespace
