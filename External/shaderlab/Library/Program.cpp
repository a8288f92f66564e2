/*
 * Keeps a pass's GPU program variants, each with a 64-bit keyword mask, and reports whether all of
 * them could be kept. AddSubProgram keeps a subprogram only when its GPU program is supported and
 * capacity remains, and deletes it otherwise. UpdateShadowFlag resolves the three shadow keywords
 * once through the installed lookup and tests the stored masks; MergeChannels runs it before
 * copying every subprogram's channel bindings. AddTextureChannels derives channels from each
 * texture parameter's coordinate generation, found through TexGenOf.
 */
#include "External/shaderlab/Library/Program.h"

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/SubProgram.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace ShaderLab
{
namespace
{
// Shared by every Program; stays null until SetKeywordIndexLookup installs a lookup.
Program::KeywordIndexLookup g_KeywordLookup = nullptr;

// The coordinate generation of a texture property's environment; -1 when found nowhere.
int TexGenOf(int propertyID, const PropertySheet* sheet)
{
    // Built-in texture IDs are answered only from the device's built-in values, never from a
    // sheet, and give -1 without a device or past the table's end. Other IDs look in the given
    // sheet first, so a material's environment shadows a global one with the same name.
    if (IsBuiltinTextureID(propertyID))
    {
        const int index = BuiltinPropertyIndex(propertyID);
        if (GfxDeviceInstance() != nullptr && index < BuiltinShaderParamValues::kTextureCount)
            return GetGfxDevice().GetBuiltinParamValues().textures[index].GetTexGen();
        return -1;
    }
    if (sheet != nullptr)
        if (const TexEnv* env = sheet->GetTexEnv(propertyID))
            return env->GetTexGen();
    if (const PropertySheet* global = GetGlobalProperties())
        if (const TexEnv* env = global->GetTexEnv(propertyID))
            return env->GetTexGen();
    return -1;
}
} // namespace

Program::Program(int capacity)
    : m_Capacity(capacity < 0 ? 0 : capacity)
{
    // A negative capacity has become 0, so these reserves are valid and such a program keeps
    // nothing.
    m_SubPrograms.reserve(m_Capacity);
    m_Masks.reserve(m_Capacity);
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        delete subProgram;
}

void Program::AddSubProgram(SubProgram* subProgram, UInt32 maskLow, UInt32 maskHigh)
{
    if (subProgram == nullptr)
        return;
    // Set for every non-null offer, even one dropped below.
    m_Offered = true;
    GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    // A supported subprogram beyond capacity is dropped too: Program(1) offered two keeps the
    // first and becomes unsupported.
    if (gpuProgram != nullptr && gpuProgram->IsSupported() && GetSubProgramCount() < m_Capacity)
    {
        m_SubPrograms.push_back(subProgram);
        // maskHigh fills the upper 32 bits: (0x5, 0x1) becomes 0x100000005.
        m_Masks.push_back((UInt64(maskHigh) << 32) | maskLow);
        return;
    }
    m_Dropped = true;
    delete subProgram;
}

void Program::SetKeywordIndexLookup(KeywordIndexLookup lookup)
{
    g_KeywordLookup = lookup;
}

void Program::UpdateShadowFlag()
{
    // Resolved once per process, on the first call after a lookup is installed; a lookup installed
    // later is never consulted. A value of -1 marks an unknown keyword.
    static int s_ShadowBits[3] = {-1, -1, -1};
    static bool s_Looked = false;
    if (!s_Looked && g_KeywordLookup != nullptr)
    {
        s_Looked = true;
        const char* const kShadowKeywords[3] = {"SHADOWS_DEPTH", "SHADOWS_CUBE", "SHADOWS_SCREEN"};
        for (int i = 0; i < 3; ++i)
            s_ShadowBits[i] = g_KeywordLookup(kShadowKeywords[i]);
    }
    UInt64 shadowMask = 0;
    // Only indices 0 to 63 make a bit, which skips -1 and keeps the shift within UInt64.
    for (int bit : s_ShadowBits)
        if (bit >= 0 && bit < 64)
            shadowMask |= UInt64(1) << bit;
    // Recomputed from scratch on every call.
    m_UsesShadows = false;
    for (UInt64 mask : m_Masks)
        if (mask & shadowMask)
            m_UsesShadows = true;
}

void Program::MergeChannels(ChannelAssigns& channels)
{
    UpdateShadowFlag();
    for (const SubProgram* subProgram : m_SubPrograms)
    {
        const ChannelAssigns& own = subProgram->GetChannels();
        for (int target = 0; target < kVertexCompCount; ++target)
            if (own.targetMask & (1u << target))
                channels.Bind(own.GetSourceForTarget(target), static_cast<VertexComponent>(target));
    }
}

void Program::AddTextureChannels(ChannelAssigns& channels, const PropertySheet* sheet) const
{
    for (const SubProgram* subProgram : m_SubPrograms)
    {
        const auto& textures = subProgram->GetParameters(0).GetTextureParams();
        // Only parameter set 0 is read. The i-th texture in the list, not its unit, picks target
        // TexCoord0+i, so a list of sphere, object and unknown textures binds the normal, nothing
        // and TexCoord0+2.
        for (int i = 0; i < static_cast<int>(textures.size()); ++i)
        {
            const int target = kVertexCompTexCoord0 + i;
            switch (TexGenOf(textures[i].nameID, sheet))
            {
            // Object-space generation needs no vertex channel.
            case kTexGenObject:
                break;
            case kTexGenSphereMap:
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
                channels.Bind(kShaderChannelNormal, kVertexCompNormal);
                break;
            default: // eye linear, none, not found
                // Textures past the last vertex component are skipped.
                if (target < kVertexCompCount)
                    channels.Bind(kShaderChannelTexCoord0, static_cast<VertexComponent>(target));
                break;
            }
        }
    }
}
} // namespace ShaderLab
