#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The assets a level's shared-assets file lists for loading ahead of the level. The list itself keeps
// nothing alive: the unused-asset collection does not follow it.
class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject, 150, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    PreloadData(MemoryLabel label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    bool SkipsReferenceScan() const override { return true; }

    std::vector<PPtr<Object>> m_Assets;
};
