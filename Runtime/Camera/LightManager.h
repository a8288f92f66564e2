#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class Light;
class MemoryBlock;
struct VisibleRendererEntry;

// A renderer's lights as the render loop keeps them in its light-list block: a count, then the lights.
struct LightList
{
    size_t count;
    Light* lights[1];
};
// Appends a list of count lights to block; the list's offset in it.
size_t WriteLightList(MemoryBlock& block, Light* const* lights, size_t count);

// Sets lights 0 to count - 1 (at most the device's light count) on the device and disables the rest.
void SetupVertexLights(size_t count, Light* const* lights);

// Chooses which lights light which renderer. Holds every enabled, active light of the scene in the order they
// were added; per camera the lights that can light in real time, with their world bounds; per renderer the
// most important of those, at most the device's light count and never more than 8. Main thread.
class LightManager
{
public:
    struct ActiveLight
    {
        Light* light;
        AABB bounds;
    };

    LightManager() = default;
    // Every light still listed ends unlinked.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // At the end of the list (moved there when already linked).
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    ListHead<Light>& GetLights() { return m_Lights; }

    // The camera's active lights: every listed light that can light in real time.
    void FindActiveLights();
    void ClearActiveLights() { m_ActiveLights.clear(); }
    const std::vector<ActiveLight, STLAllocator<ActiveLight, kMemRenderer>>& GetActiveLights() const
    {
        return m_ActiveLights;
    }

    // Ranks the active lights for one renderer and appends its light list to lists (scratch for the ranking, left
    // at its size on entry); the list's offset in lists.
    size_t FindRendererLights(const VisibleRendererEntry& node, bool lightmapped, MemoryBlock& lists,
                              MemoryBlock& scratch) const;

private:
    ListHead<Light> m_Lights;
    std::vector<ActiveLight, STLAllocator<ActiveLight, kMemRenderer>> m_ActiveLights;
};
