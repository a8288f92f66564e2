#pragma once

#include "Runtime/Utilities/Types.h"

// Number of processors of the machine (at least 1).
SInt32 GetProcessorCount();
