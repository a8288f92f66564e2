#pragma once

#include <map>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

struct ChannelAssigns;
class Matrix4x4f;
class Shader;
class Texture;
namespace ShaderLab
{
class PropertySheet;
}

// A saved texture property: its texture and placement. Only texture, scale and offset are saved.
struct VezudTexEnv
{
    DECLARE_SERIALIZE_TYPE(VezudTexEnv)
    Vector2f scale{1.0F, 1.0F};
    Vector2f offset{0.0F, 0.0F};
    Vector2f pivot{0.0F, 0.0F};
    float rotation = 0.0F;
    PPtr<Texture> texture;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(scale, "m_Scale");
        transfer.Transfer(offset, "m_Offset");
    }
};

// A material's saved values by property ID, serialized by property name.
class VezudPropertySheet
{
public:
    DECLARE_SERIALIZE_TYPE(VezudPropertySheet)
    typedef std::map<int, VezudTexEnv> TexEnvs;
    typedef std::map<int, float> Floats;
    typedef std::map<int, ColorRGBAf> Colors;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Adds what the shader's defaults declare and this lacks: floats, colours (not the textures' companions)
    // and texture placements read from the environments' matrices.
    void AddNewShaderProperties(const ShaderLab::PropertySheet& defaults);
    // Adds every value of other that this lacks.
    void AddNewProperties(const VezudPropertySheet& other);
    // The saved values of the properties the sheet declares; colours converted for linear rendering.
    void AssignDefinedPropertiesTo(ShaderLab::PropertySheet& sheet) const;

    TexEnvs texEnvs;
    Floats floats;
    Colors colors;
};

namespace Vezud
{
// A shader bound to saved property values. The values passes read live in a property sheet built from the
// shader's defaults and the saved values, made on first use. Main thread.
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject, 21, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    // Installs the sheets' change notification.
    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    int GetMemoryFootprint() const override;

    // The shader, or the default when none resolves.
    Shader* GetShader() const;
    const PPtr<Shader>& GetShaderPPtr() const { return m_Shader; }

    void SetFloat(int id, float value);
    float GetFloat(int id);
    void SetColor(int id, const ColorRGBAf& color);
    void SetColorComponent(int id, int index, float value);
    ColorRGBAf GetColor(int id);
    void SetMatrix(int id, const Matrix4x4f& matrix);
    void SetTexture(int id, Texture* texture);
    Texture* GetTexture(int id) const;
    void SetTextureScale(int id, float x, float y);
    void SetTextureOffset(int id, float x, float y);
    Vector2f GetTextureOffset(int id);
    // index 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleOffsetComponent(int id, int index, float value);
    void SetTextureRotation(int id, float degrees);
    bool HasProperty(int id);

    // The shader's queue until the sheet is built from it.
    int GetRenderQueue() const;
    // Passes of the shader's first subshader.
    int GetPassCount();

    // Applies a pass of the shader with this material's values; the channels to draw with, null for none.
    const ChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0);
    // Another shader's pass with this material's values.
    const ChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);

    // The sheet, built when there is none.
    ShaderLab::PropertySheet& GetProperties();
    bool HasBuiltProperties() const { return m_Properties != nullptr; }
    // A new sheet from the shader's defaults and the saved values; the queue follows the shader.
    void BuildProperties();
    VezudPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const VezudPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    void MarkDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }
    // The renderer this is an instance for; 0 for a shared material.
    SInt32 GetOwner() const { return m_Owner; }
    bool IsShaderUser() const { return m_ShaderUserNode.IsInList(); }

    // A new material from code: a new instance ID, reset, the after-load hook with mode.
    static Material* CreateObject(int mode);
    static Material* CreateFromShader(Shader* shader, int hideFlags);
    static Material* CreateWithMaterial(const Material& source, int hideFlags);
    static Material* CreateWithShaderText(const std::string& text, int hideFlags);
    // The renderer's own copy ("<name> (Instance)"); an instance already the renderer's comes back unchanged. A
    // null material stands for "Default-Diffuse.mat". rendererID 0: no renderer.
    static Material* GetInstantiatedMaterial(Material* material, SInt32 rendererID);
    // The material drawing with the default shader; made on first use.
    static Material* GetDefault();

protected:
    // The copy half of an instance: shader, sheet, queue and saved values.
    void CopyForInstance(const Material& source, SInt32 owner);

private:
    void ReleaseProperties();
    void LeaveShaderUsers();
    void JoinShaderUsers(Shader* shader);
    ShaderLab::PropertySheet& EnsureProperties();

    PPtr<Shader> m_Shader;
    // The resolved shader while the material is in its user list (the shader empties the list when it goes).
    Shader* m_UsedShader = nullptr;
    ShaderLab::PropertySheet* m_Properties = nullptr;
    bool m_Dirty = false;
    int m_CustomRenderQueue = 2000;
    SInt32 m_Owner = 0;
    VezudPropertySheet m_SavedProperties;
    ListNode<Material> m_ShaderUserNode;
};
} // namespace Vezud
