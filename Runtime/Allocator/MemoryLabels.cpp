/*
 * Builds the label name table from the same list as the header, in index order: the normal names,
 * then the separator, then each name with a Temp suffix.
 */
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
const char* const kLabelNames[kMemLabelCount] = {
#define VEZUD_LABEL_NAME(name) #name,
    VEZUD_MEMORY_LABELS(VEZUD_LABEL_NAME)
#undef VEZUD_LABEL_NAME
        "MemLabelSeperator",
#define VEZUD_LABEL_TEMP_NAME(name) #name "Temp",
    VEZUD_MEMORY_LABELS(VEZUD_LABEL_TEMP_NAME)
#undef VEZUD_LABEL_TEMP_NAME
};
} // namespace

const char* GetMemoryLabelName(MemoryLabel label)
{
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    return kLabelNames[label];
}
