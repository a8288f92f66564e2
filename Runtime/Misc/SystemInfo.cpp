#include "Runtime/Misc/SystemInfo.h"

#include <unistd.h>

SInt32 GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<SInt32>(count) : 1;
}
