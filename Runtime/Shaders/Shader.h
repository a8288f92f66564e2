#pragma once

#include <string>

#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/LinkedList.h"

struct ChannelAssigns;
namespace ShaderLab
{
class IntShader;
class Pass;
class PropertySheet;
} // namespace ShaderLab
namespace Vezud
{
class Material;
}

// A shader asset: its ShaderLab text and the shader built from it for this device. Text that cannot be built
// draws with the built-in default shader (opaque magenta). Without a graphics device the text stays unparsed
// until one exists. Main thread, except the threaded after-load hook.
class Shader : public TextAsset
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset, 48, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    // Installs the lookup of shaders by name for used passes, fallbacks and dependencies.
    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    // On the loading thread: parsing waits for the main thread (or the first use).
    void OnAfterLoadThreaded() override;
    // The declared name once parsed, else the asset's name.
    std::string GetName() const override;
    const std::string& GetDeclaredName() const override { return m_DeclaredName; }
    // Stores the text and builds it; true when the shader is supported.
    bool SetScriptText(const std::string& text) override;

    // Builds the text into the parsed shader; the built-in default when it cannot be built.
    void Parse(const char* text, size_t length);
    // Subshader choice, queue and tags, then the shadow passes.
    void PostParse();

    // The parsed shader, parsed now when it waits for that and a device exists; null only without a device.
    ShaderLab::IntShader* GetShaderLabShader();
    bool NeedsParsing() const { return m_NeedsParsing; }
    bool IsSupported();
    // The pass's channels; null when the indices name no pass.
    const ChannelAssigns* SetPass(int subShaderIndex, int passIndex, const ShaderLab::PropertySheet* sheet);
    // The first subshader whose tag has that value; -1 none.
    int GetSubShaderWithTagValue(int tagID, int valueID);
    // A new sheet of the property defaults; the caller owns the reference.
    ShaderLab::PropertySheet* MakeProperties();
    int GetRenderQueue();
    int GetPassCount();
    ShaderLab::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    ShaderLab::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }

    // Materials whose sheets were built from this shader.
    void AddMaterialUser(ListNode<Vezud::Material>& node) { m_Users.PushBack(node); }
    ListHead<Vezud::Material>& GetMaterialUsers() { return m_Users; }

    // The shader materials without a usable one draw with; made on first use.
    static Shader* GetDefault();
    static void DestroyDefault();
    // The built-in default's parsed form; null without a device.
    static ShaderLab::IntShader* GetDefaultIntShader();

private:
    void ReleaseParsedShader();

    ShaderLab::IntShader* m_Shader = nullptr;
    ShaderLab::Pass* m_ShadowCasterPass = nullptr;
    ShaderLab::Pass* m_ShadowCollectorPass = nullptr;
    ListHead<Vezud::Material> m_Users;
    std::string m_DeclaredName;
    bool m_NeedsParsing = false;
    bool m_OwnsShader = false; // else the built-in default's, or none
};

// Graphics start-up and shutdown: the default shader, and the shader library's shared state.
Shader* GetDefaultShader();
void DestroyDefaultShader();
// Deletes the default's parsed form, then shuts the shader library down.
void ShutdownShaders();
