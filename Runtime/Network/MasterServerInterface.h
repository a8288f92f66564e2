#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The client of a master server. Idle in this build: it has no fields, and its update and quit hook do nothing
// until host registration and host lists arrive.
class MasterServerInterface : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155, false)
public:
    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }
};
