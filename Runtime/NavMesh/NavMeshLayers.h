#pragma once

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// One navigation layer: its name, its traversal cost, and which of the two may be edited (bit 0 the name, bit 1
// the cost); fields that may not carry the not-editable flag in the type tree.
struct NavMeshLayerData
{
    std::string name;
    float cost = 1.0f;
    int editType = 3;

    DECLARE_SERIALIZE_TYPE(NavMeshLayerData)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", (editType & 1) != 0 ? kNoTransferFlags : kNotEditableMask);
        transfer.Transfer(cost, "cost", (editType & 2) != 0 ? kNoTransferFlags : kNotEditableMask);
        transfer.Transfer(editType, "editType", kHideInEditorMask | kNotEditableMask);
    }
};

// The project's 32 navigation layers, read with the other project settings. Nothing in the player reads them:
// the costs stay with the project's data.
class NavMeshLayers : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager, 126, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kBuiltinLayerCount = 3;

    NavMeshLayers(MemoryLabel label, ObjectCreationMode mode);

    // Default, Not Walkable and Jump, then user layers of cost 1 whose names stay as they are.
    void ResetToDefaults() override;

    // Null outside 0 to 31.
    const NavMeshLayerData* GetLayer(int index) const;
    NavMeshLayerData* GetLayer(int index);

private:
    NavMeshLayerData m_Layers[kLayerCount];
};
