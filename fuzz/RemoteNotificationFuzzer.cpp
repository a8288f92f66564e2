// Reads arbitrary bytes as a remote-notification payload (JSON) and takes an accepted dictionary apart into its
// record. A refused text names its reason; an accepted one never nests deeper than the limit.

#include <algorithm>
#include <cstdint>
#include <string>

#include "Platform/Services/ServiceVariant.h"
#include "PlatformDependent/dAvodaVovoru/DeviceNotifications.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void Quiet(LogType, const char*, void*) {}

int Depth(const ServiceVariant& value)
{
    int deepest = 0;
    if (value.GetKind() == ServiceVariant::kDictionary)
        for (const auto& entry : value.GetDictionary())
            deepest = std::max(deepest, Depth(entry.second));
    else if (value.GetKind() == ServiceVariant::kArray)
        for (const ServiceVariant& item : value.GetArray())
            deepest = std::max(deepest, Depth(item));
    else
        return 0;
    return deepest + 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    SetConsoleHook(&Quiet, nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    ServiceVariant payload;
    std::string error;
    if (!ServiceVariant::FromJSON(text, payload, error))
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (Depth(payload) > ServiceVariant::kMaxDepth)
        __builtin_trap();
    AddRemoteNotification(payload);
    ClearReceivedNotifications();
    return 0;
}
