/*
 * Builds the runtime form of a parsed shader. CreateIntShader fills a default property sheet, then
 * builds each subshader from normal passes, grab passes and passes borrowed by UsePass, appends
 * copies of the fallback's subshaders, and drops subshaders the device cannot run. Other shaders
 * are reached only through the lookup installed with SetIntShaderLookup, and every shader found is
 * recorded by instance ID in m_UsedShaders. PostLoad must run after building: it picks a subshader
 * per rendering path and reads the queue and projector tags of the first subshader.
 */
#include "External/shaderlab/Library/intshader.h"

#include <climits>
#include <cstdlib>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
namespace
{
// Null until SetIntShaderLookup installs one; while null every lookup answers null.
IntShaderLookup g_Lookup = nullptr;

IntShader* FindIntShader(const std::string& name, int& instanceID)
{
    // Reset first so a failed lookup leaves instanceID at 0.
    instanceID = 0;
    return g_Lookup != nullptr ? g_Lookup(name, &instanceID) : nullptr;
}

void AddDefaultProperty(PropertySheet& sheet, const ParserProperty& property)
{
    const int id = PropertyNameToID(property.name.c_str());
    const Vector4f value(property.defaultValue[0], property.defaultValue[1], property.defaultValue[2],
                         property.defaultValue[3]);
    switch (property.kind)
    {
    case ParserProperty::kColor:
        // Colour properties are marked as colours before the vector is stored; vector properties
        // store the same four values unmarked.
        sheet.AddColorProperty(id);
        sheet.SetVector(id, value);
        break;
    case ParserProperty::kVector:
        sheet.SetVector(id, value);
        break;
    case ParserProperty::kFloat:
    case ParserProperty::kRange:
        // Float and range properties keep only the first default component.
        sheet.SetFloat(id, property.defaultValue[0]);
        break;
    case ParserProperty::kTexture:
    {
        const ParserTexEnv& parsed = property.texEnv;
        const TexEnv env(parsed.dimension, parsed.texGen, parsed.defaultTextureName.c_str(), parsed.matrixName.c_str());
        sheet.AddTextureProperty(id, env);
        break;
    }
    default:
        break;
    }
}

// Appends the named passes of another shader's first subshader; false when the use added none.
bool AddUsedPasses(SubShader& subShader, const std::string& path, std::vector<int>& usedShaders, ShaderErrors& errors)
{
    // The split is at the last slash, so "A/B/PASS" looks up shader "A/B" and pass "PASS"; no
    // slash, or a slash at index 0, is reported as an error.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + path + "'", -1, false);
        return false;
    }
    int instanceID = 0;
    const IntShader* used = FindIntShader(path.substr(0, slash), instanceID);
    // An unknown shader fails the use without adding an error here.
    if (used == nullptr)
        return false;
    // Recorded before any pass is matched, so the ID stays listed even when no pass matches.
    usedShaders.push_back(instanceID);
    if (used->GetSubShaderCount() == 0)
        return false;
    const std::string passName = path.substr(slash + 1);
    const SubShader& first = used->GetSubShader(0);
    bool added = false;
    // Every pass with the name is appended, not just the first, and each gains a reference because
    // the source shader keeps it too.
    for (int i = 0; i < first.GetTotalPassCount(); ++i)
    {
        Pass* pass = first.GetPass(i);
        if (pass->GetName() == passName)
        {
            pass->AddRef();
            subShader.AppendPass(pass);
            added = true;
        }
    }
    return added;
}

SubShader* CreateSubShader(const ParserSubShader& parsed, std::vector<int>& usedShaders, ShaderErrors& errors)
{
    // Held in a unique_ptr so the early return on a failed UsePass deletes the partly built
    // subshader.
    std::unique_ptr<SubShader> subShader(new SubShader());
    for (const std::unique_ptr<ParserBasePass>& base : parsed.passes)
    {
        switch (base->kind)
        {
        case ParserBasePass::kNormal:
            subShader->AppendPass(
                Pass::CreatePass(static_cast<const ParserPass&>(*base), errors, subShader->GetUsedPropertyIDs()));
            break;
        case ParserBasePass::kGrab:
            subShader->AppendPass(Pass::CreateGrabPass(static_cast<const ParserGrabPass&>(*base)));
            break;
        case ParserBasePass::kUse:
            if (!AddUsedPasses(*subShader, static_cast<const ParserUsePass&>(*base).path, usedShaders, errors))
                return nullptr;
            break;
        default:
            break;
        }
    }
    // Tags and LOD are copied only once all passes succeeded.
    subShader->GetTags() = parsed.tags;
    subShader->SetLOD(parsed.lod);
    return subShader.release();
}
} // namespace

void SetIntShaderLookup(IntShaderLookup lookup)
{
    g_Lookup = lookup;
}

IntShader::IntShader()
    : m_DefaultProperties(new PropertySheet())
{
}

IntShader::~IntShader()
{
    // The default sheet is reference counted and released; the subshaders are owned and deleted.
    m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

PropertySheet* IntShader::MakeProperties() const
{
    return new PropertySheet(*m_DefaultProperties);
}

int IntShader::GetTag(int tagID, bool firstOnly) const
{
    for (const SubShader* subShader : m_SubShaders)
    {
        const int value = subShader->GetTag(tagID);
        // With firstOnly the first subshader's answer is returned even when it is -1; otherwise
        // the search goes on to the first subshader that has the tag.
        if (value != -1 || firstOnly)
            return value;
    }
    return -1;
}

void IntShader::ResolveFallback(const std::string& shaderName)
{
    if (m_FallbackName.empty())
        return;
    int instanceID = 0;
    const IntShader* fallback = FindIntShader(m_FallbackName, instanceID);
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", shaderName.c_str(), m_FallbackName.c_str());
        return;
    }
    // Copies go after the shader's own subshaders, so its own come first when PostLoad picks by
    // order.
    for (const SubShader* source : fallback->m_SubShaders)
    {
        SubShader* copy = new SubShader();
        copy->CopyFrom(*source);
        m_SubShaders.push_back(copy);
    }
    // Recorded only when the fallback was found.
    m_UsedShaders.push_back(instanceID);
}

void IntShader::ResolveDependencies(const std::string& shaderName)
{
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
    {
        int instanceID = 0;
        if (FindIntShader(dependency.second, instanceID) != nullptr)
            m_UsedShaders.push_back(instanceID);
        else
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    }
    // Walks backwards so erasing index i never shifts an unvisited entry; "i-- > 0" also handles
    // an empty list.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (!m_SubShaders[i]->IsSupported(m_DefaultProperties))
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Channels are computed only for subshaders that survived the support check.
    for (SubShader* subShader : m_SubShaders)
        subShader->ComputeChannels(m_DefaultProperties);
}

void IntShader::PostLoad()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->PostLoad();
    // A shader limit of -1 defers to the global maximum LOD.
    const int limit = m_MaximumLOD == -1 ? GetGlobalMaximumLOD() : m_MaximumLOD;
    for (int path = 0; path < kPathCount; ++path)
    {
        m_Chosen[path] = -1;
        for (int i = 0; i < GetSubShaderCount(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[static_cast<size_t>(i)];
            // The first subshader in list order within the LOD limit whose light-mode mask has
            // this path's bit wins.
            if (subShader.GetLOD() <= limit && (subShader.GetLightModeMask() & (1 << path)) != 0)
            {
                m_Chosen[path] = i;
                break;
            }
        }
        if (path == kPathVertexLitLightmaps)
            continue;
        // A path loses its choice when an earlier path chose a lower index: VertexLit at 0 and
        // Forward at 1 leaves Forward at -1, but both at 0 keeps Forward at 0. VertexLitLightmaps
        // counts as an earlier path for Forward and Deferred.
        for (int earlier = 0; earlier < path; ++earlier)
            if (m_Chosen[earlier] != -1 && m_Chosen[earlier] < m_Chosen[path])
                m_Chosen[path] = -1;
    }

    // Reset before reading tags, so a shader without subshaders ends with queue 2000 and no
    // projector flag.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& first = *m_SubShaders.front();
    const int queueTag = first.GetTag(GetShaderTagID("QUEUE"));
    if (queueTag != -1)
    {
        const std::string& text = GetShaderTagName(queueTag);
        int queue = 2000;
        // An unreadable queue name is logged and the queue stays 2000.
        if (ParseQueueName(text, queue))
            m_RenderQueue = queue;
        else
            LogStringWithLocation("Undefined Queue: '" + text + "'", 0, "External/shaderlab/Library/intshader", 188,
                                  LogMode::kError, 0, 0);
    }
    const int projector = first.GetTag(GetShaderTagID("IGNOREPROJECTOR"));
    // Tag values are IDs, so the flag is set only when the value's ID equals the ID of "true".
    m_IgnoreProjector = projector != -1 && projector == GetShaderTagID("true");
}

IntShader* CreateIntShader(const ParserShader& parsed, ShaderErrors& errors)
{
    std::unique_ptr<IntShader> shader(new IntShader());
    // A self-fallback is reported but the build continues with no fallback.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.AddShaderError("can't fallback to the same shader name '" + parsed.name + "'", 0, true);
    else
        shader->m_FallbackName = parsed.fallbackName;
    shader->m_Dependencies = parsed.dependencies;
    for (const ParserProperty& property : parsed.properties)
        AddDefaultProperty(*shader->m_DefaultProperties, property);
    for (const ParserSubShader& parsedSubShader : parsed.subShaders)
    {
        // A subshader whose UsePass failed comes back null and is skipped.
        SubShader* subShader = CreateSubShader(parsedSubShader, shader->m_UsedShaders, errors);
        if (subShader != nullptr)
            shader->m_SubShaders.push_back(subShader);
    }
    // The fallback is resolved before dependencies, so its copies also go through the support
    // check and channel computation.
    shader->ResolveFallback(parsed.name);
    shader->ResolveDependencies(parsed.name);
    return shader.release();
}

IntShader* ParseShader(const char* text, size_t length, std::unique_ptr<ParserShader>& parsed, ShaderErrors& errors,
                       int rendererType)
{
    // Entries without the keep flag are dropped before this parse adds its own.
    errors.RemoveUnkept();
    parsed = ParseShaderText(text, length, rendererType, errors);
    // On failure parsed is still left holding whatever the parser returned.
    if (parsed == nullptr || errors.HasErrors())
        return nullptr;
    IntShader* shader = CreateIntShader(*parsed, errors);
    if (shader->GetSubShaderCount() > 0)
        return shader;
    // With fallback off, an empty shader fails silently.
    if (!parsed->fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}

bool ParseQueueName(const std::string& text, int& queue)
{
    struct Name
    {
        const char* name;
        int base;
    };
    static const Name kNames[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    std::string upper = text;
    for (char& c : upper)
        c = ToUpper(c);
    // Matches a name as a prefix in table order: "geometry+1" becomes "GEOMETRY+1", the rest "+1"
    // parses to 1 and the queue is 2001; "Transparent-100" gives 2900.
    for (const Name& name : kNames)
    {
        const size_t length = std::char_traits<char>::length(name.name);
        if (upper.compare(0, length, name.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = name.base;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // Text after a name that holds no number, as in "GEOMETRYX", skips the entry; characters
        // after the number, as in "GEOMETRY+1abc", are ignored.
        if (end != rest)
        {
            // Summed in long long and clamped to the int range so a huge offset cannot overflow.
            const long long sum = static_cast<long long>(name.base) + offset;
            queue = static_cast<int>(sum < INT_MIN ? INT_MIN : sum > INT_MAX ? INT_MAX : sum);
            return true;
        }
    }
    return false;
}
} // namespace ShaderLab
