/*
 * Exercises the notification store and the calendar tables. A table of JSON payloads is checked
 * field by field against MakeRemoteNotificationRecord, the player entry points are shown writing
 * into the shared store, and table sizes are checked across system versions. Parse builds a
 * ServiceVariant from JSON text, and UserInfoKeys flattens a record's user info into comma-joined
 * key names for comparison.
 */
#include "PlatformDependent/dAvodaVovoru/DeviceNotifications.h"

#include <gtest/gtest.h>

#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Testing/LogCapture.h"

namespace
{
ServiceVariant Parse(const std::string& json)
{
    ServiceVariant value;
    std::string error;
    // EXPECT rather than ASSERT, so a bad payload reports the parse error and the case goes on
    // with a default-constructed value.
    EXPECT_TRUE(ServiceVariant::FromJSON(json, value, error)) << error;
    return value;
}

std::string UserInfoKeys(const RemoteNotificationRecord& record)
{
    // "null" tells an absent user info apart from a present one; keys come in stored order, so
    // their order is checked too.
    if (!record.userInfo)
        return "null";
    std::string keys;
    for (const auto& entry : record.userInfo->GetDictionary())
        keys += (keys.empty() ? "" : ",") + entry.first;
    return keys;
}
} // namespace

TEST(DeviceNotifications, RemotePayloadsTakenApart)
{
    const struct
    {
        const char* payload;
        const char* body;
        bool hasAction;
        int badge;
        const char* sound;
        const char* userInfo;
    } cases[] = {
        {R"({"aps": {"alert": "Hello", "sound": "ping.caf"}})", "Hello", true, 0, "ping.caf", "null"},
        {R"({"aps": {"alert": {"body": "Look", "show-view": false}}})", "Look", false, 0, "", "null"},
        {R"({"aps": {"alert": {"show-view": 0}}})", "", false, 0, "", "null"},
        {R"({"id": 4, "from": "x"})", "", true, 0, "", "id,from"},
        {R"({"aps": {"badge": 2}})", "", true, 2, "", "null"},
        {R"({"aps": {"badge": "7"}, "after": 1})", "", true, 7, "", "after"},
        {R"({"first": 1, "aps": {"alert": "A"}, "last": 2})", "A", true, 0, "", "first,last"},
        // Values of an unexpected kind are left at the defaults.
        {R"({"aps": {"alert": 5, "sound": []}})", "", true, 0, "", "null"},
        {R"({"aps": "text"})", "", true, 0, "", "null"},
    };
    // One capture spans the whole loop, so warnings from any case can be checked after it.
    LogCapture log;
    for (const auto& test : cases)
    {
        const RemoteNotificationRecord record = MakeRemoteNotificationRecord(Parse(test.payload));
        EXPECT_EQ(record.alertBody, test.body) << test.payload;
        EXPECT_EQ(record.hasAction, test.hasAction) << test.payload;
        EXPECT_EQ(record.badgeNumber, test.badge) << test.payload;
        EXPECT_EQ(record.soundName, test.sound) << test.payload;
        EXPECT_EQ(UserInfoKeys(record), test.userInfo) << test.payload;
    }
    EXPECT_TRUE(log.Contains("\"alert\" is neither a text nor a dictionary"));
    EXPECT_TRUE(log.Contains("\"aps\" is not a dictionary"));
}

TEST(DeviceNotifications, TheEntryPointsRecordWhatArrives)
{
    // The store is process-wide, so it is cleared here and again at the end to keep other tests
    // from seeing leftovers.
    ClearReceivedNotifications();
    EXPECT_EQ(GetDeviceToken(), nullptr);
    EXPECT_EQ(GetRemoteNotificationError(), "");

    PlayerDidReceiveRemoteNotification(Parse(R"({"aps": {"alert": "one"}})"));
    {
        LogCapture log;
        // A text value is logged and dropped, which is why the count below is still one.
        PlayerDidReceiveRemoteNotification(ServiceVariant::MakeText("not a dictionary"));
        EXPECT_TRUE(log.Contains("the notification is not a dictionary"));
    }
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[0].alertBody, "one");

    LocalNotification local;
    local.alertBody = "due";
    PlayerDidReceiveLocalNotification(local);
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedLocalNotifications()[0].alertBody, "due");

    PlayerDidRegisterForRemoteNotifications({1, 2});
    // The second token replaces the first rather than appending to it, hence {3}.
    PlayerDidRegisterForRemoteNotifications({3});
    ASSERT_NE(GetDeviceToken(), nullptr);
    EXPECT_EQ(*GetDeviceToken(), std::vector<UInt8>{3});

    const std::string offline = "The network is offline";
    PlayerDidFailToRegisterForRemoteNotifications(&offline);
    EXPECT_EQ(GetRemoteNotificationError(), offline);
    // A null description after a real one overwrites it with the fallback text.
    PlayerDidFailToRegisterForRemoteNotifications(nullptr);
    EXPECT_EQ(GetRemoteNotificationError(), "unknown error");
    ClearReceivedNotifications();
}

TEST(DeviceNotifications, CalendarTablesFollowTheSystemVersion)
{
    const struct
    {
        const char* version;
        size_t count;
    } cases[] = {{"3.1.3", 7}, {"3.9", 7}, {"4.0", 11}, {"4", 11}, {"10.2", 11}, {"", 7}};
    for (const auto& test : cases)
    {
        const CalendarIdentifierTables tables = BuildCalendarIdentifierTables(test.version);
        EXPECT_EQ(tables.numbers.size(), test.count) << test.version;
        EXPECT_EQ(tables.numberOfIdentifier.size(), test.count) << test.version;
        EXPECT_EQ(tables.identifierOfNumber.size(), test.count) << test.version;
        // Numbers run from 0 without gaps, so the last one equals count minus one.
        EXPECT_EQ(tables.numbers.back(), int(test.count) - 1) << test.version;
    }
    const CalendarIdentifierTables tables = BuildCalendarIdentifierTables("4.0");
    EXPECT_EQ(tables.identifierOfNumber.at(0), "gregorian");
    EXPECT_EQ(tables.numberOfIdentifier.at("iso8601"), 10);
    EXPECT_LT(CompareSystemVersions("4.9", "4.10"), 0);
    EXPECT_EQ(CompareSystemVersions("4.0.0", "4"), 0);
    // The device's version is not fixed here, so only a non-empty table is checked.
    EXPECT_GT(GetCalendarIdentifierTables().numbers.size(), 0u);
}
