#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

class LODGroup;
struct CameraCullData;

constexpr int kMaximumLODLevels = 8;

// One registered group's precomputed distances.
struct LODGroupData
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr = 0.0f;
    float lodDistances[kMaximumLODLevels] = {};
    int lodCount = 0;
    float fadeDistance = 0.0f;
    LODGroup* group = nullptr;
};

// The process-wide table of active LOD groups and, per camera, which of their levels are drawn. Entry 0 is
// reserved: its mask stays 0 (a disabled group's renderers use it and are never drawn).
class LODGroupManager
{
public:
    LODGroupManager();

    // Appends an entry for the group; answers its index.
    int AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Moves the last entry into the hole and tells its group (and the group's renderers) the new index.
    void RemoveLODGroup(int index);
    void UpdateLODGroupParameters(int index, const LODGroup& group, const Vector3f& worldReferencePoint,
                                  float worldSize);
    void UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint);

    // The selected-level masks for the camera of the data, indexed by group index.
    const UInt8* ComputeLODMasks(const CameraCullData& data);
    // The cross-fade value of a renderer of the given levels in the group.
    float GetLODFade(int index, UInt32 rendererMask) const;

    // From the quality level.
    void SetLODSettings(float bias, int maximumLevel);
    float GetLODBias() const { return m_LODBias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    // Entries including the reserved one.
    int GetEntryCount() const { return int(m_Groups.size()); }
    const LODGroupData& GetEntry(int index) const { return m_Groups[size_t(index)]; }

private:
    std::vector<UInt8, STLAllocator<UInt8, kMemRenderer>> m_SelectedMasks;
    std::vector<float, STLAllocator<float, kMemRenderer>> m_Fades;
    std::vector<LODGroupData, STLAllocator<LODGroupData, kMemRenderer>> m_Groups;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

// Made at the LOD group class's start, or earlier when the quality settings apply their level first; destroyed
// at the class's cleanup, so a restarted engine starts from the defaults.
LODGroupManager& GetLODGroupManager();
void DestroyLODGroupManager();
