/*
 * Each material keeps two sets of values: a serialized sheet of floats, colours and texture
 * settings keyed by property ID, and a live ShaderLab property sheet that its shader builds on
 * first use and fills from the saved values. Most setters write to both. The saved sheet changes
 * only for IDs it already holds, so any other value lives in the live sheet alone. Colours are
 * kept in gamma space and converted to linear on the live sheet when the active colour space is
 * linear and the property is a colour. While a material holds a sheet built from its own resolved
 * shader, it stays in that shader's user list, and releasing the sheet takes it out again.
 */
#include "Runtime/Shaders/Material.h"

#include <cmath>
#include <set>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/ProceduralMaterial.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Instance ID of the material made by GetDefault; zero means none has been made yet, and
// CleanupClass sets it back to zero.
SInt32 g_DefaultMaterialID = 0;

// A property written by its name.
struct FastPropertyName
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(FastPropertyName)
    std::string name;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
};

template <class Value> struct PropertyPair
{
    DECLARE_SERIALIZE_TYPE(pair)
    FastPropertyName first;
    Value second{};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A map by property ID as its serialized list of (name, value) pairs; reading keeps a name's first entry.
template <class TransferFunction, class Map>
void TransferPropertyMap(TransferFunction& transfer, Map& map, const char* name)
{
    // On write this list is filled from the map, with IDs turned back into names; on read the
    // transfer fills it and the map is rebuilt from it below.
    std::vector<PropertyPair<typename Map::mapped_type>> entries;
    if (!transfer.IsReading())
        for (const auto& entry : map)
        {
            entries.emplace_back();
            entries.back().first.name = ShaderLab::PropertyIDToName(entry.first);
            entries.back().second = entry.second;
        }
    transfer.TransferWithTypeString(entries, name, "map");
    if (transfer.IsReading())
    {
        map.clear();
        for (const auto& entry : entries)
            map.emplace(ShaderLab::PropertyNameToID(entry.first.name.c_str()), entry.second);
    }
    else if (transfer.IsRemapPPtrTransfer())
    {
        // A remapping pass may rewrite values in the list, such as object references, so they are
        // copied back in order; this relies on the map giving the same order as the loop that
        // filled the list.
        size_t i = 0;
        for (auto& entry : map)
            entry.second = entries[i++].second;
    }
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Piecewise sRGB decode. For example 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214, and 0.02 gives
// 0.02 / 12.92 ≈ 0.0015. Values of 1 or more use a plain power, so 2.0 gives about 5.28. Negative
// values take the first branch.
float GammaToLinearSpace(float value)
{
    if (value <= 0.04045F)
        return value / 12.92F;
    if (value < 1.0F)
        return std::pow((value + 0.055F) / 1.055F, 2.4F);
    return std::pow(value, 2.4F);
}

// Only red, green and blue convert, and only for colour properties in linear space; alpha passes
// through as it is.
Vector4f ToSheetColor(const ShaderLab::PropertySheet& sheet, int id, const ColorRGBAf& color)
{
    if (sheet.IsColorProperty(id) && IsLinear())
        return Vector4f(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    return Vector4f(color.r, color.g, color.b, color.a);
}

// Installed as the sheet's dirty callback by InitializeClass, so a sheet that changes itself can
// flag its owner material.
void MarkMaterialDirty(Vezud::Material* material)
{
    material->MarkDirty();
}
} // namespace

template <class TransferFunction> void VezudPropertySheet::Transfer(TransferFunction& transfer)
{
    TransferPropertyMap(transfer, texEnvs, "m_TexEnvs");
    TransferPropertyMap(transfer, floats, "m_Floats");
    TransferPropertyMap(transfer, colors, "m_Colors");
}

// Existing entries are never overwritten, because emplace keeps the first value for an ID, so this
// only adds what is missing. Vectors that a texture entry points to as its scale/offset or
// texel-size companion are found by address and left out, so only the other vectors become
// colours.
void VezudPropertySheet::AddNewShaderProperties(const ShaderLab::PropertySheet& defaults)
{
    for (const auto& entry : defaults.GetFloats())
        floats.emplace(entry.first, entry.second);
    std::set<const Vector4f*> companions;
    for (const auto& entry : defaults.GetTexEnvs())
    {
        companions.insert(entry.second.scaleOffsetValue);
        companions.insert(entry.second.texelSizeValue);
    }
    for (const auto& entry : defaults.GetVectors())
        if (companions.count(&entry.second) == 0)
        {
            const Vector4f& v = entry.second;
            colors.emplace(entry.first, ColorRGBAf(v.x, v.y, v.z, v.w));
        }
    for (const auto& entry : defaults.GetTexEnvs())
    {
        if (texEnvs.count(entry.first) != 0 || entry.second.texEnv == nullptr)
            continue;
        // Scale comes from the matrix diagonal at elements 0 and 5, and offset from the
        // translation at elements 12 and 13. Texture, pivot and rotation keep their defaults.
        // Entries with no texture environment are skipped.
        const Matrix4x4f& matrix = entry.second.texEnv->GetMatrix();
        VezudTexEnv saved;
        saved.scale = Vector2f(matrix[0], matrix[5]);
        saved.offset = Vector2f(matrix[12], matrix[13]);
        texEnvs.emplace(entry.first, saved);
    }
}

// Plain set insertion, so IDs this sheet already holds keep their own values.
void VezudPropertySheet::AddNewProperties(const VezudPropertySheet& other)
{
    floats.insert(other.floats.begin(), other.floats.end());
    colors.insert(other.colors.begin(), other.colors.end());
    texEnvs.insert(other.texEnvs.begin(), other.texEnvs.end());
}

// Only IDs the live sheet defines are written, so saved values for properties the shader lacks
// stay stored but unused. Each pass copies the IDs first, so the setters never run while the loop
// is walking the sheet's own container.
void VezudPropertySheet::AssignDefinedPropertiesTo(ShaderLab::PropertySheet& sheet) const
{
    std::vector<int> ids;
    for (const auto& entry : sheet.GetFloats())
        ids.push_back(entry.first);
    for (int id : ids)
    {
        const auto found = floats.find(id);
        if (found != floats.end())
            sheet.SetFloat(id, found->second);
    }
    ids.clear();
    for (const auto& entry : sheet.GetVectors())
        ids.push_back(entry.first);
    for (int id : ids)
    {
        const auto found = colors.find(id);
        if (found != colors.end())
            sheet.SetVector(id, ToSheetColor(sheet, id, found->second));
    }
    ids.clear();
    for (const auto& entry : sheet.GetTexEnvs())
        ids.push_back(entry.first);
    for (int id : ids)
    {
        const auto found = texEnvs.find(id);
        if (found == texEnvs.end())
            continue;
        const VezudTexEnv& saved = found->second;
        // The texture reference is resolved here and may be null; the sheet gets scale, offset,
        // pivot and rotation together.
        sheet.SetTextureWithPlacement(id, saved.texture.Get(), saved.scale.x, saved.scale.y, saved.offset.x,
                                      saved.offset.y, saved.pivot.x, saved.pivot.y, saved.rotation);
    }
}

namespace Vezud
{
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsReading())
        ReleaseProperties(); // the sheet was built from the old shader and values
    TRANSFER(m_Shader);
    TRANSFER(m_SavedProperties);
}
IMPLEMENT_OBJECT_SERIALIZE(Material)
IMPLEMENT_OBJECT_CLASS(Material)

Material::Material(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_ShaderUserNode(this)
{
}

// Releasing here also takes the material out of its shader's user list.
Material::~Material()
{
    ReleaseProperties();
}

void Material::InitializeClass()
{
    ShaderLab::PropertySheet::SetMaterialDirtyCallback(&MarkMaterialDirty);
}

void Material::CleanupClass()
{
    ShaderLab::PropertySheet::SetMaterialDirtyCallback(nullptr);
    g_DefaultMaterialID = 0;
}

// The owner is cleared before the release so the sheet's dirty callback can no longer reach this
// material. Leaving the user list belongs here because list membership means holding a sheet built
// from that shader.
void Material::ReleaseProperties()
{
    if (m_Properties != nullptr)
    {
        m_Properties->SetOwnerMaterial(nullptr);
        m_Properties->Release();
    }
    m_Properties = nullptr;
    LeaveShaderUsers();
}

void Material::LeaveShaderUsers()
{
    m_ShaderUserNode.RemoveFromList();
    m_UsedShader = nullptr;
}

// The live sheet is dropped and rebuilt lazily on next use, so it reflects the values just loaded.
void Material::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    ReleaseProperties();
    m_Dirty = true;
}

// The saved values are replaced with the defaults of the current shader, or the default shader
// when none is set. The temporary sheet used to read them is released, and then the live sheet is
// built.
void Material::ResetToDefaults()
{
    Super::ResetToDefaults();
    ReleaseProperties();
    m_Dirty = true;
    m_SavedProperties = VezudPropertySheet();
    ShaderLab::PropertySheet* defaults = GetShader()->MakeProperties();
    m_SavedProperties.AddNewShaderProperties(*defaults);
    defaults->Release();
    BuildProperties();
}

int Material::GetMemoryFootprint() const
{
    return int(sizeof(Material)) + (m_Properties != nullptr ? int(m_Properties->GetMemoryFootprint()) : 0);
}

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Get();
    return shader != nullptr ? shader : Shader::GetDefault();
}

// The default shader is used as a fallback for building, but only a resolved m_Shader is joined as
// a user. A clear high bit in m_CustomRenderQueue means the queue follows the shader and is copied
// from it; a set bit keeps the custom value.
void Material::BuildProperties()
{
    ReleaseProperties();
    Shader* resolved = m_Shader.Get();
    Shader* shader = resolved != nullptr ? resolved : Shader::GetDefault();
    if ((m_CustomRenderQueue & 0x80000000) == 0)
        m_CustomRenderQueue = shader->GetRenderQueue();
    m_Properties = shader->MakeProperties();
    m_Properties->SetOwnerMaterial(this);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    JoinShaderUsers(resolved);
}

void Material::JoinShaderUsers(Shader* shader)
{
    if (shader == nullptr)
        return;
    shader->AddMaterialUser(m_ShaderUserNode);
    m_UsedShader = shader;
}

// Every getter and setter below comes through here, so the first access after load, reset or
// release builds the sheet.
ShaderLab::PropertySheet& Material::EnsureProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
    return *m_Properties;
}

ShaderLab::PropertySheet& Material::GetProperties()
{
    return EnsureProperties();
}

// Setters follow the same pattern. They make sure the sheet exists, flag the material dirty,
// update the saved value only if that ID is already saved, and then write to the live sheet.
void Material::SetFloat(int id, float value)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.floats.find(id);
    if (saved != m_SavedProperties.floats.end())
        saved->second = value;
    sheet.SetFloat(id, value);
}

float Material::GetFloat(int id)
{
    return EnsureProperties().GetFloat(id);
}

void Material::SetColor(int id, const ColorRGBAf& color)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.colors.find(id);
    if (saved != m_SavedProperties.colors.end())
        saved->second = color;
    sheet.SetVector(id, ToSheetColor(sheet, id, color));
}

// Index 0 to 3 selects r, g, b, a in that order; anything else is ignored before the sheet is
// touched.
void Material::SetColorComponent(int id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.colors.find(id);
    if (saved != m_SavedProperties.colors.end())
        (&saved->second.r)[index] = value;
    // Animation drives colours by component: every one converts, alpha too.
    if (sheet.IsColorProperty(id) && IsLinear())
        value = GammaToLinearSpace(value);
    sheet.SetVectorComponent(id, index, value);
}

// Reads the live sheet, not the saved values, and converts red, green and blue back to gamma for
// linear colour properties. A missing vector gives transparent black.
ColorRGBAf Material::GetColor(int id)
{
    const ShaderLab::PropertySheet& sheet = EnsureProperties();
    const Vector4f* value = sheet.FindVector(id);
    if (value == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    if (sheet.IsColorProperty(id) && IsLinear())
        return ColorRGBAf(LinearToGammaSpace(value->x), LinearToGammaSpace(value->y), LinearToGammaSpace(value->z),
                          value->w);
    return ColorRGBAf(value->x, value->y, value->z, value->w);
}

void Material::SetMatrix(int id, const Matrix4x4f& matrix)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    sheet.SetMatrix(id, matrix);
}

void Material::SetTexture(int id, Texture* texture)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.texEnvs.find(id);
    if (saved != m_SavedProperties.texEnvs.end())
        saved->second.texture = PPtr<Texture>(texture);
    sheet.SetTexture(id, texture);
}

// Reads only the saved values and never builds the sheet, so a texture set on an ID that is not
// saved reads back as null here.
Texture* Material::GetTexture(int id) const
{
    const auto saved = m_SavedProperties.texEnvs.find(id);
    return saved != m_SavedProperties.texEnvs.end() ? saved->second.texture.Get() : nullptr;
}

void Material::SetTextureScale(int id, float x, float y)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.texEnvs.find(id);
    if (saved != m_SavedProperties.texEnvs.end())
        saved->second.scale = Vector2f(x, y);
    sheet.SetTextureScale(id, x, y);
}

void Material::SetTextureOffset(int id, float x, float y)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.texEnvs.find(id);
    if (saved != m_SavedProperties.texEnvs.end())
        saved->second.offset = Vector2f(x, y);
    sheet.SetTextureOffset(id, x, y);
}

Vector2f Material::GetTextureOffset(int id)
{
    const ShaderLab::TexEnv* env = EnsureProperties().GetTexEnv(id);
    return env != nullptr ? Vector2f(env->GetOffsetX(), env->GetOffsetY()) : Vector2f(0, 0);
}

// Indices 0 and 1 set scale x and y, and 2 and 3 set offset x and y; for example index 3 writes
// offset.y.
void Material::SetTextureScaleOffsetComponent(int id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.texEnvs.find(id);
    if (saved != m_SavedProperties.texEnvs.end())
    {
        Vector2f& pair = index < 2 ? saved->second.scale : saved->second.offset;
        (index % 2 == 0 ? pair.x : pair.y) = value;
    }
    sheet.SetTextureScaleOffsetComponent(id, index, value);
}

void Material::SetTextureRotation(int id, float degrees)
{
    ShaderLab::PropertySheet& sheet = EnsureProperties();
    m_Dirty = true;
    const auto saved = m_SavedProperties.texEnvs.find(id);
    if (saved != m_SavedProperties.texEnvs.end())
        saved->second.rotation = degrees;
    sheet.SetTextureRotation(id, degrees);
}

bool Material::HasProperty(int id)
{
    return EnsureProperties().HasProperty(id);
}

int Material::GetRenderQueue() const
{
    // A loaded material's queue follows its shader before its first use too.
    if ((m_CustomRenderQueue & 0x80000000) == 0 && m_Properties == nullptr)
        return GetShader()->GetRenderQueue();
    // The high bit is masked off, so a stored 0x80000BB8 reads as 3000.
    return m_CustomRenderQueue & 0x7FFFFFFF;
}

int Material::GetPassCount()
{
    return GetShader()->GetPassCount();
}

const ChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex)
{
    // A material in its shader's user list has its sheet from that shader, which is alive.
    Shader* shader = m_ShaderUserNode.IsInList() ? m_UsedShader : GetShader();
    m_Dirty = false;
    // Binding a pass clears the dirty flag. The pass and subshader indices are passed to the
    // shader in the opposite order from this method's parameters.
    return shader->SetPass(subShaderIndex, passIndex, &EnsureProperties());
}

const ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    if (shader == nullptr || shader == GetShader())
        return SetPass(passIndex, subShaderIndex);
    // Another shader renders with this material's sheet, which was built from the material's own
    // shader.
    return shader->SetPass(subShaderIndex, passIndex, &EnsureProperties());
}

// ResetToDefaults builds a sheet, and OnAfterLoad then releases it and flags the material dirty,
// so the sheet is built again on first use.
Material* Material::CreateObject(int mode)
{
    Material* material = ProduceObject<Material>();
    if (material == nullptr)
        return nullptr;
    material->ResetToDefaults();
    material->OnAfterLoad(mode);
    return material;
}

// Mode 4 is passed straight to OnAfterLoad. The name is taken from the shader only when one is
// given. The saved values gain the shader's defaults before the sheet is rebuilt.
Material* Material::CreateFromShader(Shader* shader, int hideFlags)
{
    Material* material = CreateObject(4);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName().c_str());
    material->m_Shader = PPtr<Shader>(shader);
    ShaderLab::PropertySheet* defaults = material->GetShader()->MakeProperties();
    material->m_SavedProperties.AddNewShaderProperties(*defaults);
    defaults->Release();
    material->BuildProperties();
    return material;
}

// Shader and saved values come from the source. Only source values for IDs not already saved are
// added, and then the sheet is rebuilt from them.
Material* Material::CreateWithMaterial(const Material& source, int hideFlags)
{
    Material* material = CreateObject(4);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName().c_str());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddNewProperties(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

// The shader goes through the same reset, then load sequence as CreateObject, with its source text
// set in between.
Material* Material::CreateWithShaderText(const std::string& text, int hideFlags)
{
    Shader* shader = ProduceObject<Shader>();
    shader->ResetToDefaults();
    shader->SetHideFlags(hideFlags);
    shader->SetScriptText(text);
    shader->OnAfterLoad(4);
    return CreateFromShader(shader, hideFlags);
}

// The copy becomes owned by the given ID, which GetInstantiatedMaterial checks. The source's live
// sheet is copied only if it exists; otherwise the copy builds its own on first use. The user list
// is joined only when the shader reference resolves.
void Material::CopyForInstance(const Material& source, SInt32 owner)
{
    SetName((source.GetName() + " (Instance)").c_str());
    m_Owner = owner;
    m_Shader = source.m_Shader;
    ReleaseProperties();
    if (source.m_Properties != nullptr)
    {
        m_Properties = new ShaderLab::PropertySheet(*source.m_Properties);
        m_Properties->SetOwnerMaterial(this);
    }
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_SavedProperties = source.m_SavedProperties;
    JoinShaderUsers(m_Shader.Get());
}

// A null material falls back to the built-in default asset. A material already owned by this
// renderer is returned as it is, so repeated calls do not make more copies. Procedural materials
// are cloned through their own type before their values are copied.
Material* Material::GetInstantiatedMaterial(Material* material, SInt32 rendererID)
{
    if (material == nullptr)
        material = GetBuiltinResource<Material>("Default-Diffuse.mat");
    if (material == nullptr)
        return nullptr;
    if (material->m_Owner == rendererID)
        return material;
    Material* instance = nullptr;
    if (const ProceduralMaterial* procedural = dynamic_cast<const ProceduralMaterial*>(material))
        instance = ProceduralMaterial::Clone(*procedural);
    else
        instance = CreateObject(4);
    if (instance == nullptr)
        return nullptr;
    instance->CopyForInstance(*material, rendererID);
    return instance;
}

// The cached ID is checked again through an object lookup and a type check, so a destroyed default
// material is made again.
Material* Material::GetDefault()
{
    if (g_DefaultMaterialID != 0)
        if (Material* material = dynamic_cast<Material*>(InstanceIDToObject(g_DefaultMaterialID)))
            return material;
    Material* material = CreateObject(0);
    material->SetHideFlags(13);
    g_DefaultMaterialID = material->GetInstanceID();
    return material;
}
} // namespace Vezud
