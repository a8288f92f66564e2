#pragma once

#include <vector>

#include "External/shaderlab/Library/ParserShaderState.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

namespace ShaderLab
{
class Pass;
class PropertySheet;

// One way of drawing a whole shader: its passes (each held by one reference), tags, LOD and the rendering paths
// its passes serve. Main thread.
class SubShader
{
public:
    enum LightModeMask
    {
        kMaskVertexLit = 1,
        kMaskVertexLitLightmaps = 2,
        kMaskForward = 4,
        kMaskDeferred = 8
    };

    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes the caller's reference; the pass takes part in rendering.
    void AppendPass(Pass* pass);
    // Adds a reference; the pass goes before all others and takes part in rendering.
    void InsertPassAtFront(Pass* pass);
    // Shares the other's passes (one more reference each); pass count, tags, channels and LOD copied.
    void CopyFrom(const SubShader& other);

    // Drops the passes this device cannot draw; shadow passes stay without counting. False: unsupported.
    bool IsSupported(const PropertySheet* sheet);
    void ComputeChannels(const PropertySheet* sheet);
    // The light-mode mask and forward-add flags from the passes' light modes.
    void PostLoad();

    int GetValidPassCount() const { return m_PassCount; }
    int GetTotalPassCount() const { return static_cast<int>(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[static_cast<size_t>(index)]; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // -1 when absent.
    int GetTag(int tagID) const;
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    int GetLightModeMask() const { return m_LightModeMask; }
    bool HasForwardAdd() const { return m_HasForwardAdd; }
    bool ForwardAddUsesShadows() const { return m_ForwardAddUsesShadows; }
    bool HasShadowPassesOnly() const { return m_ShadowPassesOnly; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    std::vector<int>& GetUsedPropertyIDs() { return m_UsedPropertyIDs; }
    const std::vector<int>& GetUsedPropertyIDs() const { return m_UsedPropertyIDs; }

private:
    std::vector<Pass*> m_Passes;
    int m_PassCount = 0;
    ShaderTagMap m_Tags;
    ChannelAssigns m_Channels;
    std::vector<int> m_UsedPropertyIDs;
    int m_LOD = 0;
    int m_LightModeMask = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardAddUsesShadows = false;
    bool m_ShadowPassesOnly = false;
};
} // namespace ShaderLab
