/*
 * Holds the single process-wide ManagerContext in a namespace-scope static and backs its
 * index-based accessors with a fixed table of class names. Each accessor checks the index against
 * kManagerCount: getters return null or -1 outside it, and SetManager ignores such indices.
 * InitializeClassIDs resolves every name through ClassNameToID, so it can only give useful IDs
 * once the class registry answers those lookups.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
// Entries match the enum by position (index 18 is "Scene", kScene), so the table must list exactly
// kManagerCount names in enum order; inserting or reordering one shifts every name and class ID
// after it.
const char* const kManagerClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",        "InputManager",       "TagManager",      "AudioManager",
    "ScriptMapper",          "MonoManager",        "RenderManager",   "TimeManager",
    "AnimationManager",      "DelayedCallManager", "PhysicsManager",  "BuildSettings",
    "NotificationManager",   "QualitySettings",    "ResourceManager", "NetworkManager",
    "MasterServerInterface", "NavMeshLayers",      "Scene",           "RenderSettings",
    "HaloManager",           "LightmapSettings",   "NavMeshSettings",
};

// Constant-initialised: usable from any static initialiser.
ManagerContext s_Context;
} // namespace

ManagerContext& ManagerContext::Instance()
{
    return s_Context;
}

const char* ManagerContext::GetManagerClassName(int index)
{
    return index >= 0 && index < kManagerCount ? kManagerClassNames[index] : nullptr;
}

GameManager* ManagerContext::GetManager(int index) const
{
    return index >= 0 && index < kManagerCount ? m_Managers[index] : nullptr;
}

void ManagerContext::SetManager(int index, GameManager* manager)
{
    if (index >= 0 && index < kManagerCount)
        m_Managers[index] = manager;
}

int ManagerContext::GetManagerClassID(int index) const
{
    return index >= 0 && index < kManagerCount ? m_ManagerClassIDs[index] : -1;
}

void ManagerContext::InitializeClassIDs()
{
    for (int& classID : m_ManagerClassIDs)
        classID = -1;
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = ClassNameToID(kManagerClassNames[i]);
}
