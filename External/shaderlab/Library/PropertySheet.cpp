/*
 * Stores shader values by property ID in ordered maps and ties each texture property to a heap
 * TexEnv owned by the sheet. Each texture property also gets two companion vectors, "<name>_ST"
 * and "<name>_TexelSize", found by name. A companion points into the sheet's own vector map, whose
 * nodes never move, or into the device's built-in vectors when the name is a built-in. Texture
 * setters go through GetOrCreateTexture first, so the environment and companions exist before they
 * are used. A binding setter then binds the texture, recomputes the scale-offset from the
 * environment's placement, fills the texel size and checks the dimension.
 */
#include "External/shaderlab/Library/PropertySheet.h"

#include <string>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
namespace
{
const Vector4f kZeroVector(0.0F, 0.0F, 0.0F, 0.0F);
const Vector4f kDefaultScaleOffset(1.0F, 1.0F, 0.0F, 0.0F);
const Vector4f kDefaultTexelSize(1.0F, 1.0F, 1.0F, 1.0F);
const char kScaleOffsetSuffix[] = "_ST";
const char kTexelSizeSuffix[] = "_TexelSize";

// A single callback is shared by every sheet, and MarkOwnerDirty does nothing while it is null.
PropertySheet::MaterialDirtyCallback g_MaterialDirty = nullptr;
} // namespace

PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject()
    , m_Floats(other.m_Floats)
    , m_Vectors(other.m_Vectors)
    , m_Matrices(other.m_Matrices)
    , m_ColorProperties(other.m_ColorProperties)
{
    // Texture entries are rebuilt rather than copied, so the copy owns its environments and
    // resolves its companions against its own copied vectors.
    for (const auto& [id, source] : other.m_TexEnvs)
    {
        TextureProperty& entry = m_TexEnvs[id];
        entry.texEnv = new TexEnv(*source.texEnv);
        entry.texEnv->SetOwner(this);
        // The copied vectors already hold the companion names, so those nodes are found rather
        // than added, and then the source's companion values are copied over them.
        InitTextureEntry(id, entry, &source);
        // The copied environment must not keep writing into the source sheet's vectors.
        if (entry.texEnv->GetScaleOffsetValue() != nullptr)
            entry.texEnv->SetScaleOffsetValue(entry.scaleOffsetValue);
    }
}

PropertySheet::~PropertySheet()
{
    // Every environment was allocated by this sheet; companion vectors live in maps and need no
    // freeing.
    for (auto& [id, entry] : m_TexEnvs)
        delete entry.texEnv;
}

float PropertySheet::GetFloat(int id) const
{
    auto it = m_Floats.find(id);
    return it == m_Floats.end() ? 0.0F : it->second;
}

const float* PropertySheet::FindFloat(int id) const
{
    auto it = m_Floats.find(id);
    return it == m_Floats.end() ? nullptr : &it->second;
}

bool PropertySheet::SetVector(int id, const Vector4f& value)
{
    // emplace leaves an existing value alone, so the assignment covers replacement, and the return
    // value reports whether the ID was new.
    auto [it, inserted] = m_Vectors.emplace(id, value);
    if (!inserted)
        it->second = value;
    return inserted;
}

void PropertySheet::SetVectorComponent(int id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    m_Vectors[id][index] = value; // a new vector starts at zero
}

const Vector4f& PropertySheet::GetVector(int id) const
{
    auto it = m_Vectors.find(id);
    return it == m_Vectors.end() ? kZeroVector : it->second;
}

const Vector4f* PropertySheet::FindVector(int id) const
{
    auto it = m_Vectors.find(id);
    return it == m_Vectors.end() ? nullptr : &it->second;
}

bool PropertySheet::SetMatrix(int id, const Matrix4x4f& value)
{
    auto [it, inserted] = m_Matrices.emplace(id, value);
    if (!inserted)
        it->second = value;
    return inserted;
}

const Matrix4x4f* PropertySheet::GetMatrix(int id) const
{
    auto it = m_Matrices.find(id);
    return it == m_Matrices.end() ? nullptr : &it->second;
}

bool PropertySheet::HasProperty(int id) const
{
    // Only the value maps are checked, so an ID that is only marked with AddColorProperty does not
    // count.
    return m_Floats.count(id) != 0 || m_Vectors.count(id) != 0 || m_Matrices.count(id) != 0 || m_TexEnvs.count(id) != 0;
}

void PropertySheet::LerpProperties(PropertySheet& destination, const PropertySheet& from, const PropertySheet& to,
                                   float t)
{
    // Only from's IDs are visited, and an ID missing in to reads as 0: from 4 at t = 0.5 gives 4 ×
    // 0.5 + 0 = 2. Matrices, textures and destination's other entries are left untouched.
    for (const auto& [id, value] : from.m_Floats)
        destination.SetFloat(id, value * (1.0F - t) + t * to.GetFloat(id));
    for (const auto& [id, value] : from.m_Vectors)
    {
        const Vector4f& other = to.GetVector(id);
        Vector4f result;
        for (int i = 0; i < 4; ++i)
            result[i] = value[i] * (1.0F - t) + t * other[i];
        destination.SetVector(id, result);
    }
}

size_t PropertySheet::GetMemoryFootprint() const
{
    // Map and set nodes: the value plus three links and a colour word.
    constexpr size_t kNode = 4 * sizeof(void*);
    // This is an estimate in which each texture entry also counts its heap TexEnv; with 8-byte
    // pointers kNode is 32 bytes.
    return sizeof(*this) + m_Floats.size() * (kNode + sizeof(Floats::value_type)) +
           m_ColorProperties.size() * (kNode + sizeof(int)) + m_Vectors.size() * (kNode + sizeof(Vectors::value_type)) +
           m_Matrices.size() * (kNode + sizeof(Matrices::value_type)) +
           m_TexEnvs.size() * (kNode + sizeof(TexEnvs::value_type) + sizeof(TexEnv));
}

PropertySheet::TextureProperty* PropertySheet::FindTexture(int id)
{
    auto it = m_TexEnvs.find(id);
    return it == m_TexEnvs.end() ? nullptr : &it->second;
}

const PropertySheet::TextureProperty* PropertySheet::FindTexture(int id) const
{
    auto it = m_TexEnvs.find(id);
    return it == m_TexEnvs.end() ? nullptr : &it->second;
}

TexEnv* PropertySheet::GetTexEnv(int id) const
{
    const TextureProperty* entry = FindTexture(id);
    return entry != nullptr ? entry->texEnv : nullptr;
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTexture(int id)
{
    // Only a newly inserted entry gets an environment and companions; an existing one comes back
    // unchanged, values included.
    auto [it, inserted] = m_TexEnvs.emplace(id, TextureProperty());
    if (inserted)
    {
        it->second.texEnv = new TexEnv();
        it->second.texEnv->SetOwner(this);
        CreateTextureCompanions(id, it->second);
    }
    return it->second;
}

PropertySheet::TextureProperty& PropertySheet::AddTextureProperty(int id, const TexEnv& env)
{
    // operator[] may create the entry with null pointers, in which case the delete does nothing.
    // With no source given, existing companions keep their values.
    TextureProperty& entry = m_TexEnvs[id];
    delete entry.texEnv;
    entry.texEnv = new TexEnv(env);
    entry.texEnv->SetOwner(this);
    InitTextureEntry(id, entry, nullptr);
    return entry;
}

Vector4f* PropertySheet::CompanionValue(int id, const char* suffix, const Vector4f& initial)
{
    // For _MainTex and "_ST" the name is "_MainTex_ST".
    const std::string name = std::string(PropertyIDToName(id)) + suffix;
    int builtin = 0;
    // When the name is a device built-in (such as "white_TexelSize"), the pointer targets the
    // device's value, and writes through it change that value. Without a device only the sheet's
    // vectors are used.
    if (GfxDeviceInstance() != nullptr && FindBuiltinVectorParam(name.c_str(), builtin))
        return &GetGfxDevice().GetBuiltinParamValues().vectors[builtin];
    // PropertyNameToID may hand out a new ordinary ID for the companion name. emplace keeps an
    // existing vector's value, and the node's address stays fixed.
    return &m_Vectors.emplace(PropertyNameToID(name.c_str()), initial).first->second;
}

void PropertySheet::CreateTextureCompanions(int id, TextureProperty& entry)
{
    // Only null pointers are filled, so a repeated call on a complete entry changes nothing.
    if (entry.scaleOffsetValue == nullptr)
        entry.scaleOffsetValue = CompanionValue(id, kScaleOffsetSuffix, kDefaultScaleOffset);
    if (entry.texelSizeValue == nullptr)
        entry.texelSizeValue = CompanionValue(id, kTexelSizeSuffix, kDefaultTexelSize);
}

void PropertySheet::InitTextureEntry(int id, TextureProperty& entry, const TextureProperty* source)
{
    CreateTextureCompanions(id, entry);
    if (source == nullptr)
        return;
    if (source->scaleOffsetValue != nullptr)
        *entry.scaleOffsetValue = *source->scaleOffsetValue;
    if (source->texelSizeValue != nullptr)
        *entry.texelSizeValue = *source->texelSizeValue;
}

// Requires both companions to exist, which GetOrCreateTexture guarantees.
void PropertySheet::ResetTextureCompanions(TextureProperty& entry)
{
    *entry.scaleOffsetValue = kDefaultScaleOffset;
    *entry.texelSizeValue = kDefaultTexelSize;
}

void PropertySheet::ApplyScaleOffset(const TextureProperty& entry)
{
    const TexEnv& env = *entry.texEnv;
    *entry.scaleOffsetValue = Vector4f(env.GetScaleX() * env.GetUVScaleX(), env.GetScaleY() * env.GetUVScaleY(),
                                       env.GetOffsetX(), env.GetOffsetY());
}

void PropertySheet::BindTexture(int id, TextureProperty& entry, Texture* texture)
{
    (void)id;
    // Bind receives the scale-offset pointer so that the environment can later write into the
    // companion itself, for example when its UV scale changes.
    CreateTextureCompanions(id, entry);
    entry.texEnv->Bind(texture->GetTextureID(), texture->GetTextureDimension(), texture, entry.scaleOffsetValue);
}

void PropertySheet::CheckDimension(int id, const TexEnv& env, const Texture& texture) const
{
    const int declared = env.GetDeclaredDimension();
    const int dimension = texture.GetTextureDimension();
    // A mismatch is only logged, and the texture stays bound.
    if (declared != kTexDimAny && dimension != declared)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           TextureDimensionName(dimension), TextureDimensionName(declared), PropertyIDToName(id)));
}

TexEnv* PropertySheet::SetTexture(int id, Texture* texture)
{
    TextureProperty& entry = GetOrCreateTexture(id);
    if (texture == nullptr)
    {
        // Unbinding resets the companions but keeps the environment's placement, so a later bind
        // restores the scale-offset from it.
        entry.texEnv->SetTexture(nullptr, nullptr, -1);
        ResetTextureCompanions(entry);
        return entry.texEnv;
    }
    BindTexture(id, entry, texture);
    // The scale-offset is recomputed on every bind, overwriting anything set directly on the "_ST"
    // vector. The texel size uses the texture's GL size, which can differ from the requested size.
    ApplyScaleOffset(entry);
    *entry.texelSizeValue =
        Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(texture->GetGLWidth()),
                 static_cast<float>(texture->GetGLHeight()));
    CheckDimension(id, *entry.texEnv, *texture);
    return entry.texEnv;
}

TexEnv* PropertySheet::SetTextureWithPlacement(int id, Texture* texture, float scaleX, float scaleY, float offsetX,
                                               float offsetY, float pivotX, float pivotY, float rotation)
{
    TextureProperty& entry = GetOrCreateTexture(id);
    TexEnv& env = *entry.texEnv;
    if (texture == nullptr)
    {
        // A null texture returns before any placement argument is applied.
        env.SetTexture(nullptr, nullptr, -1);
        ResetTextureCompanions(entry);
        return &env;
    }
    BindTexture(id, entry, texture);
    // The placement is stored before ApplyScaleOffset, which reads it back.
    env.SetOffset(offsetX, offsetY);
    env.SetScale(scaleX, scaleY);
    env.SetPivot(pivotX, pivotY);
    env.SetRotation(rotation);
    ApplyScaleOffset(entry);
    *entry.texelSizeValue =
        Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(texture->GetGLWidth()),
                 static_cast<float>(texture->GetGLHeight()));
    CheckDimension(id, env, *texture);
    return &env;
}

void PropertySheet::SetTextureScale(int id, float x, float y)
{
    TextureProperty& entry = GetOrCreateTexture(id);
    entry.texEnv->SetScale(x, y);
    // Only x and y are updated, each carrying the UV scale; the offset in zw is kept.
    entry.scaleOffsetValue->x = x * entry.texEnv->GetUVScaleX();
    entry.scaleOffsetValue->y = y * entry.texEnv->GetUVScaleY();
}

void PropertySheet::SetTextureOffset(int id, float x, float y)
{
    TextureProperty& entry = GetOrCreateTexture(id);
    entry.texEnv->SetOffset(x, y);
    entry.scaleOffsetValue->z = x;
    entry.scaleOffsetValue->w = y;
}

void PropertySheet::SetTextureScaleOffsetComponent(int id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    TextureProperty& entry = GetOrCreateTexture(id);
    entry.texEnv->SetScaleOffsetComponent(index, value);
    // Only the scale components carry the UV scale; offsets (index 2 and 3) are stored as given.
    // An index outside 0..3 returned above without creating an entry.
    const float uvScale = index == 0 ? entry.texEnv->GetUVScaleX() : index == 1 ? entry.texEnv->GetUVScaleY() : 1.0F;
    (*entry.scaleOffsetValue)[index] = value * uvScale;
}

void PropertySheet::SetTextureRotation(int id, float degrees)
{
    // Rotation lives only in the environment, so the scale-offset vector is unchanged.
    GetOrCreateTexture(id).texEnv->SetRotation(degrees);
}

void PropertySheet::MarkOwnerDirty()
{
    if (m_Owner != nullptr && g_MaterialDirty != nullptr)
        g_MaterialDirty(m_Owner);
}

void PropertySheet::SetMaterialDirtyCallback(MaterialDirtyCallback callback)
{
    g_MaterialDirty = callback;
}
} // namespace ShaderLab
