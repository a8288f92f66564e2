/*
 * Tests the scripting side of Application by calling static methods of managed probe classes
 * (ApplicationProbe, LogCallbackProbe) through the Mono test host, then checking the returned
 * object or string, the captured log or native state. The fixture registers a BuildSettings with
 * three level names and an InputManager as global managers before each test, and unregisters and
 * destroys them after it. Every probe therefore sees the same three-level build and a fresh input
 * manager. Tests that touch other global state put it back or stop it before they end: the target
 * frame rate, the player settings, the device service settings and the preload manager's queue.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Threads/AsyncOperation.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// The argument array always has one slot, so a call without an argument still passes null as the
// first parameter. The tests pass value types such as ints and booleans by address.
MonoObject* CallProbe(const char* method, void* argument = nullptr)
{
    void* arguments[1] = {argument};
    return MonoTestHost::CallTestMethod("ApplicationProbe", method, arguments);
}

// Like CallProbe, but returns the probe's result as a std::string; probes that answer several
// questions join them into one text.
std::string CallProbeForString(const char* method, void* argument = nullptr)
{
    void* arguments[1] = {argument};
    return MonoTestHost::CallTestMethodForString("ApplicationProbe", method, arguments);
}

// The build settings of a three-level build whose level files are not on disk.
class ApplicationBindings : public ::testing::Test
{
protected:
    // OnAfterLoad is called after the level list is assigned, so the object is in its loaded state
    // before ManagerContext hands it to the scripts.
    void SetUp() override
    {
        m_Build = ProduceObject<BuildSettings>();
        m_Build->levels = {"Assets/Scenes/Boot.vezud", "Assets/Scenes/Menu.vezud", "Assets/Scenes/Level1.vezud"};
        m_Build->OnAfterLoad(0);
        ManagerContext::Instance().SetManager(ManagerContext::kBuildSettings, m_Build);
        m_Input = ProduceObject<InputManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, m_Input);
    }
    // The managers are unregistered before they are destroyed, so ManagerContext never hands out a
    // destroyed object in between.
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kBuildSettings, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
        Object::DestroyLocked(m_Build);
        Object::DestroyLocked(m_Input);
    }
    // Kept so tests can read native state the scripts changed, such as quitRequested, or the
    // build's numeric version.
    BuildSettings* m_Build = nullptr;
    InputManager* m_Input = nullptr;
};

TEST_F(ApplicationBindings, LevelQueriesAndALevelThatCannotLoad)
{
    // The probe's six answers are compared as one space-separated string.
    EXPECT_EQ(CallProbeForString("Levels"), "3 True True False 1 0");

    LogCapture log;
    // 'Menu' is level 1 in the build settings, but its file is not on disk, so the load returns
    // null and logs the name with its index.
    MonoObject* missing = CallProbe("LoadLevelAsync", mono_string_new(mono_domain_get(), "Menu"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.Contains("Level 'Menu' (1) couldn't be loaded because it has not been added to the build "
                             "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    // Index 9 is past the three levels, so no name is found and the message shows an empty name
    // with the index.
    int index = 9;
    EXPECT_EQ(CallProbe("LoadLevelIndexAsync", &index), nullptr);
    EXPECT_TRUE(log.Contains("Level '' (9) couldn't be loaded"));
}

TEST_F(ApplicationBindings, QuitCancelQuitAndTheTargetFrameRate)
{
    // Cancel false leaves the quit request set; the same call with cancel true must clear it
    // again.
    MonoBoolean cancel = 0;
    CallProbe("Quit", &cancel);
    EXPECT_TRUE(m_Input->quitRequested);
    cancel = 1;
    CallProbe("Quit", &cancel);
    EXPECT_FALSE(m_Input->quitRequested);

    // The probe reads the rate, sets 45 and reads it back, so "-1 45" is the default followed by
    // the new value. The native getter confirms the setting, and resetting to -1 keeps later tests
    // on the default.
    int rate = 45;
    EXPECT_EQ(CallProbeForString("TargetFrameRate", &rate), "-1 45");
    EXPECT_EQ(GetTargetFrameRate(), 45);
    SetTargetFrameRate(-1);
}

TEST_F(ApplicationBindings, UnloadUnusedAssetsQueuesAnOperation)
{
    MonoObject* wrapper = CallProbe("UnloadUnusedAssets");
    ASSERT_NE(wrapper, nullptr);
    // The script receives a managed wrapper whose first field holds the native AsyncOperation
    // pointer.
    auto* operation = static_cast<AsyncOperation*>(GetFirstFieldPointer(wrapper));
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    // The queue's reference and the script's.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    // Stops the preload manager that holds the queued operation, so the operation does not carry
    // into later tests.
    PreloadManagerInstance().Stop();
}

TEST_F(ApplicationBindings, WhatThePlayerAnswersAboutItself)
{
    // These settings are installed only around the probe call and removed before any expectation,
    // so a failed check cannot leave them registered.
    PlayerSettings* settings = ProduceObject<PlayerSettings>();
    settings->absoluteURL = "https://example.org/game/";
    settings->srcValue = "game.data";
    ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, settings);
    const std::string text = CallProbeForString("Answers");
    std::map<std::string, std::string> answers;
    // Each line is name=value. The name ends at the first '=' and the value is the rest, so
    // "dataPath=/a=b" gives name dataPath and value "/a=b".
    for (const std::string& line : SplitString(text.c_str(), text.size(), '\n'))
        answers[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, nullptr);
    Object::DestroyLocked(settings);

    // Paths and system answers are computed natively rather than written out, so the table holds
    // on any machine; absoluteURL and absoluteUrl must both give the stored URL.
    const std::pair<const char*, std::string> expected[] = {
        {"isPlaying", "True"},
        {"isEditor", "False"},
        {"isPlayer", "True"},
        {"isWebPlayer", "False"},
        {"webSecurityEnabled", "False"},
        {"webSecurityHostUrl", ""},
        {"platform", "8"},
        {"vezudVersion", "3.5.2f2"},
        {"numericVersion", std::to_string(VersionStringToNumber("3.5.2f2"))},
        {"buildVersion", std::to_string(m_Build->GetNumericVersion())},
        {"streamedBytes", "0"},
        {"progressByName", "1"},
        {"dataPath", GetApplicationBundlePath() + "/Data"},
        {"streamingAssetsPath", GetApplicationBundlePath() + "/Data/Raw"},
        {"persistentDataPath", GetPersistentDataPath()},
        {"temporaryCachePath", GetTemporaryCachePath()},
        {"absoluteURL", "https://example.org/game/"},
        {"absoluteUrl", "https://example.org/game/"},
        {"srcValue", "game.data"},
        {"internetReachability", std::to_string(GetInternetReachability())},
        {"systemLanguage", std::to_string(GetSystemLanguage())},
    };
    // The size check catches any extra or missing name. It comes first because the operator[]
    // lookups below insert an empty value for a missing name, and that would pass where "" is
    // expected.
    EXPECT_EQ(answers.size(), std::size(expected));
    for (const auto& [name, value] : expected)
        EXPECT_EQ(answers[name], value) << name;
}

// The hosting page's calls are only logged: the script text, with literals the page's language reads.
TEST_F(ApplicationBindings, ExternalCallsLogTheirScriptText)
{
    // The logged text appends a semicolon unless the script already ends with one; an empty script
    // logs only the prefix.
    const std::pair<const char*, const char*> evals[] = {
        {"run()", "External Call: run();"},
        {"run();", "External Call: run();"},
        {"a(); b()", "External Call: a(); b();"},
        {"", "External Call: "},
    };
    for (const auto& [script, logged] : evals)
    {
        // A fresh capture for each script, and only the first line of the text is compared,
        // because an entry may carry further lines after the message.
        LogCapture log;
        CallProbe("ExternalEval", mono_string_new(mono_domain_get(), script));
        const std::string text = log.Take();
        EXPECT_EQ(text.substr(0, text.find('\n')), logged) << script;
    }

    LogCapture log;
    // Under a culture with a decimal comma; a character is a string, the quote escaped; lists are arrays.
    EXPECT_EQ(CallProbeForString("ExternalCalls"), "");
    // One probe call makes three external calls, and the first line of each log entry is one call.
    std::vector<std::string> calls;
    for (const LogCapture::Entry& entry : log.Entries())
        calls.push_back(entry.text.substr(0, entry.text.find('\n')));
    ASSERT_EQ(calls.size(), 3u) << log.Text();
    // Numbers keep a decimal point under the comma culture. Quotes, backslashes and newlines
    // inside strings are escaped, and nested lists become nested Array.of calls, with an empty
    // list as Array.of().
    EXPECT_EQ(calls[0], "External Call: f(0.5,2.25,-7,-2,40000,9,3,\"a\\\"b\\\\c\\nd\",\"\\\"\",\"x\",\"\\\\\",null,"
                        "\"True\",(Array.of(1, 2)),(Array.of(\"s\", (Array.of()))));");
    EXPECT_EQ(calls[1], "External Call: g();");
    // The third call nests a list 64 levels deep around the value 1, so the expected text has 64
    // openings "(Array.of(" and 64 closings "))".
    std::string deep = "External Call: deep(";
    for (int i = 0; i < 64; ++i)
        deep += "(Array.of(";
    deep += "1";
    for (int i = 0; i < 64; ++i)
        deep += "))";
    EXPECT_EQ(calls[2], deep + ");");
}

// The callback is told every main-thread entry; a threaded one the workers' entries too.
TEST_F(ApplicationBindings, ALogCallbackRegisteredFromAScript)
{
    auto call = [](const char* method) { MonoTestHost::CallTestMethod("LogCallbackProbe", method); };
    // Register's flag chooses whether the callback also receives entries logged on other threads.
    auto registerCounter = [](MonoBoolean threaded)
    {
        void* arguments[1] = {&threaded};
        MonoTestHost::CallTestMethod("LogCallbackProbe", "Register", arguments);
    };
    // The worker is joined, so its warning has been logged before the count is read.
    auto logFromAWorker = [] { std::thread([] { WarningString("from a worker"); }).join(); };
    auto Count = []
    { return *static_cast<int*>(mono_object_unbox(MonoTestHost::CallTestMethod("LogCallbackProbe", "Received"))); };

    LogCapture log;
    registerCounter(0);
    // Counts are compared with this starting value, since the managed counter may already hold
    // entries from earlier calls.
    int before = Count();
    LogString("on the main thread");
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("LogCallbackProbe", "Last"), "Log: on the main thread");
    logFromAWorker();
    // A callback registered for the main thread only must not count the worker's warning.
    EXPECT_EQ(Count(), before + 1);

    // Registering again as threaded makes the worker's entry count.
    registerCounter(1);
    logFromAWorker();
    EXPECT_EQ(Count(), before + 2);
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("LogCallbackProbe", "Last"), "Warning: from a worker");

    // Null removes the engine's hook: a callback stored behind the engine's back hears nothing.
    call("RegisterNull");
    call("StoreWithoutTellingTheEngine");
    LogString("after the callback is gone");
    EXPECT_EQ(Count(), before + 2);

    // A throwing callback must be reported exactly once, and the entry that triggered it must
    // still reach the log; registering Null afterwards stops further calls to it.
    call("RegisterThrowing");
    LogString("to a throwing callback");
    call("RegisterNull");
    const std::string text = log.Take();
    size_t reports = 0;
    // Counts occurrences by searching again from one character past each match.
    for (size_t at = text.find("The log callback threw"); at != std::string::npos;
         at = text.find("The log callback threw", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << text;
    EXPECT_NE(text.find("to a throwing callback\n"), std::string::npos) << text;
}

// Mode 1 logs a fatal error and goes on; modes other than 0 to 2 do nothing. Modes 0 and 2 end the process.
TEST_F(ApplicationBindings, CommitSuicideModesThatLeaveTheProcessRunning)
{
    LogCapture log;
    int mode = 1;
    CallProbe("CommitSuicide", &mode);
    EXPECT_TRUE(log.Contains("Intentionally caused fatal error"));
    // Mode 1 must leave exactly one entry, of error type.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    // Take empties the capture, so the next check sees only what modes 3 and -1 log.
    log.Take();
    mode = 3;
    CallProbe("CommitSuicide", &mode);
    mode = -1;
    CallProbe("CommitSuicide", &mode);
    EXPECT_EQ(log.Take(), "");
}
// A script's Application.OpenURL reaches the launcher with the address as its one argument; other schemes and a
// null address are only logged.
TEST_F(ApplicationBindings, OpenURLFromAScript)
{
    // The launcher is a shell script that appends one line to record: its argument count, then
    // each argument in brackets. The test therefore sees exactly what the launcher received.
    TemporaryFolder folder("vezud-openurl");
    const std::string record = folder.File("record");
    const std::string script = folder.File("launcher.sh");
    {
        std::ofstream file(script);
        file << "#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '"
             << record << "'\n";
    }
    // The script must be executable for the launcher setting to run it.
    chmod(script.c_str(), 0755);
    // Reset before and after the test, so the custom launcher is used only here.
    ResetDeviceServiceSettings();
    GetDeviceServiceSettings().urlOpening.launcher = script;
    LogCapture log;
    CallProbe("OpenURL", mono_string_new(mono_domain_get(), "file:///etc/passwd"));
    CallProbe("OpenURL", nullptr);
    CallProbe("OpenURL", mono_string_new(mono_domain_get(), "https://example.com/x y"));
    std::string text;
    // The launcher may run after OpenURL returns, so the record is polled every 10 ms, up to 500
    // times (about five seconds), until it holds a complete line.
    for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(record);
        std::ostringstream read;
        read << file.rdbuf();
        text = read.str();
    }
    // Only the https address reaches the launcher, as a single argument despite its space; the
    // file address and the null are logged instead.
    EXPECT_EQ(text, "1 [https://example.com/x y]\n");
    EXPECT_TRUE(log.Contains("\"file:///etc/passwd\" is not opened"));
    EXPECT_TRUE(log.Contains("OpenURL: \"\" is not opened: the address is empty"));
    ResetDeviceServiceSettings();
}
} // namespace
