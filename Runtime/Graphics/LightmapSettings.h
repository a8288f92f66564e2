#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// One baked lightmap: the lightmap and its indirect map. A third texture slot exists in the ID table only (0).
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    DECLARE_SERIALIZE_TYPE(LightmapData)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Lightmap);
        TRANSFER(m_IndirectLightmap);
    }
};

// A scene's baked lightmaps (at most 254), its light-probe reference and lightmap mode, and the table of GPU
// texture IDs, three per lightmap, that renderers bind by lightmap index.
class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<LightmapData, STLAllocator<LightmapData, kMemRenderer>> LightmapDataVector;
    static constexpr int kMaxLightmaps = 254;

    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    void OnAfterLoad(int mode) override;

    // Resolves every lightmap's textures (loading them if needed) into the ID table; 0 for a missing one.
    void RebuildTextureIDTable();
    // Appends up to the limit (the cut is logged), then rebuilds the table.
    void AppendLightmaps(const LightmapDataVector& lightmaps);

    const LightmapDataVector& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const LightmapDataVector& lightmaps);
    const int* GetTextureIDs() const { return m_TextureIDs.data(); }
    int GetTextureIDCount() const { return m_TableCount; }
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }

private:
    std::vector<int, STLAllocator<int, kMemRenderer>> m_TextureIDs;
    int m_TableCount = 0;
    // A light-probes object (no such class in this build): kept and written back as read.
    PPtr<Object> m_LightProbes;
    LightmapDataVector m_Lightmaps;
    int m_LightmapsMode = 1;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

// The current scene's lightmap settings, or null.
LightmapSettings* GetLightmapSettingsPtr();
