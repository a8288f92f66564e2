/*
 * Holds each LOD group's distances, selected levels and fade in three parallel arrays indexed by
 * the group's manager index. Slot 0 is a permanent empty entry, so index 0 can mean "no slot".
 * Groups are appended, and removed by moving the last entry into the gap and telling the moved
 * group its new index. For one camera, ComputeLODMasks picks each group's level, or two adjacent
 * levels during a crossfade, plus a fade weight. GetLODFade turns a renderer's level mask into its
 * fade. One instance is created on first use and lives until DestroyLODGroupManager.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"

LODGroupManager::LODGroupManager()
{
    // The placeholder slot 0, which is never computed or removed.
    m_SelectedMasks.push_back(0);
    m_Fades.push_back(0.0f);
    m_Groups.push_back(LODGroupData());
}

int LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_Groups.size());
    m_SelectedMasks.push_back(0);
    m_Fades.push_back(0.0f);
    m_Groups.push_back(LODGroupData());
    // Runs before the group pointer is stored; the index is already valid because all three arrays
    // grew.
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    m_Groups.back().group = &group;
    return index;
}

void LODGroupManager::RemoveLODGroup(int index)
{
    // Slot 0 and out-of-range indexes are ignored.
    if (index <= 0 || index >= int(m_Groups.size()))
        return;
    const size_t last = m_Groups.size() - 1;
    if (size_t(index) != last)
    {
        m_SelectedMasks[size_t(index)] = m_SelectedMasks[last];
        m_Fades[size_t(index)] = m_Fades[last];
        m_Groups[size_t(index)] = m_Groups[last];
        // The moved group learns its new index and refreshes its renderers.
        if (LODGroup* moved = m_Groups[size_t(index)].group)
            moved->SetManagerIndex(index);
    }
    m_SelectedMasks.pop_back();
    m_Fades.pop_back();
    m_Groups.pop_back();
}

void LODGroupManager::UpdateLODGroupParameters(int index, const LODGroup& group, const Vector3f& worldReferencePoint,
                                               float worldSize)
{
    if (index <= 0 || index >= int(m_Groups.size()))
        return;
    LODGroupData& data = m_Groups[size_t(index)];
    data.worldReferencePoint = worldReferencePoint;
    // Loaded data can skip the consistency check: only the first levels that fit the entry count.
    const int count = std::min(group.GetLODCount(), kMaximumLODLevels);
    float maxDistance = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Level i ends at the distance where the group's size over that distance drops to the
        // level's height. Size 2 with heights 0.6, 0.3 and 0.1 gives 3.33, 6.67 and 20, so
        // maxDistanceSqr is 400.
        data.lodDistances[i] = worldSize / group.GetLOD(i).screenRelativeHeight;
        maxDistance = std::max(maxDistance, data.lodDistances[i]);
    }
    data.lodCount = count;
    data.maxDistanceSqr = maxDistance * maxDistance;
    const float transition = group.GetScreenRelativeTransitionHeight();
    data.fadeDistance = 0.0f;
    if (transition > 1e-5f && count > 0)
    {
        const float h0 = group.GetLOD(0).screenRelativeHeight;
        // The fade band just beyond level 0's distance. With size 2, h0 = 0.6 and transition 0.1,
        // it is 2/0.5 - 2/0.6 ≈ 0.67.
        data.fadeDistance = worldSize / (h0 - transition) - worldSize / h0;
    }
}

void LODGroupManager::UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint)
{
    if (index > 0 && index < int(m_Groups.size()))
        m_Groups[size_t(index)].worldReferencePoint = worldReferencePoint;
}

const UInt8* LODGroupManager::ComputeLODMasks(const CameraCullData& data)
{
    // Perspective uses 2·tan(fov/2) and orthographic uses twice the orthographic size. Dividing by
    // the bias makes a larger bias push every switch farther away.
    float factor = data.orthographic ? 2.0f * data.orthographicSize
                                     : 2.0f * std::tan(data.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    factor /= m_LODBias;
    const int start = m_MaximumLODLevel;
    // Levels below the maximum level are skipped. A start at or past kMaximumLODLevels makes the
    // bit 0, so no level can be selected.
    const UInt32 startBit = start >= kMaximumLODLevels ? 0u : (1u << start);
    for (size_t index = 1; index < m_Groups.size(); ++index)
    {
        const LODGroupData& group = m_Groups[index];
        UInt32 mask = 0;
        float fade = 0.0f;
        UInt32 bit = startBit;
        if (data.orthographic)
        {
            // In orthographic mode the value compared against each level's distance does not
            // depend on the camera's position.
            const float c = factor;
            for (int i = start; i < group.lodCount; ++i, bit <<= 1)
                if (c < group.lodDistances[i])
                {
                    const float left = group.lodDistances[i] - c;
                    if (group.fadeDistance > left)
                    {
                        mask = bit | (bit << 1);
                        fade = left / group.fadeDistance;
                    }
                    else
                    {
                        mask = bit;
                        fade = 1.0f;
                    }
                    break;
                }
        }
        else
        {
            // The squared distance is scaled by factor², so it compares against squared level
            // distances with no square root. Example: a camera 5 units away with fov 60 gives
            // factor 1.155 and g ≈ 33.3, about 5.77 unscaled. Level 0 (11.1) fails and level 1
            // (44.4) matches. left = 6.67 - 5.77 = 0.9 is above the fade band of 0.67, so the mask
            // is 2 and the fade 1.
            const float g = SqrMagnitude(data.position - group.worldReferencePoint) * factor * factor;
            // Past the farthest level the mask stays 0 and the group draws nothing.
            if (g <= group.maxDistanceSqr)
                for (int i = start; i < group.lodCount; ++i, bit <<= 1)
                    if (g < group.lodDistances[i] * group.lodDistances[i])
                    {
                        const float left = group.lodDistances[i] - std::sqrt(g);
                        if (group.fadeDistance != 0.0f && group.fadeDistance > left)
                        {
                            // Inside the fade band both this level and the next are selected; for
                            // example, left 0.3 with a band of 0.67 gives fade ≈ 0.45.
                            mask = bit | (bit << 1);
                            fade = left / group.fadeDistance;
                        }
                        else
                        {
                            mask = bit;
                            fade = 1.0f;
                        }
                        break;
                    }
        }
        // The mask fits a UInt8, since there are at most eight levels.
        m_SelectedMasks[index] = UInt8(mask);
        m_Fades[index] = fade;
    }
    // Indexed by manager index; the pointer is valid only until a group is added or removed.
    return m_SelectedMasks.data();
}

float LODGroupManager::GetLODFade(int index, UInt32 rendererMask) const
{
    if (rendererMask == 0 || index < 0 || index >= int(m_Groups.size()))
        return 0.999f;
    const UInt32 selected = m_SelectedMasks[size_t(index)];
    // Full weight when the renderer covers every selected level, as with a single selected level.
    if ((selected & rendererMask) == selected)
        return 0.999f;
    // The lower bit is the more detailed of two selected levels.
    const UInt32 low = selected & (~selected + 1u);
    const float fade = m_Fades[size_t(index)];
    // During a crossfade the finer level gets fade and the coarser gets 1 - fade; fade 0.45 gives
    // 0.45 and 0.55. The clamp keeps the result below 1.
    const float value = (rendererMask & low) != 0 ? fade : 1.0f - fade;
    return std::clamp(value, 0.0f, 0.999f);
}

void LODGroupManager::SetLODSettings(float bias, int maximumLevel)
{
    m_LODBias = bias;
    m_MaximumLODLevel = maximumLevel;
}

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;
} // namespace

LODGroupManager& GetLODGroupManager()
{
    // Created on first use, including from LODGroup::InitializeClass.
    if (g_LODGroupManager == nullptr)
        g_LODGroupManager = VEZUD_NEW(LODGroupManager, kMemRenderer)();
    return *g_LODGroupManager;
}

void DestroyLODGroupManager()
{
    VezudDelete(g_LODGroupManager, kMemRenderer);
    // Reset to null so a later GetLODGroupManager builds a fresh instance.
    g_LODGroupManager = nullptr;
}
