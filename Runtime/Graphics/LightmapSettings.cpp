/*
 * Keeps a scene's list of lightmaps, capped at kMaxLightmaps, and a table of texture IDs derived
 * from it. Loading, SetLightmaps and AppendLightmaps all end in RebuildTextureIDTable, so the
 * table and m_TableCount stay in step with the list. Transfer sets the order of the serialized
 * fields.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

LightmapSettings::~LightmapSettings() = default;

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The order here is the stored order; Align pads after the trailing bool.
    Super::Transfer(transfer);
    TRANSFER(m_LightProbes);
    TRANSFER(m_Lightmaps);
    TRANSFER(m_LightmapsMode);
    TRANSFER(m_BakedColorSpace);
    TRANSFER(m_UseDualLightmapsInForward);
    transfer.Align();
}

void LightmapSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    RebuildTextureIDTable();
}

void LightmapSettings::SetLightmaps(const LightmapDataVector& lightmaps)
{
    m_Lightmaps = lightmaps;
    if (m_Lightmaps.size() > size_t(kMaxLightmaps))
        m_Lightmaps.resize(size_t(kMaxLightmaps));
    RebuildTextureIDTable();
}

void LightmapSettings::RebuildTextureIDTable()
{
    // SetLightmaps and AppendLightmaps trim the list first, so only a loaded list can arrive here
    // too long; the excess is logged and dropped.
    if (m_Lightmaps.size() > size_t(kMaxLightmaps))
    {
        VEZUD_LOG_AT(
            Format("The scene has %d lightmaps; only the first %d are used", int(m_Lightmaps.size()), kMaxLightmaps),
            LogMode::kError, GetInstanceID());
        m_Lightmaps.resize(size_t(kMaxLightmaps));
    }
    // Three zero-filled ints per lightmap; the third of each triple is never written and stays 0.
    // Two lightmaps give six ints and m_TableCount 2.
    m_TextureIDs.assign(m_Lightmaps.size() * 3, 0);
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const Texture2D* lightmap = m_Lightmaps[i].m_Lightmap;
        const Texture2D* indirect = m_Lightmaps[i].m_IndirectLightmap;
        m_TextureIDs[i * 3] = lightmap != nullptr ? lightmap->GetTextureID() : 0;
        m_TextureIDs[i * 3 + 1] = indirect != nullptr ? indirect->GetTextureID() : 0;
    }
    m_TableCount = int(m_Lightmaps.size());
}

void LightmapSettings::AppendLightmaps(const LightmapDataVector& lightmaps)
{
    const int current = int(m_Lightmaps.size());
    int count = int(lightmaps.size());
    if (current + count > kMaxLightmaps)
    {
        // With 250 present and 10 offered, allowed is 4; the max with 0 keeps the count from going
        // negative when the list is already full.
        const int allowed = std::max(kMaxLightmaps - current, 0);
        LogStringWithLocation(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                     "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                     "get proper lightmaps.",
                                     count, kMaxLightmaps, allowed),
                              0, "Runtime/Graphics/LightmapSettings", __LINE__, LogMode::kError, GetInstanceID(), 0);
        count = allowed;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + count);
    RebuildTextureIDTable();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    // dynamic_cast gives null when the slot is empty or holds a manager of another type.
    return dynamic_cast<LightmapSettings*>(ManagerAtIndex(ManagerContext::kLightmapSettings));
}
