#pragma once

#include <string>
#include <vector>

#include "External/shaderlab/Library/ParserShader.h"
#include "External/shaderlab/Library/ShaderState.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

class ShaderErrors;

namespace ShaderLab
{
class PropertySheet;

// Light modes, from a pass's "LightMode" tag.
enum LightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount
};

// One way of drawing: fixed-function state, texture stages, tags and the vertex channels it reads; or (kind
// grab) a copy of the screen into a texture. Reference-counted, created with one reference; main thread.
class Pass
{
public:
    enum Kind
    {
        kNormal = 0,
        kGrab = 2
    };

    // A normal pass from its parse record; property IDs the pass reads are appended to usedIDs once.
    static Pass* CreatePass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int>& usedIDs);
    static Pass* CreateGrabPass(const ParserGrabPass& parsed);

    void AddRef() { ++m_RefCount; }
    // Deletes the pass with its last reference.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Makes the texture combiners on first use; false when the device cannot draw the pass.
    bool IsSupported(const PropertySheet* sheet);
    // Applies the state and texture stages; the channels to draw with. A grab pass copies the current camera's
    // pixels into its texture (once a frame per texture name) and binds it globally; it returns null.
    const ChannelAssigns* ApplyPass(const PropertySheet* sheet);

    // From the "LightMode" tag (lighting decides without one) and "RequireOptions"; stored with the options.
    int ComputeLightMode();
    int GetLightMode() const { return m_LightModeAndOptions >> 16; }
    bool UsesSoftVegetation() const { return (m_LightModeAndOptions & 1) != 0; }
    // The channels the pass reads, merged into the subshader's.
    void ComputeChannels(ChannelAssigns& subShaderChannels, const PropertySheet* sheet);

    int GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    const ShaderState& GetState() const { return m_State; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    const std::vector<TextureBinding>& GetStages() const { return m_Stages; }
    int GetGrabTextureID() const { return m_GrabTextureID; }

    // Through Release only.
    ~Pass();

private:
    explicit Pass(int kind);
    void ApplyGrab();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    int m_RefCount = 1;
    int m_Kind;
    ShaderState m_State;
    ChannelAssigns m_Channels;
    std::string m_Name;
    std::vector<TextureBinding> m_Stages;
    TextureBindingList* m_Combiners = nullptr;
    int m_LightModeAndOptions = 0;
    ShaderTagMap m_Tags;
    int m_GrabTextureID = -1;
};
// After a camera has rendered: the grab textures go back to the render-buffer pool.
void ReleaseGrabTextures();
// When every render buffer was dropped: the grab textures are forgotten.
void ResetGrabTextures();
} // namespace ShaderLab
