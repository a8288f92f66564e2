/*
 * Ties the navigation manager's life to the class's start-up and clean-up. After a load it clears
 * the manager's mesh, unless the load is mode 0 during play mode.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/NavMesh/NavMeshManager.h"

IMPLEMENT_OBJECT_CLASS(NavMeshSettings)

NavMeshSettings::NavMeshSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

template <class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_NavMesh, "m_NavMesh", "PPtr<NavMesh>");
}
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

void NavMeshSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // A mode 0 load in play mode keeps the crowd and its agents as they are.
    if (mode == 0 && IsInPlayMode())
        return;
    // No class here holds a navigation mesh: the scene has none, and its height maps with it.
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->LoadNavMesh(nullptr, nullptr);
}

void NavMeshSettings::InitializeClass()
{
    NavMeshManager::Create();
}

void NavMeshSettings::CleanupClass()
{
    NavMeshManager::Destroy();
}
