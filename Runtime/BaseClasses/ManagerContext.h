#pragma once

class GameManager;

// The process-wide table of the engine's managers by fixed index, with the class ID belonging to each
// index (-1 when no class of that name is in the build). A manager can be absent: callers check for null.
// Main thread only.
class ManagerContext
{
public:
    enum
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kRenderManager = 6,
        kTimeManager = 7,
        kAnimationManager = 8,
        kDelayedCallManager = 9,
        kPhysicsManager = 10,
        kBuildSettings = 11,
        kNotificationManager = 12,
        kQualitySettings = 13,
        kResourceManager = 14,
        kNetworkManager = 15,
        kMasterServerInterface = 16,
        kNavMeshLayers = 17,
        kGlobalManagerCount = 18,
        kScene = 18,
        kRenderSettings = 19,
        kHaloManager = 20,
        kLightmapSettings = 21,
        kNavMeshSettings = 22,
        kManagerCount = 23,
    };

    static ManagerContext& Instance();
    // The class name looked up for an index; null outside the table.
    static const char* GetManagerClassName(int index);

    // Null for an empty slot and for an index outside the table.
    GameManager* GetManager(int index) const;
    void SetManager(int index, GameManager* manager);
    int GetManagerClassID(int index) const;
    // Looks up the class ID of every index by its class name; called right after the class registry is built.
    void InitializeClassIDs();

private:
    GameManager* m_Managers[kManagerCount] = {};
    int m_ManagerClassIDs[kManagerCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

inline GameManager* ManagerAtIndex(int index)
{
    return ManagerContext::Instance().GetManager(index);
}
