#pragma once

#include <cstddef>
#include <map>
#include <set>

#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Texture;
namespace Vezud
{
class Material;
}

namespace ShaderLab
{
// The values shaders read, by property ID: floats, vectors (colours too), matrices and textures. A texture
// property holds its environment and two companion vectors, "<name>_ST" (scale and offset) and
// "<name>_TexelSize", which point into this sheet's vectors or at the device's built-in vectors. Stored values
// never move and entries are never erased while the sheet lives, so those pointers stay valid. Main thread.
class PropertySheet : public ThreadSharedObject
{
public:
    struct TextureProperty
    {
        TexEnv* texEnv = nullptr; // owned by the sheet
        Vector4f* scaleOffsetValue = nullptr;
        Vector4f* texelSizeValue = nullptr;
    };
    typedef std::map<int, float> Floats;
    typedef std::map<int, Vector4f> Vectors;
    typedef std::map<int, Matrix4x4f> Matrices;
    typedef std::map<int, TextureProperty> TexEnvs;
    typedef std::set<int> ColorProperties;

    PropertySheet() = default;
    // Values copied; every texture environment rebuilt, owned by the copy, with companions of its own.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(int id, float value) { m_Floats[id] = value; }
    float GetFloat(int id) const;
    const float* FindFloat(int id) const;

    // True when it inserted.
    bool SetVector(int id, const Vector4f& value);
    // Absent: inserted with 0 in the other components.
    void SetVectorComponent(int id, int index, float value);
    // The zero vector when absent.
    const Vector4f& GetVector(int id) const;
    const Vector4f* FindVector(int id) const;

    bool SetMatrix(int id, const Matrix4x4f& value);
    const Matrix4x4f* GetMatrix(int id) const;

    bool HasProperty(int id) const;
    void AddColorProperty(int id) { m_ColorProperties.insert(id); }
    bool IsColorProperty(int id) const { return m_ColorProperties.count(id) != 0; }

    // destination := from (1 - t) + to t, for the floats and vectors of from (what to lacks counts as 0).
    static void LerpProperties(PropertySheet& destination, const PropertySheet& from, const PropertySheet& to, float t);
    size_t GetMemoryFootprint() const;

    // Textures. Every setter makes the entry when it is absent.
    TextureProperty* FindTexture(int id);
    const TextureProperty* FindTexture(int id) const;
    TexEnv* GetTexEnv(int id) const;
    TextureProperty& GetOrCreateTexture(int id);
    // The companions the entry still lacks: a built-in vector of that name, or this sheet's vector (an
    // existing one keeps its value, a new one is (1, 1, 0, 0) or (1, 1, 1, 1)).
    void CreateTextureCompanions(int id, TextureProperty& entry);
    // Companions, then the source's companion values when it has them.
    void InitTextureEntry(int id, TextureProperty& entry, const TextureProperty* source);
    // Adds a texture property with an environment of its own (the sheet takes it), companions included.
    TextureProperty& AddTextureProperty(int id, const TexEnv& env);
    // Binds a texture (or none); a dimension the property does not declare is logged and still bound.
    TexEnv* SetTexture(int id, Texture* texture);
    TexEnv* SetTextureWithPlacement(int id, Texture* texture, float scaleX, float scaleY, float offsetX, float offsetY,
                                    float pivotX, float pivotY, float rotation);
    void SetTextureScale(int id, float x, float y);
    void SetTextureOffset(int id, float x, float y);
    // index 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleOffsetComponent(int id, int index, float value);
    void SetTextureRotation(int id, float degrees);

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const Matrices& GetMatrices() const { return m_Matrices; }
    const TexEnvs& GetTexEnvs() const { return m_TexEnvs; }
    const ColorProperties& GetColorProperties() const { return m_ColorProperties; }

    void SetOwnerMaterial(Vezud::Material* owner) { m_Owner = owner; }
    Vezud::Material* GetOwnerMaterial() const { return m_Owner; }
    // Tells the owning material its values changed (through the material callback).
    void MarkOwnerDirty();
    // Installed by the material code; null to remove.
    typedef void (*MaterialDirtyCallback)(Vezud::Material* material);
    static void SetMaterialDirtyCallback(MaterialDirtyCallback callback);

protected:
    ~PropertySheet() override;

private:
    Vector4f* CompanionValue(int id, const char* suffix, const Vector4f& initial);
    void ResetTextureCompanions(TextureProperty& entry);
    void BindTexture(int id, TextureProperty& entry, Texture* texture);
    void ApplyScaleOffset(const TextureProperty& entry);
    void CheckDimension(int id, const TexEnv& env, const Texture& texture) const;

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    TexEnvs m_TexEnvs;
    ColorProperties m_ColorProperties;
    Vezud::Material* m_Owner = nullptr;
};
} // namespace ShaderLab
