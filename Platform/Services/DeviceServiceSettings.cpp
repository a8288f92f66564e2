/*
 * Holds the process-wide device-service settings and fills them from JSON text.
 * LoadDeviceServiceSettings parses with a depth limit, copies the current settings, lets a Reader
 * check each top-level section against its allowed keys and value kinds, and writes the copy back
 * only when every section passed, so a refused text changes nothing. Absent keys leave the current
 * value in place, while a list that is given replaces the old list as a whole. Errors are the
 * dotted path of the offending field followed by the reason.
 */
#include "Platform/Services/DeviceServiceSettings.h"
#include "Runtime/Utilities/File.h"

#include "Platform/Services/JsonFieldReader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace
{
typedef nlohmann::ordered_json Json;

// A function-local static, created on first use and shared by every function below.
DeviceServiceSettings& Settings()
{
    static DeviceServiceSettings settings;
    return settings;
}

struct Reader : JsonFieldReader<Json>
{
    bool Number(const Json& object, const char* key, const std::string& path, double& value)
    {
        // An absent key is not an error: the target keeps its value and true is returned.
        if (!object.contains(key))
            return true;
        if (!object[key].is_number())
            return Fail(path + "." + key, "must be a number");
        value = object[key].get<double>();
        return true;
    }

    bool Integer(const Json& object, const char* key, const std::string& path, int32_t& value)
    {
        if (!object.contains(key))
            return true;
        // Only JSON integers within int32_t pass, so 1.5 and 3000000000 are both refused before
        // get<int32_t> is reached.
        if (!object[key].is_number_integer() || object[key].get<int64_t>() < INT32_MIN ||
            object[key].get<int64_t>() > INT32_MAX)
            return Fail(path + "." + key, "must be a 32-bit whole number");
        value = object[key].get<int32_t>();
        return true;
    }

    bool Variant(const Json& json, const std::string& path, ServiceVariant& value)
    {
        std::string message;
        // The subtree is dumped back to text and parsed by ServiceVariant::FromJSON, so its rules
        // on null and nesting apply and its messages appear under this path, e.g.
        // notifications.remote[0]: null is not a value.
        if (!ServiceVariant::FromJSON(json.dump(), value, message))
            return Fail(path, message);
        return true;
    }

    bool Hex(const std::string& digits, const std::string& path, std::vector<uint8_t>& bytes)
    {
        ServiceVariant data;
        std::string message;
        // Reuses the $data decoding of ServiceVariant by wrapping the digits as {"$data": digits}:
        // "00ff" becomes the bytes 0 and 255, and an odd count such as "abc" fails with that
        // parser's message.
        if (!ServiceVariant::FromJSON(Json({{"$data", digits}}).dump(), data, message))
            return Fail(path, message);
        bytes = data.GetData();
        return true;
    }

    bool URLOpening(const Json& json, URLOpeningSettings& settings)
    {
        return OnlyKeys(json, "urlOpening", {"launcher"}) && Text(json, "launcher", "urlOpening", settings.launcher);
    }

    bool Camera(const Json& json, CameraSettings& settings)
    {
        const std::string path = "camera";
        // The chain stops at the first failing field because of ||, so the recorded error names
        // that field.
        if (!OnlyKeys(json, path, {"available", "devices", "presets", "delivers", "frameWidth", "frameHeight"}) ||
            !Bool(json, "available", path, settings.captureAvailable) ||
            !Bool(json, "delivers", path, settings.delivers) ||
            !Integer(json, "frameWidth", path, settings.frameWidth) ||
            !Integer(json, "frameHeight", path, settings.frameHeight))
            return false;
        // Checked after reading, so a size kept from earlier settings is tested too, and the
        // message names the section rather than the field.
        if (settings.frameWidth < 0 || settings.frameHeight < 0 || settings.frameWidth > 4096 ||
            settings.frameHeight > 4096)
            return Fail(path, "frame sizes are 0 to 4096");
        if (json.contains("devices"))
        {
            if (!json["devices"].is_array())
                return Fail(path + ".devices", "must be a list");
            // Clearing before the loop makes the given list replace the current devices; an empty
            // list leaves none.
            settings.devices.clear();
            for (size_t i = 0; i < json["devices"].size(); ++i)
            {
                const Json& item = json["devices"][i];
                const std::string itemPath = path + ".devices[" + std::to_string(i) + "]";
                CameraDeviceDescription device;
                if (!OnlyKeys(item, itemPath, {"name", "front"}) || !Text(item, "name", itemPath, device.name) ||
                    !Bool(item, "front", itemPath, device.frontFacing))
                    return false;
                settings.devices.push_back(device);
            }
        }
        if (json.contains("presets"))
        {
            if (!json["presets"].is_array())
                return Fail(path + ".presets", "must be a list");
            // Every preset is first marked refused, so only listed entries end up accepted: [0, 2]
            // accepts presets 0 and 2 and refuses the rest, and a repeated entry changes nothing.
            for (bool& accepted : settings.presetAccepted)
                accepted = false;
            for (const Json& entry : json["presets"])
            {
                // Entries must be integers from 0 up to but not including
                // kCameraSessionPresetCount; the range test runs before the value indexes
                // presetAccepted.
                if (!entry.is_number_integer() || entry.get<int64_t>() < 0 ||
                    entry.get<int64_t>() >= kCameraSessionPresetCount)
                    return Fail(path + ".presets", "entries are 0 to 3");
                settings.presetAccepted[entry.get<int>()] = true;
            }
        }
        return true;
    }

    bool Ads(const Json& json, AdSettings& settings)
    {
        const std::string path = "ads";
        if (!OnlyKeys(json, path, {"source", "timeout", "actionSeconds", "identifiers"}) ||
            !Text(json, "source", path, settings.sourceURL) ||
            !Number(json, "timeout", path, settings.timeoutSeconds) ||
            !Number(json, "actionSeconds", path, settings.actionSeconds) ||
            !Integer(json, "identifiers", path, settings.identifiers))
            return false;
        // Only identifiers is range-checked here; the two durations are taken as given.
        if (settings.identifiers < 0 || settings.identifiers > 2)
            return Fail(path + ".identifiers", "is 0, 1 or 2");
        return true;
    }

    bool GameService(const Json& json, GameServiceSettings& settings)
    {
        const std::string path = "gameService";
        std::string authentication;
        if (!OnlyKeys(
                json, path,
                {"authentication", "playerID", "alias", "underage", "latency", "fail", "available", "systemVersion"}) ||
            !Text(json, "authentication", path, authentication) || !Text(json, "playerID", path, settings.playerID) ||
            !Text(json, "alias", path, settings.alias) || !Bool(json, "underage", path, settings.underage) ||
            !Number(json, "latency", path, settings.latencySeconds) ||
            !Bool(json, "available", path, settings.available) ||
            !Text(json, "systemVersion", path, settings.systemVersion))
            return false;
        // authentication starts empty, so a missing key or an empty text keeps the current mode,
        // while any other unrecognised text is refused.
        if (authentication == "succeeds")
            settings.authentication = GameServiceSettings::kAuthenticationSucceeds;
        else if (authentication == "refused")
            settings.authentication = GameServiceSettings::kAuthenticationRefused;
        else if (authentication == "never")
            settings.authentication = GameServiceSettings::kAuthenticationNeverAnswers;
        else if (!authentication.empty())
            return Fail(path + ".authentication", "is \"succeeds\", \"refused\" or \"never\"");
        if (json.contains("fail"))
        {
            const std::string failPath = path + ".fail";
            if (!OnlyKeys(json["fail"], failPath, {"domain", "code", "description"}) ||
                !Text(json["fail"], "domain", failPath, settings.failure.domain) ||
                !Integer(json["fail"], "code", failPath, settings.failure.code) ||
                !Text(json["fail"], "description", failPath, settings.failure.description))
                return false;
            // The presence of fail is what turns failRequests on; failure fields it omits keep
            // their current values.
            settings.failRequests = true;
        }
        return true;
    }

    bool Plugins(const Json& json, PluginSettings& settings)
    {
        const std::string path = "plugins";
        if (!OnlyKeys(json, path,
                      {"alertPressesOther", "promptCancels", "promptTexts", "photoPicked", "pushServiceError",
                       "enabledNotificationTypes"}) ||
            !Bool(json, "alertPressesOther", path, settings.alertPressesOther) ||
            !Bool(json, "promptCancels", path, settings.promptCancels) ||
            !Bool(json, "photoPicked", path, settings.photoPicked) ||
            !Text(json, "pushServiceError", path, settings.pushServiceError) ||
            !Integer(json, "enabledNotificationTypes", path, settings.enabledNotificationTypes))
            return false;
        if (json.contains("promptTexts"))
        {
            if (!json["promptTexts"].is_array())
                return Fail(path + ".promptTexts", "must be a list of texts");
            // A given promptTexts list replaces the current one, and any entry that is not a text
            // refuses the whole section.
            settings.promptTexts.clear();
            for (const Json& text : json["promptTexts"])
            {
                if (!text.is_string())
                    return Fail(path + ".promptTexts", "must be a list of texts");
                settings.promptTexts.push_back(text.get<std::string>());
            }
        }
        return true;
    }

    bool Notifications(const Json& json, NotificationSettings& settings)
    {
        const std::string path = "notifications";
        if (!OnlyKeys(json, path, {"local", "remote", "deviceToken", "registrationError"}))
            return false;
        if (json.contains("local"))
        {
            if (!json["local"].is_array())
                return Fail(path + ".local", "must be a list");
            // Cleared first, so the listed notifications replace those already in the settings.
            settings.localNotifications.clear();
            for (size_t i = 0; i < json["local"].size(); ++i)
            {
                const Json& item = json["local"][i];
                const std::string itemPath = path + ".local[" + std::to_string(i) + "]";
                ScheduledLocalNotification notification;
                if (!OnlyKeys(item, itemPath, {"after", "body", "action", "sound", "badge", "userInfo"}) ||
                    !Number(item, "after", itemPath, notification.fireAfterSeconds) ||
                    !Text(item, "body", itemPath, notification.alertBody) ||
                    !Text(item, "action", itemPath, notification.alertAction) ||
                    !Text(item, "sound", itemPath, notification.soundName) ||
                    !Integer(item, "badge", itemPath, notification.badgeNumber))
                    return false;
                // userInfo goes through ServiceVariant rather than the typed readers, so
                // ServiceVariant's rules decide what it may hold.
                if (item.contains("userInfo") &&
                    !Variant(item["userInfo"], itemPath + ".userInfo", notification.userInfo))
                    return false;
                settings.localNotifications.push_back(std::move(notification));
            }
        }
        if (json.contains("remote"))
        {
            if (!json["remote"].is_array())
                return Fail(path + ".remote", "must be a list");
            settings.remoteNotifications.clear();
            for (size_t i = 0; i < json["remote"].size(); ++i)
            {
                ServiceVariant payload;
                const std::string itemPath = path + ".remote[" + std::to_string(i) + "]";
                // Each remote payload must be a JSON object before it is converted, so [3] fails
                // here with must be an object.
                if (!json["remote"][i].is_object())
                    return Fail(itemPath, "must be an object");
                if (!Variant(json["remote"][i], itemPath, payload))
                    return false;
                settings.remoteNotifications.push_back(std::move(payload));
            }
        }
        if (json.contains("deviceToken"))
        {
            std::string digits;
            if (!Text(json, "deviceToken", path, digits) || !Hex(digits, path + ".deviceToken", settings.deviceToken))
                return false;
            settings.hasDeviceToken = true;
        }
        if (json.contains("registrationError"))
        {
            if (!Text(json, "registrationError", path, settings.registrationError))
                return false;
            // hasDeviceToken and registrationFails follow from the keys being present, not their
            // values: "registrationError": "" still makes registration fail.
            settings.registrationFails = true;
        }
        return true;
    }
};
} // namespace

DeviceServiceSettings& GetDeviceServiceSettings()
{
    return Settings();
}

void ResetDeviceServiceSettings()
{
    Settings() = DeviceServiceSettings();
}

bool LoadDeviceServiceSettings(const std::string& text, std::string& error)
{
    // Nesting is bounded while parsing, so no later step recurses deeply.
    bool tooDeep = false;
    // Once tooDeep is set the callback returns false for every later event, so the parser discards
    // what it builds; the flag is tested before is_discarded so the depth message wins over the
    // invalid-JSON one.
    const Json::parser_callback_t limit = [&](int level, Json::parse_event_t event, Json&)
    {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            level >= ServiceVariant::kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // Exceptions are turned off, so malformed text yields a discarded value instead of throwing.
    const Json json = Json::parse(text, limit, false);
    if (tooDeep)
    {
        error = "the device-service settings are nested too deeply";
        return false;
    }
    if (json.is_discarded())
    {
        error = "the device-service settings are not valid JSON";
        return false;
    }
    // Works on a copy of the current settings, not the defaults, so absent sections keep what an
    // earlier load set.
    DeviceServiceSettings settings = Settings();
    Reader reader;
    // OnlyKeys also refuses a top level that is not an object: [] gives settings: must be an
    // object.
    bool ok =
        reader.OnlyKeys(json, "settings", {"urlOpening", "notifications", "camera", "ads", "gameService", "plugins"});
    // Sections are read in this fixed order and the first failure skips the rest, leaving its
    // message in reader.error.
    if (ok && json.contains("urlOpening"))
        ok = reader.URLOpening(json["urlOpening"], settings.urlOpening);
    if (ok && json.contains("notifications"))
        ok = reader.Notifications(json["notifications"], settings.notifications);
    if (ok && json.contains("camera"))
        ok = reader.Camera(json["camera"], settings.camera);
    if (ok && json.contains("ads"))
        ok = reader.Ads(json["ads"], settings.ads);
    if (ok && json.contains("gameService"))
        ok = reader.GameService(json["gameService"], settings.gameService);
    if (ok && json.contains("plugins"))
        ok = reader.Plugins(json["plugins"], settings.plugins);
    if (!ok)
    {
        error = reader.error;
        return false;
    }
    // Reached only when every section passed, so a failed load leaves the shared settings as they
    // were.
    Settings() = std::move(settings);
    return true;
}

bool LoadDeviceServiceSettingsFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!ReadFileIntoString(text, path))
    {
        // A read failure names the path inside its own message; a parse or field failure gets the
        // path as a prefix instead, as in path: urlOpening.launcher: must be a text.
        error = "cannot read the device-service settings " + path;
        return false;
    }
    if (!LoadDeviceServiceSettings(text, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}
