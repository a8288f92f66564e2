/*
 * Tests for materials on a headless GL scene, with one small lit shader registered by name. They
 * check what a material saves when it is made from a shader, and which values survive a rebuild of
 * its property sheet. They also check that saved values come through the serialization, type-tree
 * and reference-remap visitors, and that colours convert in linear space. The remaining cases
 * cover per-renderer instances, the dirty flag against SetPass, and how procedural materials
 * round-trip their inputs and clone.
 */
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/ProceduralMaterial.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/SceneOnHeadlessGL.h"

using Vezud::Material;

namespace
{
// Four declared properties: a colour, a range, a float and a 2D texture. It has one subshader
// tagged for the transparent queue, which the tests read back as 3000, and it has two empty
// passes.
const char kLitText[] = "Shader \"Lit\" { Properties {"
                        " _Color (\"Main Color\", Color) = (1,0.5,0.25,1)"
                        " _Shininess (\"Shininess\", Range (0.01, 1)) = 0.7"
                        " _Cutoff (\"Cutoff\", Float) = 0.5"
                        " _MainTex (\"Base\", 2D) = \"white\" {}"
                        " } SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } Pass { } } }";

// Converts a property name to the integer ID that keys both the saved maps and the live sheet.
int ID(const char* name)
{
    return ShaderLab::PropertyNameToID(name);
}

// Each test builds its own lit shader and registers it with the mapper as "Lit", so a lookup by
// name finds it.
class MaterialTest : public SceneOnHeadlessGL
{
protected:
    Shader* lit = nullptr;
    void SetUp() override
    {
        SceneOnHeadlessGL::SetUp();
        // Without a device there is nothing to parse, so lit stays null.
        if (device == nullptr)
            return;
        lit = ProduceObject<Shader>();
        lit->ResetToDefaults();
        ASSERT_TRUE(lit->SetScriptText(kLitText));
        mapper->AddShader(lit, "Lit");
    }
    // Restores gamma space, so a test that switched to linear does not affect the next one.
    void TearDown() override
    {
        SetActiveColorSpace(kGammaColorSpace);
        SceneOnHeadlessGL::TearDown();
    }
};

// Records every instance ID the remap visits, in order, and maps each one to ID + 1000, so the
// test can see that the new value is written back into the material.
struct ReferenceRecorder : GenerateIDFunctor
{
    std::vector<SInt32> ids;
    SInt32 RemapID(SInt32 instanceID, TransferMetaFlags) override
    {
        ids.push_back(instanceID);
        return instanceID + 1000;
    }
};
} // namespace

// A material made from a shader takes the shader's name and queue. The shader declares two floats,
// _Shininess and _Cutoff, so two floats are saved.
TEST_F(MaterialTest, CreatedFromAShaderItSavesEveryDeclaredValue)
{
    Material* material = Material::CreateFromShader(lit, 0);
    EXPECT_EQ(material->GetName(), "Lit");
    EXPECT_EQ(material->GetShader(), lit);
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    EXPECT_EQ(material->GetPassCount(), 2);
    const VezudPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.floats.size(), 2u);
    EXPECT_FLOAT_EQ(saved.floats.at(ID("_Shininess")), 0.7F);
    // Colours, not the texture's companions.
    ASSERT_EQ(saved.colors.size(), 1u);
    EXPECT_FLOAT_EQ(saved.colors.at(ID("_Color")).g, 0.5F);
    ASSERT_EQ(saved.texEnvs.count(ID("_MainTex")), 1u);
    EXPECT_FLOAT_EQ(saved.texEnvs.at(ID("_MainTex")).scale.x, 1.0F);
    EXPECT_TRUE(material->IsShaderUser());

    // A saved value survives a rebuild; one the saved map lacks is lost.
    material->SetFloat(ID("_Shininess"), 0.2F);
    material->SetFloat(ID("_Unsaved"), 3.0F);
    EXPECT_TRUE(material->IsDirty());
    EXPECT_FLOAT_EQ(material->GetFloat(ID("_Unsaved")), 3.0F);
    // Drops the built sheet and leaves the shader's user list. The next read rebuilds the sheet
    // from the shader's defaults and the saved maps only.
    material->OnAfterLoad(0);
    EXPECT_FALSE(material->HasBuiltProperties());
    EXPECT_FALSE(material->IsShaderUser());
    EXPECT_FLOAT_EQ(material->GetFloat(ID("_Shininess")), 0.2F);
    // _Unsaved was only in the sheet, so after the rebuild it reads as 0.
    EXPECT_FLOAT_EQ(material->GetFloat(ID("_Unsaved")), 0.0F);
    EXPECT_TRUE(material->HasProperty(ID("_MainTex")));
    EXPECT_FALSE(material->HasProperty(ID("_Unsaved")));

    // A copy keeps the values; a material without a shader draws with the default and takes its queue.
    Material* copy = Material::CreateWithMaterial(*material, 0);
    EXPECT_FLOAT_EQ(copy->GetFloat(ID("_Shininess")), 0.2F);
    // This material has no shader, so it falls back to the default shader and to queue 2000.
    Material* bare = Material::CreateObject(0);
    EXPECT_EQ(bare->GetShader(), Shader::GetDefault());
    EXPECT_EQ(bare->GetRenderQueue(), 2000);
    EXPECT_EQ(Material::GetDefault()->GetShader(), Shader::GetDefault());
    EXPECT_EQ(Material::GetDefault()->GetHideFlags(), 13);
}

// Serializes a material and reads it back, then checks its type tree and the order in which
// references are remapped.
TEST_F(MaterialTest, SavedPropertiesGoThroughEveryVisitor)
{
    Texture2D* texture = CreateGeneratedTexture2D(
        2, 2, kTexFormatRGBA32, [](int, int, int, int, UInt8* p) { std::memset(p, 9, 4); }, false);
    Material* material = Material::CreateFromShader(lit, 0);
    material->SetTexture(ID("_MainTex"), texture);
    material->SetTextureOffset(ID("_MainTex"), 0.25F, 0.5F);

    SerializeBuffer buffer;
    WriteObjectToBuffer(*material, buffer);
    Material* read = ProduceObject<Material>();
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
    read->OnAfterLoad(0);
    EXPECT_EQ(read->GetShaderPPtr(), material->GetShaderPPtr());
    EXPECT_EQ(read->GetSavedProperties().floats, material->GetSavedProperties().floats);
    EXPECT_EQ(read->GetTexture(ID("_MainTex")), texture);
    EXPECT_FLOAT_EQ(read->GetTextureOffset(ID("_MainTex")).y, 0.5F);
    EXPECT_FLOAT_EQ(read->GetColor(ID("_Color")).b, 0.25F);

    // A name written twice keeps its first value: the second float's name renamed to the first's.
    const std::string from = "_Y", to = "_X";
    Material* named = Material::CreateObject(0);
    named->GetSavedProperties().floats[ID("_X")] = 1.0F;
    named->GetSavedProperties().floats[ID("_Y")] = 4.0F;
    SerializeBuffer twice;
    WriteObjectToBuffer(*named, twice);
    // Finds the bytes of "_Y" in the written buffer and overwrites them with "_X". Both names have
    // the same length, so the buffer stays well formed.
    auto at = std::search(twice.begin(), twice.end(), from.begin(), from.end());
    ASSERT_NE(at, twice.end());
    std::copy(to.begin(), to.end(), at);
    Material* repeated = ProduceObject<Material>();
    ASSERT_TRUE(ReadObjectFromBuffer(*repeated, twice.data(), twice.size()));
    // Only the first value read for _X, 1.0, remains; the 4.0 under the repeated name is dropped.
    EXPECT_EQ(repeated->GetSavedProperties().floats, (VezudPropertySheet::Floats{{ID("_X"), 1.0F}}));

    TypeTree tree;
    GenerateTypeTree(*material, tree, 0);
    EXPECT_EQ(tree.m_Version, 3);
    // Property IDs are written as name strings, not as integers.
    const TypeTree* name = tree.FindChildByPath("m_SavedProperties.m_TexEnvs.Array.data.first.name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_Type, "string");
    EXPECT_NE(tree.FindChildByPath("m_SavedProperties.m_Colors.Array.data.second.a"), nullptr);

    ReferenceRecorder recorder;
    ReferenceRemapTransfer remap(recorder, true, 0);
    material->RemapReferences(remap);
    // The shader is visited before the texture, and the texture's saved PPtr takes the remapped
    // ID.
    EXPECT_EQ(recorder.ids, (std::vector<SInt32>{lit->GetInstanceID(), texture->GetInstanceID()}));
    EXPECT_EQ(material->GetSavedProperties().texEnvs.at(ID("_MainTex")).texture.GetInstanceID(),
              texture->GetInstanceID() + 1000);
}

// In linear space the sheet holds converted colour channels, while the saved map keeps the value
// that was set.
TEST_F(MaterialTest, ColoursConvertInLinearSpace)
{
    SetActiveColorSpace(kLinearColorSpace);
    Material* material = Material::CreateFromShader(lit, 0);
    const int color = ID("_Color");
    material->SetColor(color, ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));
    const Vector4f& stored = material->GetProperties().GetVector(color);
    // A red of 0.5 is stored as about 0.214, while SetColor leaves alpha at 0.5. GetColor converts
    // it back to 0.5.
    EXPECT_NEAR(stored.x, 0.214F, 0.001F);
    EXPECT_FLOAT_EQ(stored.w, 0.5F);
    EXPECT_NEAR(material->GetColor(color).r, 0.5F, 0.001F);
    EXPECT_FLOAT_EQ(material->GetSavedProperties().colors.at(color).r, 0.5F);
    material->SetColor(color, ColorRGBAf(1, 1, 1, 0.5F));
    // 1.0 maps to 1.0, so the conversion keeps the ends of the range.
    EXPECT_FLOAT_EQ(material->GetProperties().GetVector(color).x, 1.0F);
    // By component, alpha converts too.
    material->SetColorComponent(color, 3, 0.5F);
    EXPECT_NEAR(material->GetProperties().GetVector(color).w, 0.214F, 0.001F);
    // Not a colour property: no conversion.
    material->SetColor(ID("_Plain"), ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));
    EXPECT_FLOAT_EQ(material->GetProperties().GetVector(ID("_Plain")).x, 0.5F);
    // The saved colour converts when the sheet is built.
    material->OnAfterLoad(0);
    // After the rebuild alpha is the saved 0.5, not the 0.214 the component setter stored, and red
    // is 1.0.
    EXPECT_NEAR(material->GetProperties().GetVector(color).w, 0.5F, 0.001F);
    EXPECT_NEAR(material->GetProperties().GetVector(color).x, 1.0F, 0.001F);
}

// GetInstantiatedMaterial copies a shared material for renderer 77. An instance already owned by
// 77 is returned as is; asking for renderer 78 copies the copy.
TEST_F(MaterialTest, InstancesBelongToTheirRenderer)
{
    Material* shared = Material::CreateFromShader(lit, 0);
    shared->SetFloat(ID("_Cutoff"), 0.9F);
    Material* instance = Material::GetInstantiatedMaterial(shared, 77);
    ASSERT_NE(instance, shared);
    EXPECT_EQ(instance->GetName(), "Lit (Instance)");
    EXPECT_EQ(instance->GetOwner(), 77);
    EXPECT_EQ(instance->GetShader(), lit);
    EXPECT_FLOAT_EQ(instance->GetFloat(ID("_Cutoff")), 0.9F);
    EXPECT_TRUE(instance->IsShaderUser());
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, 77), instance);
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, 78)->GetName(), "Lit (Instance) (Instance)");
    // The copy's values are its own.
    instance->SetFloat(ID("_Cutoff"), 0.1F);
    EXPECT_FLOAT_EQ(shared->GetFloat(ID("_Cutoff")), 0.9F);
    // No material and no built-in resources loaded: nothing to copy.
    EXPECT_EQ(Material::GetInstantiatedMaterial(nullptr, 77), nullptr);
    // A null material stands for the built-in default. No built-in resources are loaded here, so
    // the result is null and the load failure is logged.
    EXPECT_TRUE(log.Contains("The resource Default-Diffuse.mat could not be loaded from the resource file!"));
}

// SetPass clears the dirty flag. A change made straight through the live sheet sets it again
// through the notification that InitializeClass installs.
TEST_F(MaterialTest, SheetChangesMarkTheMaterialDirtyAndSetPassClearsIt)
{
    Material* material = Material::CreateFromShader(lit, 0);
    EXPECT_NE(material->SetPass(0), nullptr);
    EXPECT_FALSE(material->IsDirty());
    // The bound texture's mip bias changed.
    material->GetProperties().GetTexEnv(ID("_MainTex"))->SetMipBias(0.5F);
    EXPECT_TRUE(material->IsDirty());
    EXPECT_NE(material->SetPass(1), nullptr);
    EXPECT_FALSE(material->IsDirty());
    // The shader has two passes, so index 2 is out of range and gives null.
    EXPECT_EQ(material->SetPass(2), nullptr);
    // Another shader's pass with this material's values.
    EXPECT_NE(material->SetPassWithShader(0, Shader::GetDefault(), 0), nullptr);
}

// Checks the procedural defaults, then round-trips two inputs and clones the material through the
// instance path.
TEST_F(MaterialTest, ProceduralMaterialsCloneAndReadTheirInputs)
{
    ProceduralMaterial* procedural = ProceduralMaterial::CreateObject(0);
    ASSERT_NE(procedural, nullptr);
    EXPECT_EQ(procedural->GetWidth(), 9);
    EXPECT_EQ(procedural->GetHeight(), 9);
    EXPECT_EQ(procedural->GetAnimationUpdateRate(), 42);
    EXPECT_EQ(procedural->GetFlags(), 0u);

    procedural->SetFlags(0xFF);
    for (UInt32 flags : {0x4u, 0xFu})
    {
        SubstanceInput input;
        input.name = "input";
        input.flags = flags;
        input.alteredTexturesUID = {3, 1};
        input.enumValues.push_back(SubstanceEnumItem{2, "two"});
        procedural->GetInputs().push_back(input);
    }
    SerializeBuffer buffer;
    WriteObjectToBuffer(*procedural, buffer);
    ProceduralMaterial* read = ProceduralMaterial::CreateObject(0);
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
    ASSERT_EQ(read->GetInputs().size(), 2u);
    // Reading rewrites the flags: 0x4 becomes (0x4 & ~0xC) | 0x8 = 0x8, and 0xF becomes 0x3 | 0x8
    // = 0xB.
    EXPECT_EQ(read->GetInputs()[0].flags, 0x8u);
    EXPECT_EQ(read->GetInputs()[1].flags, 0xBu);
    // The set is written as a vector and rebuilt on read, so the order comes back sorted.
    EXPECT_EQ(read->GetInputs()[1].alteredTexturesUID, (std::set<UInt32>{1, 3}));
    EXPECT_EQ(read->GetInputs()[1].enumValues[0].text, "two");

    Material* instance = Material::GetInstantiatedMaterial(procedural, 5);
    ProceduralMaterial* clone = dynamic_cast<ProceduralMaterial*>(instance);
    ASSERT_NE(clone, nullptr);
    // Clone's mask applied to 0xFF: (0xFF & ~0xAA) | 0x88 = 0x55 | 0x88 = 0xDD.
    EXPECT_EQ(clone->GetFlags(), 0xDDu);
    EXPECT_EQ(clone->GetInputs().size(), 2u);
    EXPECT_EQ(clone->GetOwner(), 5);
    for (Object* object : {static_cast<Object*>(procedural), static_cast<Object*>(read), static_cast<Object*>(clone)})
        Object::DeleteWithLabel(object);
}
