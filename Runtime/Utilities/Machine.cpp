/*
 * Reports processor count and physical memory from the operating system, caching the memory size
 * once found.
 */
#include "Runtime/Utilities/Machine.h"

#include <atomic>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
std::atomic<int> g_PhysicalMemoryMB{0};
} // namespace

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

int GetPhysicalMemoryMB()
{
    int cached = g_PhysicalMemoryMB.load();
    if (cached != 0)
        return cached;
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    long long kilobytes = 0;
    // Each /proc/meminfo line reads as a name and a kilobyte count; the rest of the line is
    // skipped.
    while (meminfo >> name >> kilobytes)
    {
        if (name == "MemTotal:")
        {
            // Shifting by 10 divides by 1024: 16384000 kB gives 16000 MB.
            int megabytes = int(kilobytes >> 10);
            g_PhysicalMemoryMB.store(megabytes);
            return megabytes;
        }
        meminfo.ignore(256, '\n');
    }
    return 0;
}
