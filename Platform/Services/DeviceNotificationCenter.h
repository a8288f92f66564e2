#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/ServiceVariant.h"

// A local notification as the device delivers it.
struct LocalNotification
{
    double fireTime = 0; // seconds on the clock the schedule runs on
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int32_t badgeNumber = 0;
    ServiceVariant userInfo;
};

// The device's side of notifications: local notifications scheduled on a clock, and remote notifications, the
// registration token or its failure waiting to be handed to the application. Any thread may post; the shell takes
// what is due once a repaint.
class DeviceNotificationCenter
{
public:
    struct Delivery
    {
        std::vector<LocalNotification> localNotifications;
        std::vector<ServiceVariant> remoteNotifications;
        bool hasDeviceToken = false;
        std::vector<uint8_t> deviceToken;
        bool registrationFailed = false;
        std::string registrationError;
    };

    // Schedules the settings' local notifications from now and posts their remote notifications, token and
    // failure.
    void Start(const NotificationSettings& settings, double now);
    void ScheduleLocalNotification(const ScheduledLocalNotification& notification, double now);
    void PostRemoteNotification(const ServiceVariant& payload);
    void PostDeviceToken(const std::vector<uint8_t>& token);
    void PostRegistrationError(const std::string& description);
    // What is due at now (local notifications in fire-time order), taken out.
    Delivery TakeDue(double now);
    void Clear();

private:
    std::mutex m_Mutex;
    std::vector<LocalNotification> m_Scheduled;
    Delivery m_Pending;
};

DeviceNotificationCenter& GetDeviceNotificationCenter();
