#pragma once

// Seconds since the first call, on the monotonic clock; any thread may call it.
double GetTimeSinceStartup();
