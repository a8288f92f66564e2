/*
 * Hands a web address to the configured launcher only after CheckURLForLaunch accepts it and the
 * settings are not headless. Each outcome is logged with a printable form of the address: refusals
 * as warnings, launch failures as errors, and headless skips and successful opens as plain lines.
 */
#include "PlatformDependent/dAvodaVovoru/OpenURL.h"

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/URLLauncher.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The address as it may appear in the log: control characters and quotes escaped, long ones cut.
std::string Printable(const std::string& url)
{
    std::string text;
    for (unsigned char c : url)
    {
        // The length is checked before each character, so an escape added at 199 can carry the
        // text to 203 before the ellipsis.
        if (text.size() >= 200)
        {
            text += "...";
            break;
        }
        // Escaping quotes and backslashes keeps the address unambiguous inside the quoted log
        // text; a newline becomes \x0A.
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\')
            text += Format("\\x%02X", c);
        else
            text += char(c);
    }
    return text;
}
} // namespace

void OpenURL(const std::string& url)
{
    if (const char* reason = CheckURLForLaunch(url))
    {
        WarningString(Format("OpenURL: \"%s\" is not opened: %s", Printable(url).c_str(), reason));
        return;
    }
    const URLOpeningSettings& settings = GetDeviceServiceSettings().urlOpening;
    if (settings.headless)
    {
        LogString(Format("OpenURL: \"%s\" is not opened: no desktop (headless)", Printable(url).c_str()));
        return;
    }
    std::string error;
    if (!SpawnURLLauncher(settings.launcher, url, error))
    {
        ErrorString(Format("OpenURL: \"%s\" is not opened: %s", Printable(url).c_str(), error.c_str()));
        return;
    }
    LogString(Format("OpenURL: opening \"%s\" with %s", Printable(url).c_str(), settings.launcher.c_str()));
}
