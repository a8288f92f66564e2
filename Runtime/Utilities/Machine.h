#pragma once

// Online processors, at least 1.
int GetProcessorCount();
// Physical memory in megabytes; 0 when unknown (asked again next time).
int GetPhysicalMemoryMB();
