// Internal calls of VezudEngine.Time over the time manager. The getters are short reads in the raw form; before
// the global managers are loaded they answer 0.

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
float Time_get_time()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0F;
}

float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

float Time_get_smoothDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetSmoothDeltaTime() : 0.0F;
}

float Time_get_fixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0F;
}

int Time_get_frameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0F;
}

float Time_get_timeScale()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetTimeScale() : 0.0F;
}

// 100 and above is refused with an error (so this one logs and stays in the default form).
void Time_set_timeScale(float scale)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetScale(scale);
}
} // namespace

void RegisterTimeBindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_time);
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_deltaTime);
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_smoothDeltaTime);
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_fixedDeltaTime);
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_frameCount);
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_realtimeSinceStartup);
    VEZUD_BIND_RAW_INTERNAL_CALL(Time, get_timeScale);
    VEZUD_BIND_INTERNAL_CALL(Time, set_timeScale);
}
