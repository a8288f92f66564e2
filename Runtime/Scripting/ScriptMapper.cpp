/*
 * Maps shader instance IDs to names and looks shaders up by name. The ID-to-name map is the stored
 * state and holds one name per shader. A name-to-ID multimap sits alongside it for lookups and is
 * rebuilt whenever the map is replaced. Serialization writes the map as a list of shader/name
 * pairs and rebuilds both maps from that list when reading or remapping. Lookups fall back to a
 * table of older names when the exact name finds nothing.
 */
#include "Runtime/Scripting/ScriptMapper.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Each row pairs a name callers may still pass with the name looked up instead. Rows are scanned
// in order and matched literally, leading spaces included.
const char* const kLegacyShaderNames[][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
};

// One (shader, name) entry as it is serialized.
struct ShaderNamePair
{
    DECLARE_SERIALIZE_TYPE(pair)
    PPtr<Shader> first;
    std::string second;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The serialized "NameToObjectMap" holding "m_ObjectToName".
struct NameToObjectMap
{
    DECLARE_SERIALIZE_TYPE(NameToObjectMap)
    std::vector<ShaderNamePair> entries;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(entries, "m_ObjectToName", "map");
    }
};
} // namespace

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    NameToObjectMap shaders;
    // Only a writing transfer fills the list from the map; a reading one takes the entries from
    // the stream.
    if (!transfer.IsReading())
        for (const auto& entry : m_ObjectToName)
        {
            ShaderNamePair pair;
            pair.first.SetInstanceID(entry.first);
            pair.second = entry.second;
            shaders.entries.push_back(pair);
        }
    transfer.Transfer(shaders, "m_Shaders");
    // After a remapping transfer the map is also rebuilt from the list's shader references, just
    // as after a read.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        std::map<SInt32, std::string> read;
        // The first occurrence of a shader wins.
        for (const ShaderNamePair& pair : shaders.entries)
            read.emplace(pair.first.GetInstanceID(), pair.second);
        m_ObjectToName.swap(read);
        // The name index is derived from the map, so it must be rebuilt after every swap.
        RebuildNameIndex();
    }
}
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
IMPLEMENT_OBJECT_CLASS(ScriptMapper)

void ScriptMapper::RebuildNameIndex()
{
    m_NameToObject.clear();
    // A name shared by several shaders gets one index entry per shader.
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

void ScriptMapper::AddShader(Shader* shader, const std::string& name)
{
    // A shader already in the map keeps its first name and the call does nothing, so the index
    // never gains a second name for one ID.
    if (shader == nullptr || !m_ObjectToName.emplace(shader->GetInstanceID(), name).second)
        return;
    m_NameToObject.emplace(name, shader->GetInstanceID());
}

Shader* ScriptMapper::FindShaderExact(const std::string& name)
{
    Shader* result = nullptr;
    // Entries with one name come out in insertion order, and index entries whose shader no longer
    // resolves are skipped.
    auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = PPtr<Shader>(it->second).Get();
        if (shader == nullptr)
            continue;
        // A shader lacking any of the bits in 13 replaces an earlier result, while one with all of
        // them is taken only when nothing came before it. For example, hidden, visible, hidden
        // returns the visible one, and two hidden ones return the first.
        if ((shader->GetHideFlags() & 13) != 13)
            result = shader;
        else if (result == nullptr)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const std::string& name)
{
    // Exact names win. The legacy table is scanned only when they find nothing, and its first
    // matching row decides even when its replacement name finds no shader.
    if (Shader* shader = FindShaderExact(name))
        return shader;
    for (const auto& legacy : kLegacyShaderNames)
        if (name == legacy[0])
            return FindShaderExact(legacy[1]);
    return nullptr;
}

ShaderLab::IntShader* ScriptMapper::FindShaderLabShader(const std::string& name, int* instanceID)
{
    // The instance ID is written even when nothing is found (as 0), so instanceID must point at
    // writable storage.
    Shader* shader = FindShader(name);
    *instanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader != nullptr ? shader->GetShaderLabShader() : nullptr;
}

bool ScriptMapper::RemoveShader(Shader* shader)
{
    if (shader == nullptr)
        return false;
    SInt32 id = shader->GetInstanceID();
    for (auto it = m_NameToObject.begin(); it != m_NameToObject.end();)
        it = it->second == id ? m_NameToObject.erase(it) : std::next(it);
    return m_ObjectToName.erase(id) > 0;
}

ScriptMapper* GetScriptMapperOrNull()
{
    return static_cast<ScriptMapper*>(ManagerAtIndex(ManagerContext::kScriptMapper));
}

ScriptMapper& GetScriptMapper()
{
    // Requires the manager to be registered; callers that can run without it use
    // GetScriptMapperOrNull.
    return *GetScriptMapperOrNull();
}
