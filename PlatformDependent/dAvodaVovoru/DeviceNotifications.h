// What the device hands the application about notifications: the local and remote notifications received, the
// remote-registration token and the text of a failed registration; and the calendar-identifier tables built at
// start-up. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Services/DeviceNotificationCenter.h"
#include "Platform/Services/ServiceVariant.h"
#include "Runtime/Utilities/Types.h"

struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true; // false when the alert says "show-view" false
    SInt32 badgeNumber = 0;
    std::string soundName;
    // Every top-level entry but "aps"; absent when there is none.
    std::optional<ServiceVariant> userInfo;
};

// The record a received notification dictionary makes: the "aps" payload's alert (a text, or a dictionary with
// "body" and "show-view"), "badge" and "sound"; every other key into the user info. Values of an unexpected kind
// are logged and left at the defaults.
RemoteNotificationRecord MakeRemoteNotificationRecord(const ServiceVariant& notification);

void AddLocalNotification(const LocalNotification& notification);
// A notification that is not a dictionary is logged and not recorded.
void AddRemoteNotification(const ServiceVariant& notification);
void SetDeviceToken(const std::vector<UInt8>& token);
// Null, or an empty description, records "unknown error".
void SetRemoteNotificationError(const std::string* localizedDescription);

const std::vector<LocalNotification>& GetReceivedLocalNotifications();
const std::vector<RemoteNotificationRecord>& GetReceivedRemoteNotifications();
// Null before any token.
const std::vector<UInt8>* GetDeviceToken();
const std::string& GetRemoteNotificationError();
// Forgets everything received (tests).
void ClearReceivedNotifications();

// The calendar identifiers by number: 0 to 6 always, 7 to 10 from system version "4.0" on.
struct CalendarIdentifierTables
{
    std::vector<int> numbers;
    std::map<std::string, int> numberOfIdentifier;
    std::map<int, std::string> identifierOfNumber;
};
CalendarIdentifierTables BuildCalendarIdentifierTables(const std::string& systemVersion);
// Built once from the system's version.
const CalendarIdentifierTables& GetCalendarIdentifierTables();
// Dotted versions compared number by number ("4.10" after "4.9", a missing part counts as 0): below 0, 0, above 0.
int CompareSystemVersions(const std::string& a, const std::string& b);
