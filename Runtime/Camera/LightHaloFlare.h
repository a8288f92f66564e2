#pragma once

// What a light asks of the halo and flare managers. They are not in this build yet: no halo handle is ever
// given (0, so a light has no halo) and no flare slot (-1).
inline int AcquireLightHaloHandle()
{
    return 0;
}
inline void ReleaseLightHaloHandle(int) {}
inline int AcquireLightFlareHandle()
{
    return -1;
}
inline void ReleaseLightFlareHandle(int) {}
