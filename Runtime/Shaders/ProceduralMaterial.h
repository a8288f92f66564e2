#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Shaders/Material.h"

class Texture2D;

// One choice of an enumerated procedural input.
struct SubstanceEnumItem
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(SubstanceEnumItem)
    int value = 0;
    std::string text;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(text);
    }
};

struct SubstanceValue
{
    DECLARE_SERIALIZE_TYPE(SubstanceValue)
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        TRANSFER(texture);
    }
};

// An input of a procedural texture package and its value.
struct SubstanceInput
{
    DECLARE_SERIALIZE_TYPE(SubstanceInput)
    std::string name;
    std::string group;
    int type = 0;
    SubstanceValue value;
    int internalType = 0;
    UInt32 internalIndex = 0;
    UInt32 internalIdentifier = 0;
    float minimum = 0.0F;
    float maximum = 0.0F;
    float step = 0.0F;
    std::vector<SubstanceEnumItem> enumValues;
    UInt32 flags = 0;
    std::set<UInt32> alteredTexturesUID;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A material that also keeps the description of a procedural texture package: its inputs, the size and list of
// the textures it would generate. Nothing is generated here; it draws as a material. Not registered: one only
// arises as the instance copy of another.
class ProceduralMaterial : public Vezud::Material
{
    DECLARE_OBJECT_CLASS(ProceduralMaterial, Vezud::Material, 185, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode)
        : Vezud::Material(label, mode)
    {
    }

    // Made from code: a new instance ID, reset, the after-load hook with mode.
    static ProceduralMaterial* CreateObject(int mode);
    // The package, sizes, textures and inputs of source; its flags with bits 1, 3, 5, 7 cleared, then 3 and 7 set.
    static ProceduralMaterial* Clone(const ProceduralMaterial& source);
    // After the textures were reloaded: nothing to regenerate.
    static void ReloadAll() {}

    const PPtr<Object>& GetSubstancePackage() const { return m_SubstancePackage; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    UInt32 GetFlags() const { return m_Flags; }
    void SetFlags(UInt32 flags) { m_Flags = flags; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<PPtr<Texture2D>>& GetTextures() const { return m_Textures; }

private:
    PPtr<Object> m_SubstancePackage;
    int m_Width = 9;
    int m_Height = 9;
    std::vector<PPtr<Texture2D>> m_Textures;
    std::vector<SubstanceInput> m_Inputs;
    UInt32 m_Flags = 0;
    int m_AnimationUpdateRate = 42;
};
