#pragma once

// What a light asks of the flare manager. It is not in this build yet: no flare slot is ever given (-1).
inline int AcquireLightFlareHandle()
{
    return -1;
}
inline void ReleaseLightFlareHandle(int) {}
