/*
 * Shader assets wrap a parsed ShaderLab shader built from their script text. When there is no
 * device, the parse fails, or there are no subshaders, they fall back to one shared default shader
 * parsed from built-in text. Parsing is deferred while no device exists, and is redone on demand
 * by GetShaderLabShader, which every query and SetPass goes through. After each parse, PostParse
 * runs post-load and caches the first shadow caster and shadow collector passes. A separate
 * default Shader object is tracked by instance ID and recreated if it has been destroyed.
 */
#include "Runtime/Shaders/Shader.h"

#include <memory>
#include <vector>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Draws every pixel opaque magenta, without culling.
const char kDefaultShaderText[] = "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull "
                                  "Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";

// The shared default parse, shared by every shader that fell back, and the instance ID of the
// default Shader object (0 for none).
ShaderLab::IntShader* g_DefaultIntShader = nullptr;
SInt32 g_DefaultShaderID = 0;

// Installed as ShaderLab's lookup by InitializeClass, so ShaderLab can resolve a used or fallback
// shader by name. With no script mapper it reports instance ID 0 and no shader.
ShaderLab::IntShader* FindIntShaderByName(const std::string& name, int* instanceID)
{
    ScriptMapper* mapper = GetScriptMapperOrNull();
    if (mapper == nullptr)
    {
        *instanceID = 0;
        return nullptr;
    }
    return mapper->FindShaderLabShader(name, instanceID);
}

bool HasLightMode(const ShaderLab::Pass& pass, const char* mode)
{
    const auto found = pass.GetTags().find(ShaderLab::GetShaderTagID("LIGHTMODE"));
    // The light mode tag's value is compared case-insensitively.
    return found != pass.GetTags().end() && StrICmp(ShaderLab::GetShaderTagName(found->second).c_str(), mode) == 0;
}
} // namespace

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the reference-remap pass sees these fields, so the used shaders and the fallback are
    // visited as references of this shader; other transfers write only the base asset.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The shaders this one is built from, so they stay with it.
        std::vector<PPtr<Shader>> used;
        if (m_Shader != nullptr)
            for (int instanceID : m_Shader->GetUsedShaders())
                used.push_back(PPtr<Shader>(instanceID));
        transfer.Transfer(used, "usedScriptsPPtrHack");
        if (m_Shader != nullptr && !m_Shader->GetFallbackName().empty())
        {
            ScriptMapper* mapper = GetScriptMapperOrNull();
            PPtr<Shader> fallback(mapper != nullptr ? mapper->FindShader(m_Shader->GetFallbackName()) : nullptr);
            transfer.Transfer(fallback, "m_Fallback");
        }
    }
}
IMPLEMENT_OBJECT_SERIALIZE(Shader)
IMPLEMENT_OBJECT_CLASS(Shader)

Shader::Shader(MemoryLabel label, ObjectCreationMode mode)
    : TextAsset(label, mode)
{
    // Starts on the shared default, which is null while no device exists. Objects made off the
    // main thread skip PostParse.
    m_Shader = GetDefaultIntShader();
    if (mode != kCreateObjectFromNonMainThread)
        PostParse();
}

Shader::~Shader()
{
    ReleaseParsedShader();
    if (!IsPersistent())
        if (ScriptMapper* mapper = GetScriptMapperOrNull())
            mapper->RemoveShader(this);
    // Empties the list of materials using this shader, so none keeps pointing at it.
    m_Users.Clear();
}

void Shader::InitializeClass()
{
    ShaderLab::SetIntShaderLookup(&FindIntShaderByName);
}

void Shader::CleanupClass()
{
    ShaderLab::SetIntShaderLookup(nullptr);
}

ShaderLab::IntShader* Shader::GetDefaultIntShader()
{
    // Parses on the first call that has a device. Until then, and while the parse returns null,
    // each call returns null and tries again on the next.
    if (g_DefaultIntShader != nullptr || GfxDeviceInstance() == nullptr)
        return g_DefaultIntShader;
    ShaderLab::InitShaderLab();
    ShaderErrors errors;
    std::unique_ptr<ShaderLab::ParserShader> parsed;
    g_DefaultIntShader = ShaderLab::ParseShader(kDefaultShaderText, sizeof(kDefaultShaderText) - 1, parsed, errors,
                                                ShaderLab::kShaderRendererGLES);
    if (errors.HasErrors() || g_DefaultIntShader == nullptr)
        ErrorString("Default Shader has errors! Something is wrong.");
    if (g_DefaultIntShader != nullptr)
        g_DefaultIntShader->PostLoad();
    return g_DefaultIntShader;
}

void Shader::ReleaseParsedShader()
{
    // Only a shader this object parsed itself is deleted; the shared default is just let go.
    if (m_OwnsShader)
        delete m_Shader;
    m_Shader = nullptr;
    m_OwnsShader = false;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

void Shader::Parse(const char* text, size_t length)
{
    m_NeedsParsing = false;
    if (GfxDeviceInstance() == nullptr)
    {
        // Nothing can be built without a device: the text waits for one.
        m_NeedsParsing = true;
        return;
    }
    // A fallback or used pass may reach this shader again while it is built: it finds the default.
    ReleaseParsedShader();
    m_Shader = GetDefaultIntShader();

    ShaderErrors errors;
    std::unique_ptr<ShaderLab::ParserShader> parsed;
    ShaderLab::IntShader* built = ShaderLab::ParseShader(text, length, parsed, errors, ShaderLab::kShaderRendererGLES);
    // The declared name comes from the parser's result, or from ShaderLab's current name when the
    // parser returned nothing.
    m_DeclaredName = parsed != nullptr ? parsed->name : ShaderLab::GetCurrentShaderName();
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    if (built == nullptr)
    {
        ConsolePrintf("Unsupported: %s\n", m_DeclaredName.c_str());
        return;
    }
    if (built->GetSubShaderCount() == 0)
    {
        std::string message = "No valid subshaders in '" + m_DeclaredName + "'.shader";
        // Capped at 254 characters.
        if (message.size() > 254)
            message.resize(254);
        LogStringWithLocation(message, 0, __FILE__, __LINE__, LogMode::kError, GetInstanceID(), 0);
        // The empty result is deleted. m_Shader stays on the default and m_OwnsShader stays false,
        // so IsSupported reports false.
        delete built;
        return;
    }
    m_Shader = built;
    m_OwnsShader = true;
}

void Shader::PostParse()
{
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    if (m_Shader == nullptr)
        return;
    m_Shader->PostLoad();
    // Scans the subshaders and passes in order, keeping the first pass for each light mode.
    for (const ShaderLab::SubShader* subShader : m_Shader->GetSubShaders())
        for (int i = 0; i < subShader->GetTotalPassCount(); ++i)
        {
            ShaderLab::Pass* pass = subShader->GetPass(i);
            if (m_ShadowCasterPass == nullptr && HasLightMode(*pass, "SHADOWCASTER"))
                m_ShadowCasterPass = pass;
            if (m_ShadowCollectorPass == nullptr && HasLightMode(*pass, "SHADOWCOLLECTOR"))
                m_ShadowCollectorPass = pass;
        }
}

void Shader::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    Parse(m_Script.data(), m_Script.size());
    PostParse();
}

// A shader that borrowed the default drops it and is marked for parsing, so the next
// GetShaderLabShader parses its text.
void Shader::OnAfterLoadThreaded()
{
    if (m_OwnsShader)
        return;
    m_Shader = nullptr;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_NeedsParsing = true;
}

std::string Shader::GetName() const
{
    return m_DeclaredName.empty() ? Super::GetName() : m_DeclaredName;
}

bool Shader::SetScriptText(const std::string& text)
{
    m_Script = text;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), m_Script.size());
    PostParse();
    return IsSupported();
}

ShaderLab::IntShader* Shader::GetShaderLabShader()
{
    // Without a device, the shader returns whatever it holds and never parses.
    if (GfxDeviceInstance() == nullptr)
        return m_Shader;
    if (m_NeedsParsing)
    {
        Parse(m_Script.data(), m_Script.size());
        PostParse();
    }
    else if (m_Shader == nullptr)
    {
        // Made before any device existed.
        m_Shader = GetDefaultIntShader();
        PostParse();
    }
    return m_Shader;
}

bool Shader::IsSupported()
{
    // True only for a shader's own parse; a material drawing with the default fallback counts as
    // unsupported.
    return GetShaderLabShader() != nullptr && m_OwnsShader;
}

const ChannelAssigns* Shader::SetPass(int subShaderIndex, int passIndex, const ShaderLab::PropertySheet* sheet)
{
    ShaderLab::IntShader* shader = GetShaderLabShader();
    // The subshader and pass indices are range-checked; out of range gives null instead of
    // applying anything.
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    ShaderLab::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return nullptr;
    return subShader.GetPass(passIndex)->ApplyPass(sheet);
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID)
{
    const ShaderLab::IntShader* shader = GetShaderLabShader();
    if (shader == nullptr)
        return -1;
    for (int i = 0; i < shader->GetSubShaderCount(); ++i)
        if (shader->GetSubShader(i).GetTag(tagID) == valueID)
            return i;
    // -1 when there is no shader or no subshader carries the tag value.
    return -1;
}

ShaderLab::PropertySheet* Shader::MakeProperties()
{
    const ShaderLab::IntShader* shader = GetShaderLabShader();
    // With no shader, an empty sheet is returned, so callers always get a sheet.
    return shader != nullptr ? shader->MakeProperties() : new ShaderLab::PropertySheet();
}

int Shader::GetRenderQueue()
{
    const ShaderLab::IntShader* shader = GetShaderLabShader();
    return shader != nullptr ? shader->GetRenderQueue() : 2000;
}

int Shader::GetPassCount()
{
    const ShaderLab::IntShader* shader = GetShaderLabShader();
    // Counts the valid passes of the first subshader only, and 0 when there are none.
    return shader != nullptr && shader->GetSubShaderCount() > 0 ? shader->GetSubShader(0).GetValidPassCount() : 0;
}

Shader* Shader::GetDefault()
{
    // The cached default is reused while its object is still alive. Otherwise a new one is made,
    // wired to the shared default parse, given hide flags 13, and recorded.
    if (g_DefaultShaderID != 0)
        if (Shader* shader = dynamic_cast<Shader*>(InstanceIDToObject(g_DefaultShaderID)))
            return shader;
    Shader* shader = ProduceObject<Shader>();
    shader->ResetToDefaults();
    shader->m_DeclaredName = "Default";
    shader->SetName("Default");
    shader->m_Shader = GetDefaultIntShader();
    shader->PostParse();
    shader->SetHideFlags(13);
    g_DefaultShaderID = shader->GetInstanceID();
    return shader;
}

void Shader::DestroyDefault()
{
    if (g_DefaultShaderID != 0)
        if (Object* shader = InstanceIDToObject(g_DefaultShaderID))
            DestroyObjectImmediate(shader);
    // The ID is cleared even if the object was already gone, so the next GetDefault makes a new
    // one.
    g_DefaultShaderID = 0;
}

Shader* GetDefaultShader()
{
    return Shader::GetDefault();
}

void DestroyDefaultShader()
{
    Shader::DestroyDefault();
}

void ShutdownShaders()
{
    // Frees the shared default parse and resets it to null, so a later GetDefaultIntShader would
    // parse it again.
    delete g_DefaultIntShader;
    g_DefaultIntShader = nullptr;
    ShaderLab::CleanupShaderLab();
}
