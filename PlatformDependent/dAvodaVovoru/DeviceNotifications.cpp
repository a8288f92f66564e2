/*
 * Keeps, in one process-wide store made on first use, what the device reports about notifications:
 * received local notifications, remote ones turned into records, the registration token and the
 * latest registration error. The Add and Set functions write the store, the Get functions return
 * references into it, and ClearReceivedNotifications resets it. MakeRemoteNotificationRecord reads
 * alert, badge and sound from the "aps" entry and copies the other top-level entries into the user
 * info. The calendar identifier tables get seven or eleven entries, depending on how
 * CompareSystemVersions ranks the system version against "4.0".
 */
#include "PlatformDependent/dAvodaVovoru/DeviceNotifications.h"

#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// hasToken is kept apart from token so that a registration with an empty token still counts as
// received.
struct ReceivedNotifications
{
    std::vector<LocalNotification> local;
    std::vector<RemoteNotificationRecord> remote;
    bool hasToken = false;
    std::vector<UInt8> token;
    std::string error;
};

ReceivedNotifications& Received()
{
    // A function-local static, so the store is made on first use rather than at static
    // initialisation, and every function here shares the one instance.
    static ReceivedNotifications received;
    return received;
}

// Text and dictionary entries of the wrong kind are logged and leave their field at its default.
// The badge goes through IntValue, which in the tests turns "7" into 7.
void TakeApsPayload(const ServiceVariant& payload, RemoteNotificationRecord& record)
{
    if (!payload.IsDictionary())
    {
        WarningString("Remote notification: \"aps\" is not a dictionary; ignored");
        return;
    }
    if (const ServiceVariant* alert = payload.Find("alert"))
    {
        if (alert->IsDictionary())
        {
            if (const ServiceVariant* body = alert->Find("body"))
            {
                if (body->IsText())
                    record.alertBody = body->GetText();
                else
                    WarningString("Remote notification: the alert's \"body\" is not a text; ignored");
            }
            // BoolValue is applied whatever the entry's kind; the tests show a 0 turning the
            // action off.
            if (const ServiceVariant* showView = alert->Find("show-view"))
                record.hasAction = showView->BoolValue();
        }
        else if (alert->IsText())
            record.alertBody = alert->GetText();
        else
            WarningString("Remote notification: \"alert\" is neither a text nor a dictionary; ignored");
    }
    if (const ServiceVariant* badge = payload.Find("badge"))
        record.badgeNumber = badge->IntValue();
    if (const ServiceVariant* sound = payload.Find("sound"))
    {
        if (sound->IsText())
            record.soundName = sound->GetText();
        else
            WarningString("Remote notification: \"sound\" is not a text; ignored");
    }
}
} // namespace

RemoteNotificationRecord MakeRemoteNotificationRecord(const ServiceVariant& notification)
{
    RemoteNotificationRecord record;
    // "aps" is consumed wherever it sits, so first, aps, last leaves user info keys first,last in
    // that order.
    for (const auto& [key, value] : notification.GetDictionary())
    {
        if (key == "aps")
        {
            TakeApsPayload(value, record);
            continue;
        }
        if (!record.userInfo)
            record.userInfo = ServiceVariant::MakeDictionary();
        record.userInfo->GetDictionary().emplace_back(key, value);
    }
    return record;
}

void AddLocalNotification(const LocalNotification& notification)
{
    Received().local.push_back(notification);
}

void AddRemoteNotification(const ServiceVariant& notification)
{
    if (!notification.IsDictionary())
    {
        ErrorString("Remote notification: the notification is not a dictionary; ignored");
        return;
    }
    Received().remote.push_back(MakeRemoteNotificationRecord(notification));
}

void SetDeviceToken(const std::vector<UInt8>& token)
{
    Received().hasToken = true;
    Received().token = token;
}

void SetRemoteNotificationError(const std::string* localizedDescription)
{
    // Each failure overwrites the previous text; only ClearReceivedNotifications empties it.
    Received().error =
        localizedDescription != nullptr && !localizedDescription->empty() ? *localizedDescription : "unknown error";
}

const std::vector<LocalNotification>& GetReceivedLocalNotifications()
{
    return Received().local;
}

const std::vector<RemoteNotificationRecord>& GetReceivedRemoteNotifications()
{
    return Received().remote;
}

const std::vector<UInt8>* GetDeviceToken()
{
    // The pointer refers to the stored vector itself, so it shows any later token.
    return Received().hasToken ? &Received().token : nullptr;
}

const std::string& GetRemoteNotificationError()
{
    return Received().error;
}

void ClearReceivedNotifications()
{
    Received() = ReceivedNotifications();
}

int CompareSystemVersions(const std::string& a, const std::string& b)
{
    // Walks both strings one dot-separated part at a time. Inside a part, non-digits are skipped
    // and the value stops growing once it reaches 1000000000, so long runs cannot overflow. When
    // one string runs out, its parts read as 0. "4.0.0" against "4" compares 4 with 4, then 0 with
    // 0 twice, and gives 0. "4.9" against "4.10" compares 9 with 10 and gives -1.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        unsigned long long x = 0;
        unsigned long long y = 0;
        for (; i < a.size() && a[i] != '.'; ++i)
            if (a[i] >= '0' && a[i] <= '9' && x < 1000000000ULL)
                x = x * 10 + unsigned(a[i] - '0');
        for (; j < b.size() && b[j] != '.'; ++j)
            if (b[j] >= '0' && b[j] <= '9' && y < 1000000000ULL)
                y = y * 10 + unsigned(b[j] - '0');
        if (x != y)
            return x < y ? -1 : 1;
        if (i < a.size())
            ++i;
        if (j < b.size())
            ++j;
    }
    return 0;
}

CalendarIdentifierTables BuildCalendarIdentifierTables(const std::string& systemVersion)
{
    static const char* const kIdentifiers[] = {
        "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
        "japanese",  "roc",      "persian", "indian", "iso8601",
    };
    // The count must not exceed kIdentifiers' eleven entries; an empty version parses as 0 and
    // gets seven.
    const int count = CompareSystemVersions(systemVersion, "4.0") >= 0 ? 11 : 7;
    CalendarIdentifierTables tables;
    for (int number = 0; number < count; ++number)
    {
        tables.numbers.push_back(number);
        tables.numberOfIdentifier[kIdentifiers[number]] = number;
        tables.identifierOfNumber[number] = kIdentifiers[number];
    }
    return tables;
}

const CalendarIdentifierTables& GetCalendarIdentifierTables()
{
    // Built once; later calls return the same tables even if the version setting changes.
    static const CalendarIdentifierTables tables = BuildCalendarIdentifierTables(GetSystemVersion());
    return tables;
}
