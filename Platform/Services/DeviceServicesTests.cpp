/*
 * Tests the device services through their public calls: ServiceVariant parsing and conversions,
 * the URL check and launcher spawning, JSON loading of the device-service settings, and the
 * notification center's hand-over. Most tests are table-driven, pairing an input with the exact
 * expected value or message. Describe turns a ServiceVariant into compact text so whole values
 * compare in one expectation, and WaitForFile polls for the record a launched script writes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "Platform/Services/DeviceNotificationCenter.h"
#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/ServiceVariant.h"
#include "Platform/Services/URLLauncher.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// Renders recursively: dictionaries as {key:value,...} in the order GetDictionary yields, arrays
// as [...], texts in quotes, data as hex between < and >.
std::string Describe(const ServiceVariant& value)
{
    std::ostringstream text;
    switch (value.GetKind())
    {
    case ServiceVariant::kDictionary:
    {
        text << '{';
        const char* separator = "";
        for (const auto& [key, item] : value.GetDictionary())
        {
            text << separator << key << ':' << Describe(item);
            separator = ",";
        }
        text << '}';
        break;
    }
    case ServiceVariant::kArray:
    {
        text << '[';
        const char* separator = "";
        for (const ServiceVariant& item : value.GetArray())
        {
            text << separator << Describe(item);
            separator = ",";
        }
        text << ']';
        break;
    }
    case ServiceVariant::kText:
        text << '"' << value.GetText() << '"';
        break;
    case ServiceVariant::kNumber:
        text << value.GetNumber();
        break;
    case ServiceVariant::kBool:
        text << (value.GetBool() ? "true" : "false");
        break;
    case ServiceVariant::kData:
        text << '<';
        // Each byte prints as two hex digits, high then low, so 10 gives 0a and 255 gives ff
        // without any padding setting; std::dec puts the stream back for later numbers.
        for (uint8_t byte : value.GetData())
            text << std::hex << int(byte / 16) << int(byte % 16) << std::dec;
        text << '>';
        break;
    }
    return text.str();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits up to 5 s for a file the launcher writes.
std::string WaitForFile(const std::string& path)
{
    // 500 tries 10 ms apart; the record is complete once its end line appears, since the script
    // writes it last, and after the last try whatever is there is returned so a failed comparison
    // shows it.
    for (int i = 0; i < 500; ++i)
    {
        std::string text = ReadFile(path);
        if (text.find("end\n") != std::string::npos)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(path);
}
} // namespace

TEST(ServiceVariant, ReadsEveryKindInItsOwnOrder)
{
    ServiceVariant value;
    std::string error;
    ASSERT_TRUE(
        ServiceVariant::FromJSON(R"({"z": [1, 2.5, "x", true], "a": {"$data": "0aFF"}, "m": {}})", value, error))
        << error;
    // Keys come back in the order written, z before a, and the digits 0aFF come back lowercase as
    // <0aff>.
    EXPECT_EQ(Describe(value), R"({z:[1,2.5,"x",true],a:<0aff>,m:{}})");
    ASSERT_TRUE(ServiceVariant::FromJSON(R"("top")", value, error));
    EXPECT_EQ(Describe(value), "\"top\"");
}

TEST(ServiceVariant, RefusesWhatIsNoValue)
{
    // One level past kMaxDepth must be refused, while exactly kMaxDepth, checked after the loop,
    // must be accepted; the 100000 unclosed brackets must also report depth rather than invalid
    // JSON.
    const std::string deep =
        std::string(ServiceVariant::kMaxDepth + 1, '[') + std::string(ServiceVariant::kMaxDepth + 1, ']');
    const struct
    {
        std::string json;
        std::string error;
    } cases[] = {
        {"null", "null is not a value"},
        {R"({"a": [null]})", "null is not a value"},
        {R"({"a": )", "not valid JSON"},
        {"", "not valid JSON"},
        {R"({"$data": "abc"})", "\"$data\" needs an even number of hexadecimal digits"},
        {R"({"$data": "zz"})", "\"$data\" holds a character that is not a hexadecimal digit"},
        {deep, "nested deeper than 64 levels"},
        {std::string(100000, '['), "nested deeper than 64 levels"},
    };
    // Only the first 40 characters label a failure, so the long nested inputs do not flood the
    // output.
    for (const auto& test : cases)
    {
        ServiceVariant value;
        std::string error;
        EXPECT_FALSE(ServiceVariant::FromJSON(test.json, value, error)) << test.json.substr(0, 40);
        EXPECT_EQ(error, test.error) << test.json.substr(0, 40);
    }
    ServiceVariant nested;
    std::string error;
    const std::string deepest =
        std::string(ServiceVariant::kMaxDepth, '[') + std::string(ServiceVariant::kMaxDepth, ']');
    EXPECT_TRUE(ServiceVariant::FromJSON(deepest, nested, error)) << error;
}

TEST(ServiceVariant, IntegerAndBooleanValues)
{
    const struct
    {
        ServiceVariant value;
        int32_t integer;
        bool boolean;
    } cases[] = {
        {ServiceVariant::MakeText("7"), 7, true},
        {ServiceVariant::MakeText("  -12abc"), -12, true},
        {ServiceVariant::MakeText("abc"), 0, false},
        {ServiceVariant::MakeText("99999999999"), INT32_MAX, true},
        {ServiceVariant::MakeText("-99999999999"), INT32_MIN, true},
        {ServiceVariant::MakeText("YES"), 0, true},
        {ServiceVariant::MakeText("no"), 0, false},
        {ServiceVariant::MakeText("0"), 0, false},
        {ServiceVariant::MakeText("007"), 7, true},
        {ServiceVariant::MakeNumber(3.9), 3, true},
        {ServiceVariant::MakeNumber(-3.9), -3, true},
        {ServiceVariant::MakeNumber(1e300), INT32_MAX, true},
        {ServiceVariant::MakeNumber(0), 0, false},
        {ServiceVariant::MakeBool(true), 1, true},
        {ServiceVariant::MakeBool(false), 0, false},
        {ServiceVariant::MakeDictionary(), 0, false},
    };
    // Texts read a leading number after spaces, clamped to int32_t (99999999999 gives INT32_MAX);
    // numbers truncate toward zero; and a text can be true with IntValue 0, as YES shows, while 0
    // and no are false.
    for (const auto& test : cases)
    {
        EXPECT_EQ(test.value.IntValue(), test.integer) << Describe(test.value);
        EXPECT_EQ(test.value.BoolValue(), test.boolean) << Describe(test.value);
    }
}

TEST(URLLauncher, OnlyHttpAndHttpsWithAHostAndNoControlCharacters)
{
    const struct
    {
        const char* url;
        const char* refusal;
    } cases[] = {
        {"http://example.com", nullptr},
        {"HTTPS://example.com:8080/a?b#c", nullptr},
        {"https://user@host/", nullptr},
        {"https://[::1]:80/", nullptr},
        {"", "the address is empty"},
        {"file:///etc/passwd", "only http and https addresses are opened"},
        {"javascript:alert(1)", "only http and https addresses are opened"},
        {"-x", "only http and https addresses are opened"},
        {"httpx://host", "only http and https addresses are opened"},
        {"http:host", "only http and https addresses are opened"},
        {"http://", "the address has no host"},
        {"http:///path", "the address has no host"},
        {"http://user@/", "the address has no host"},
        {"http://:80/", "the address has no host"},
        {"http://host/\nx", "the address holds a control character"},
        {"http://host/\x7f", "the address holds a control character"},
    };
    for (const auto& test : cases)
    {
        // A null refusal means the address is accepted; EXPECT_STREQ treats two null pointers as
        // equal.
        const char* refusal = CheckURLForLaunch(test.url);
        EXPECT_STREQ(refusal, test.refusal) << test.url;
    }
}

TEST(URLLauncher, StartsTheLauncherWithTheAddressAsItsOneArgument)
{
    TemporaryFolder folder("vezud-launcher");
    const std::string record = folder.File("record");
    const std::string script = folder.File("launcher.sh");
    {
        std::ofstream file(script);
        // The script records how many arguments it got, each between brackets, then end, so the
        // record shows exactly how the address arrived.
        file << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; echo end; } > '" << record << "'\n";
    }
    chmod(script.c_str(), 0755);
    std::string error;
    // The address holds spaces, a semicolon, $(...), & and quotes; a shell would split it or run
    // touch, so one bracketed argument and no pwned file show it reached the launcher unchanged as
    // its single argument.
    const std::string url = "http://host/a b;$(touch " + folder.File("pwned") + ")&c='d'";
    ASSERT_TRUE(SpawnURLLauncher(script, url, error)) << error;
    EXPECT_EQ(WaitForFile(record), "1\n[" + url + "]\nend\n");
    struct stat info;
    EXPECT_NE(stat(folder.File("pwned").c_str(), &info), 0);

    // A launcher path that does not exist and an empty launcher must both fail, each with its own
    // message.
    EXPECT_FALSE(SpawnURLLauncher(folder.File("missing"), url, error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
    EXPECT_FALSE(SpawnURLLauncher("", url, error));
    EXPECT_EQ(error, "no launcher program is set");
}

TEST(DeviceServiceSettings, ReadsJSONOverTheDefaultsAndRefusesMistakes)
{
    // Reset first because the settings are process-wide and other tests may have changed them.
    ResetDeviceServiceSettings();
    std::string error;
    ASSERT_TRUE(LoadDeviceServiceSettings(R"({"urlOpening": {"launcher": "/bin/rec"},
        "notifications": {"local": [{"after": 1.5, "body": "b", "badge": 2, "userInfo": {"k": "v"}}],
                          "remote": [{"aps": {"badge": 1}}], "deviceToken": "00ff", "registrationError": ""}})",
                                          error))
        << error;
    const DeviceServiceSettings& settings = GetDeviceServiceSettings();
    EXPECT_EQ(settings.urlOpening.launcher, "/bin/rec");
    ASSERT_EQ(settings.notifications.localNotifications.size(), 1u);
    EXPECT_EQ(settings.notifications.localNotifications[0].fireAfterSeconds, 1.5);
    EXPECT_EQ(settings.notifications.localNotifications[0].badgeNumber, 2);
    EXPECT_EQ(Describe(settings.notifications.localNotifications[0].userInfo), R"({k:"v"})");
    ASSERT_EQ(settings.notifications.remoteNotifications.size(), 1u);
    EXPECT_TRUE(settings.notifications.hasDeviceToken);
    EXPECT_EQ(settings.notifications.deviceToken, (std::vector<uint8_t>{0, 255}));
    // The empty description still counts as a failure, since the key's presence decides.
    EXPECT_TRUE(settings.notifications.registrationFails);
    EXPECT_EQ(settings.notifications.registrationError, "");

    const struct
    {
        const char* json;
        const char* error;
    } cases[] = {
        {"[", "the device-service settings are not valid JSON"},
        {"[]", "settings: must be an object"},
        {R"({"camera2": {}})", "settings: unknown key \"camera2\""},
        {R"({"urlOpening": {"launcher": 3}})", "urlOpening.launcher: must be a text"},
        {R"({"notifications": {"local": [{"after": "soon"}]}})", "notifications.local[0].after: must be a number"},
        {R"({"notifications": {"local": [{"badge": 1.5}]}})",
         "notifications.local[0].badge: must be a 32-bit whole number"},
        {R"({"notifications": {"remote": [3]}})", "notifications.remote[0]: must be an object"},
        {R"({"notifications": {"remote": [{"a": null}]}})", "notifications.remote[0]: null is not a value"},
        {R"({"camera": {"presets": [4]}})", "camera.presets: entries are 0 to 3"},
        {R"({"ads": {"identifiers": 3}})", "ads.identifiers: is 0, 1 or 2"},
        {R"({"ads": {"source": 1}})", "ads.source: must be a text"},
        {R"({"camera": {"frameWidth": -1}})", "camera: frame sizes are 0 to 4096"},
        {R"({"camera": {"devices": [{"name": "A", "back": true}]}})", "camera.devices[0]: unknown key \"back\""},
        {R"({"notifications": {"deviceToken": "abc"}})",
         "notifications.deviceToken: \"$data\" needs an even number of hexadecimal digits"},
    };
    for (const auto& test : cases)
    {
        // Each refused text must leave the settings loaded above in place, which the launcher
        // check after the loop confirms.
        EXPECT_FALSE(LoadDeviceServiceSettings(test.json, error)) << test.json;
        EXPECT_EQ(error, test.error) << test.json;
    }
    EXPECT_EQ(GetDeviceServiceSettings().urlOpening.launcher, "/bin/rec"); // untouched by the failures
    EXPECT_FALSE(LoadDeviceServiceSettingsFile("/nonexistent/settings.json", error));
    EXPECT_EQ(error, "cannot read the device-service settings /nonexistent/settings.json");
    // Reset restores the defaults, xdg-open here, and leaves them for later tests.
    ResetDeviceServiceSettings();
    EXPECT_EQ(GetDeviceServiceSettings().urlOpening.launcher, "xdg-open");
}

TEST(DeviceNotificationCenter, HandsOverWhatIsDueInFireOrder)
{
    DeviceNotificationCenter center;
    NotificationSettings settings;
    settings.localNotifications.resize(3);
    settings.localNotifications[0].fireAfterSeconds = 2;
    settings.localNotifications[0].alertBody = "second";
    settings.localNotifications[1].fireAfterSeconds = 1;
    settings.localNotifications[1].alertBody = "first";
    settings.localNotifications[2].fireAfterSeconds = 5;
    settings.localNotifications[2].alertBody = "later";
    settings.remoteNotifications.push_back(ServiceVariant::MakeDictionary());
    settings.registrationFails = true;
    settings.registrationError = "offline";
    // Starting at 100 makes the fire times 102, 101 and 105.
    center.Start(settings, 100);

    // At 100.5 no local notification is due yet, but the remote payload and registration error
    // posted by Start come out at once.
    DeviceNotificationCenter::Delivery due = center.TakeDue(100.5);
    EXPECT_TRUE(due.localNotifications.empty());
    EXPECT_EQ(due.remoteNotifications.size(), 1u);
    EXPECT_TRUE(due.registrationFailed);
    EXPECT_EQ(due.registrationError, "offline");
    EXPECT_FALSE(due.hasDeviceToken);

    // At 102 the 101 and 102 notifications come in fire order, 102 itself counting as due, and the
    // pending part is empty because the previous take emptied it.
    due = center.TakeDue(102);
    ASSERT_EQ(due.localNotifications.size(), 2u);
    EXPECT_EQ(due.localNotifications[0].alertBody, "first");
    EXPECT_EQ(due.localNotifications[0].fireTime, 101);
    EXPECT_EQ(due.localNotifications[1].alertBody, "second");
    EXPECT_TRUE(due.remoteNotifications.empty());
    EXPECT_FALSE(due.registrationFailed);

    // Two tokens posted before a take: only the later one is delivered.
    center.PostDeviceToken({1});
    center.PostDeviceToken({2, 3});
    due = center.TakeDue(102);
    EXPECT_TRUE(due.localNotifications.empty());
    EXPECT_EQ(due.deviceToken, (std::vector<uint8_t>{2, 3}));
    // Only the 105 notification remains, taken at 200.
    EXPECT_EQ(center.TakeDue(200).localNotifications.size(), 1u);
}
