#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The scene's navigation: the navigation mesh asset it names goes to the navigation manager when the scene has
// loaded. The class's start-up and clean-up create and destroy that manager.
class NavMeshSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager, 196, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshSettings(MemoryLabel label, ObjectCreationMode mode);

    // Mode 0 in play mode does nothing; any other hands the scene's mesh to the manager.
    void OnAfterLoad(int mode) override;

    static void InitializeClass();
    static void CleanupClass();

    SInt32 GetNavMeshInstanceID() const { return m_NavMesh.GetInstanceID(); }

private:
    // A navigation mesh asset. Its class is not in this player, so whatever it names counts as no mesh.
    PPtr<Object> m_NavMesh;
};
