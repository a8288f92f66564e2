#include "Platform/Services/NativePlugins.h"

// Unavailable: every entry point answers 0 (false, no text, no count) whatever it is given.
extern "C"
{
#define VEZUD_DEFINE_ENTRY_POINT(name)                                                                                 \
    intptr_t name()                                                                                                    \
    {                                                                                                                  \
        return 0;                                                                                                      \
    }
    VEZUD_DEVICE_SERVICE_ENTRY_POINTS(VEZUD_DEFINE_ENTRY_POINT)
    VEZUD_GAME_SERVICE_ENTRY_POINTS(VEZUD_DEFINE_ENTRY_POINT)
#undef VEZUD_DEFINE_ENTRY_POINT
}
