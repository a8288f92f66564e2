// Internal calls of VezudEngine.Random over the script generator (raw form: arithmetic on one global state).

#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
float Random_Range(float min, float max)
{
    return GetScriptingRandomGenerator().RangeFloat(min, max);
}

// The span is formed in unsigned 32 bits, so bounds of opposite signs far apart do not overflow.
int Random_RandomRangeInt(int min, int max)
{
    if (min == max)
        return min;
    const UInt32 next = GetScriptingRandomGenerator().NextUInt32();
    const UInt32 low = static_cast<UInt32>(min);
    const UInt32 high = static_cast<UInt32>(max);
    if (min < max)
        return static_cast<int>(low + next % (high - low));
    return static_cast<int>(low - next % (low - high));
}

float Random_get_value()
{
    return GetScriptingRandomGenerator().NextUnitFloat();
}

Vector3f Random_get_insideUnitSphere()
{
    return RandomPointInsideUnitSphere(GetScriptingRandomGenerator());
}

Vector3f Random_get_onUnitSphere()
{
    return RandomPointOnUnitSphere(GetScriptingRandomGenerator());
}
} // namespace

void RegisterRandomBindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Random, Range);
    VEZUD_BIND_RAW_INTERNAL_CALL(Random, RandomRangeInt);
    VEZUD_BIND_RAW_INTERNAL_CALL(Random, get_value);
    VEZUD_BIND_RAW_INTERNAL_CALL(Random, get_insideUnitSphere);
    VEZUD_BIND_RAW_INTERNAL_CALL(Random, get_onUnitSphere);
}
