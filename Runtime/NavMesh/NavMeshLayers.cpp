/*
 * Holds the 32 navigation layers as a project-wide manager. Reset fills the three built-ins and
 * gives the user layers cost 1 and full editing. Serialization writes each layer under a key made
 * from its index.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(NavMeshLayers)

NavMeshLayers::NavMeshLayers(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void NavMeshLayers::ResetToDefaults()
{
    struct Builtin
    {
        const char* name;
        float cost;
        int editType;
    };
    // Edit type 2 leaves only the cost editable; 0 leaves neither field editable.
    static const Builtin kBuiltins[kBuiltinLayerCount] = {
        {"Default", 1.0f, 2}, {"Not Walkable", 1.0f, 0}, {"Jump", 2.0f, 2}};
    for (int i = 0; i < kBuiltinLayerCount; ++i)
    {
        m_Layers[i].name = kBuiltins[i].name;
        m_Layers[i].cost = kBuiltins[i].cost;
        m_Layers[i].editType = kBuiltins[i].editType;
    }
    // User layer names are not touched, and a fresh object has them empty.
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = 3;
    }
}

const NavMeshLayerData* NavMeshLayers::GetLayer(int index) const
{
    return index >= 0 && index < kLayerCount ? &m_Layers[index] : nullptr;
}

NavMeshLayerData* NavMeshLayers::GetLayer(int index)
{
    return index >= 0 && index < kLayerCount ? &m_Layers[index] : nullptr;
}

template <class TransferFunction> void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
    {
        // User keys restart at 0 from index 3, so index 31 is User Layer 28.
        const std::string key =
            i < kBuiltinLayerCount ? Format("Built-in Layer %d", i) : Format("User Layer %d", i - kBuiltinLayerCount);
        transfer.Transfer(m_Layers[i], key.c_str());
    }
}
IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)
