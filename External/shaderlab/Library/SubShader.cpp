/*
 * Manages a subshader's pass list and the facts derived from it. Passes are reference counted: the
 * destructor and CopyFrom release the references the list holds, AppendPass adopts the caller's
 * reference, and InsertPassAtFront and CopyFrom add their own. IsSupported prunes passes the
 * device cannot draw and adjusts the valid pass count. PostLoad reads each pass's light mode to
 * build the rendering-path mask and the forward-add flags.
 */
#include "External/shaderlab/Library/SubShader.h"

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/Program.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace ShaderLab
{
namespace
{
int PassLightModeValue(const Pass& pass)
{
    // Tag names are interned without case, so a pass tagged "LightMode" is found through
    // "LIGHTMODE"; the stored value is itself a tag ID, and -1 means no such tag.
    const auto mode = pass.GetTags().find(GetShaderTagID("LIGHTMODE"));
    return mode != pass.GetTags().end() ? mode->second : -1;
}

bool IsShadowPass(const Pass& pass)
{
    const int value = PassLightModeValue(pass);
    return value != -1 && (value == GetShaderTagID("SHADOWCASTER") || value == GetShaderTagID("SHADOWCOLLECTOR"));
}

bool UsesShadowKeywords(const Pass& pass)
{
    for (const Program* program : pass.GetState().programs)
        if (program != nullptr && program->UsesShadowKeywords())
            return true;
    return false;
}
} // namespace

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AppendPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_PassCount;
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->AddRef();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

void SubShader::CopyFrom(const SubShader& other)
{
    for (Pass* pass : m_Passes)
        pass->Release();
    m_Passes = other.m_Passes;
    for (Pass* pass : m_Passes)
        pass->AddRef();
    m_PassCount = other.m_PassCount;
    m_Tags = other.m_Tags;
    m_Channels = other.m_Channels;
    m_LOD = other.m_LOD;
    // Derived state is cleared rather than copied, so the light-mode mask stays 0 until PostLoad
    // runs on this subshader.
    m_UsedPropertyIDs.clear();
    m_LightModeMask = 0;
    m_HasForwardAdd = false;
    m_ForwardAddUsesShadows = false;
    m_ShadowPassesOnly = false;
}

int SubShader::GetTag(int tagID) const
{
    const auto found = m_Tags.find(tagID);
    return found != m_Tags.end() ? found->second : -1;
}

bool SubShader::IsSupported(const PropertySheet* sheet)
{
    const bool fixedFunction = GetGraphicsCaps().featureFlags[GraphicsCaps::kFeatureFixedFunction];
    const int vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
    bool lostPass = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet))
        {
            ++i;
            continue;
        }
        // An unsupported shadow pass stays in the list but stops counting as valid, so
        // GetTotalPassCount can exceed GetValidPassCount.
        if (IsShadowPass(*pass))
        {
            --m_PassCount;
            ++i;
            continue;
        }
        // On fixed-function hardware only an unsupported VertexLMRGBM pass may be dropped; any
        // other unsupported pass, including one without a LightMode tag, rejects the whole
        // subshader at once.
        if (fixedFunction && PassLightModeValue(*pass) != vertexLMRGBM)
            return false;
        pass->Release();
        m_Passes.erase(m_Passes.begin() + static_cast<std::ptrdiff_t>(i));
        --m_PassCount;
        // Only passes dropped on programmable hardware lead to the shadow-only check below.
        if (!fixedFunction)
            lostPass = true;
    }
    if (!lostPass)
        return true;
    if (m_Passes.empty())
        return false;
    // After a loss the subshader survives only if every remaining pass is a shadow pass; for
    // example, losing a ForwardBase pass while a ShadowCaster pass remains leaves a shadow-only
    // subshader.
    for (const Pass* pass : m_Passes)
        if (!IsShadowPass(*pass))
            return false;
    m_ShadowPassesOnly = true;
    return true;
}

void SubShader::ComputeChannels(const PropertySheet* sheet)
{
    for (Pass* pass : m_Passes)
        pass->ComputeChannels(m_Channels, sheet);
}

void SubShader::PostLoad()
{
    int mask = 0;
    bool always = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->ComputeLightMode())
        {
        case kLightModeVertex:
            mask |= kMaskVertexLit;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            mask |= kMaskVertexLitLightmaps;
            break;
        case kLightModeForwardBase:
            mask |= kMaskForward;
            break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal:
            mask |= kMaskDeferred;
            break;
        case kLightModeForwardAdd:
            m_HasForwardAdd = true;
            // Once any forward-add pass uses shadow keywords, the flag stays set for the rest of
            // the loop.
            m_ForwardAddUsesShadows = m_ForwardAddUsesShadows || UsesShadowKeywords(*pass);
            break;
        case kLightModeAlways:
            always = true;
            break;
        default:
            break;
        }
    }
    // A subshader whose only light-mode passes are Always passes serves both vertex-lit and
    // forward, giving mask 1 | 4 = 5.
    if (mask == 0 && always)
        mask = kMaskVertexLit | kMaskForward;
    m_LightModeMask = mask;
}
} // namespace ShaderLab
