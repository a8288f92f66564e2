#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// Registers the player's classes once per test process (the registry is process-wide) and looks up the
// manager context's class IDs.
inline void RegisterPlayerClassesOnce()
{
    static const bool s_Registered = []
    {
        RegisterAllClasses();
        InitializeClassRegistry();
        ManagerContext::Instance().InitializeClassIDs();
        return true;
    }();
    (void)s_Registered;
}
