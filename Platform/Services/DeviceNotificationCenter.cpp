/*
 * Keeps local notifications in a list sorted by fire time, plus one pending Delivery of remote
 * notifications, device token and registration error, all behind one mutex so any thread may post.
 * TakeDue moves out the pending part with every scheduled notification whose fire time has passed
 * and leaves the rest. Start feeds a NotificationSettings in through the same schedule and post
 * calls.
 */
#include "Platform/Services/DeviceNotificationCenter.h"

#include <algorithm>

void DeviceNotificationCenter::Start(const NotificationSettings& settings, double now)
{
    for (const ScheduledLocalNotification& notification : settings.localNotifications)
        ScheduleLocalNotification(notification, now);
    for (const ServiceVariant& payload : settings.remoteNotifications)
        PostRemoteNotification(payload);
    if (settings.hasDeviceToken)
        PostDeviceToken(settings.deviceToken);
    if (settings.registrationFails)
        PostRegistrationError(settings.registrationError);
}

void DeviceNotificationCenter::ScheduleLocalNotification(const ScheduledLocalNotification& notification, double now)
{
    LocalNotification scheduled;
    // Negative delays are clamped, so they fire at now; now 100 with delays 2, 1 and 5 gives fire
    // times 102, 101 and 105.
    scheduled.fireTime = now + std::max(0.0, notification.fireAfterSeconds);
    scheduled.alertBody = notification.alertBody;
    scheduled.alertAction = notification.alertAction;
    scheduled.soundName = notification.soundName;
    scheduled.badgeNumber = notification.badgeNumber;
    scheduled.userInfo = notification.userInfo;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // upper_bound inserts after any equal fire time, so the list stays sorted and notifications
    // due together keep the order they were scheduled in.
    const auto position =
        std::upper_bound(m_Scheduled.begin(), m_Scheduled.end(), scheduled.fireTime,
                         [](double time, const LocalNotification& other) { return time < other.fireTime; });
    m_Scheduled.insert(position, std::move(scheduled));
}

void DeviceNotificationCenter::PostRemoteNotification(const ServiceVariant& payload)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.remoteNotifications.push_back(payload);
}

void DeviceNotificationCenter::PostDeviceToken(const std::vector<uint8_t>& token)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.hasDeviceToken = true;
    // A later token replaces one not yet taken.
    m_Pending.deviceToken = token;
}

void DeviceNotificationCenter::PostRegistrationError(const std::string& description)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.registrationFailed = true;
    m_Pending.registrationError = description;
}

DeviceNotificationCenter::Delivery DeviceNotificationCenter::TakeDue(double now)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Delivery delivery = std::move(m_Pending);
    // Resets the moved-from member to an empty Delivery so the next take starts from nothing.
    m_Pending = Delivery();
    // The first notification still in the future ends the due run; with fire times 101, 102 and
    // 105 at now 102 the first two are taken.
    const auto due = std::find_if(m_Scheduled.begin(), m_Scheduled.end(),
                                  [now](const LocalNotification& notification) { return notification.fireTime > now; });
    delivery.localNotifications.assign(std::make_move_iterator(m_Scheduled.begin()), std::make_move_iterator(due));
    m_Scheduled.erase(m_Scheduled.begin(), due);
    return delivery;
}

void DeviceNotificationCenter::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Scheduled.clear();
    m_Pending = Delivery();
}

DeviceNotificationCenter& GetDeviceNotificationCenter()
{
    static DeviceNotificationCenter center;
    return center;
}
