#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The project's user tags and layer names. It keeps no state: reading fills the process-wide tables of
// Tags.h, writing reads them.
class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, 78, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TagManager(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }

    virtual void LevelLoaded(int) {}
};
