#pragma once

#include <vector>

#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/Types.h"

struct ChannelAssigns;

namespace ShaderLab
{
class PropertySheet;
class SubProgram;

// A pass's GPU program variants, one per keyword combination. Only subprograms the device supports are kept;
// one that is not makes the whole program unsupported. On this device every program ends up empty and
// unsupported, and passes run fixed function.
class Program : public ThreadSharedObject
{
public:
    explicit Program(int capacity);

    // Takes the subprogram: kept with its keyword mask when the device supports its GPU program, else
    // destroyed. Null is ignored.
    void AddSubProgram(SubProgram* subProgram, UInt32 maskLow, UInt32 maskHigh);
    // Something was offered and nothing dropped.
    bool IsSupported() const { return m_Offered && !m_Dropped; }
    // Whether a stored mask has a shadow keyword (SHADOWS_DEPTH, SHADOWS_CUBE, SHADOWS_SCREEN).
    void UpdateShadowFlag();
    bool UsesShadowKeywords() const { return m_UsesShadows; }
    // UpdateShadowFlag, then every subprogram's channel assignments into channels.
    void MergeChannels(ChannelAssigns& channels);
    // The texture-coordinate channels the subprograms' texture parameters need, from their environments'
    // coordinate generation (the sheet's, the global sheet's, the device's built-in ones).
    void AddTextureChannels(ChannelAssigns& channels, const PropertySheet* sheet) const;

    int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
    UInt64 GetKeywordMask(int index) const { return m_Masks[index]; }
    int GetCapacity() const { return m_Capacity; }

    // The keyword table's index lookup (-1 unknown), installed by the keyword code; until then no program
    // uses shadow keywords.
    typedef int (*KeywordIndexLookup)(const char* keyword);
    static void SetKeywordIndexLookup(KeywordIndexLookup lookup);

protected:
    ~Program() override;

private:
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<UInt64> m_Masks;
    int m_Capacity;
    bool m_Offered = false;
    bool m_Dropped = false;
    bool m_UsesShadows = false;
};
} // namespace ShaderLab
