/*
 * Measures seconds from the first call: call_once records the start exactly once even when threads
 * race, and later calls subtract it from steady_clock's current time.
 */
#include "Runtime/Utilities/Clock.h"

#include <chrono>
#include <mutex>

double GetTimeSinceStartup()
{
    static std::once_flag started;
    static std::chrono::steady_clock::time_point start;
    std::call_once(started, [] { start = std::chrono::steady_clock::now(); });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
