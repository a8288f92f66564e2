/*
 * Exercises PropertySheet against a recording graphics device and its log, using a fresh sheet and
 * a 100×64 RGBA32 texture in each test. The tests cover how texture entries create and reuse their
 * environment and companion vectors, and when "_ST" is kept or recomputed. They also cover
 * built-in companions, dimension errors, value access and lerping, copying, and pointer stability
 * across many inserts.
 */
#include "External/shaderlab/Library/PropertySheet.h"

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/GfxDeviceFixtures.h"
#include "Testing/PlayerClasses.h"

using namespace ShaderLab;

namespace
{
// A 2-D texture that reports itself a cube map.
class CubeLikeTexture : public Texture2D
{
public:
    using Texture2D::Texture2D;
    // Lets a dimension mismatch be tested without a real cube map.
    int GetTextureDimension() const override { return kTexDimCube; }
};

class PropertySheetTest : public RecordedDeviceInstance
{
protected:
    SharedObjectPtr<PropertySheet> sheet{new PropertySheet()};
    Texture2D* texture = nullptr;

    void SetUp() override
    {
        RecordedDeviceInstance::SetUp();
        RegisterPlayerClassesOnce();
        InitShaderLab();
        texture = ProduceObject<Texture2D>();
        texture->ResetToDefaults();
        ASSERT_TRUE(texture->InitTexture(100, 64, kTexFormatRGBA32, 0));
    }
    void TearDown() override
    {
        // TearDown undoes SetUp in reverse; the sheet, and with it every environment bound to the
        // texture, goes before the texture is destroyed.
        sheet.reset();
        Object::DestroyLocked(texture);
        CleanupShaderLab();
        RecordedDeviceInstance::TearDown();
    }
    // Resolves the name first, so companion names such as "_MainTex_ST" work here too.
    Vector4f Vec(const char* name) const { return sheet->GetVector(PropertyNameToID(name)); }
};

TEST_F(PropertySheetTest, ATextureCreatesItsEnvironmentAndCompanionsOnceAndBindsThem)
{
    const int mainTex = PropertyNameToID("_MainTex");
    EXPECT_EQ(sheet->FindTexture(mainTex), nullptr);
    TexEnv* env = sheet->SetTexture(mainTex, texture);
    ASSERT_NE(env, nullptr);
    const PropertySheet::TextureProperty* entry = sheet->FindTexture(mainTex);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->texEnv, env);
    EXPECT_EQ(env->GetOwner(), sheet.get());
    // These names are not built-ins, so the companions are the sheet's own vectors at the same
    // addresses.
    EXPECT_EQ(entry->scaleOffsetValue, sheet->FindVector(PropertyNameToID("_MainTex_ST")));
    EXPECT_EQ(entry->texelSizeValue, sheet->FindVector(PropertyNameToID("_MainTex_TexelSize")));
    EXPECT_EQ(Vec("_MainTex_ST"), Vector4f(1, 1, 0, 0));
    // The requested width of 100 is reported as 128.
    EXPECT_EQ(Vec("_MainTex_TexelSize"), Vector4f(1.0F / 128, 1.0F / 64, 128, 64)); // the GPU size
    EXPECT_EQ(env->GetTextureID(), texture->GetTextureID());
    // Binding registers the environment in the texture's list, and unbinding below removes it.
    EXPECT_TRUE(env->IsInTextureList());
    EXPECT_TRUE(sheet->HasProperty(mainTex));

    sheet->SetTextureScale(mainTex, 2, 3);
    sheet->SetTextureOffset(mainTex, 0.5F, 0.25F);
    EXPECT_EQ(Vec("_MainTex_ST"), Vector4f(2, 3, 0.5F, 0.25F));
    // A second bind reuses the environment and companion pointer and recomputes the same
    // scale-offset from the placement the environment kept.
    EXPECT_EQ(sheet->SetTexture(mainTex, texture), env) << "the entry is reused";
    EXPECT_EQ(sheet->FindTexture(mainTex)->scaleOffsetValue, entry->scaleOffsetValue);
    EXPECT_EQ(Vec("_MainTex_ST"), Vector4f(2, 3, 0.5F, 0.25F));

    // Nothing bound: scale-offset and texel size reset whatever the environment's placement.
    sheet->SetTexture(mainTex, nullptr);
    EXPECT_EQ(Vec("_MainTex_ST"), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(Vec("_MainTex_TexelSize"), Vector4f(1, 1, 1, 1));
    EXPECT_FALSE(env->HasTexture());
    EXPECT_FALSE(env->IsInTextureList());
    // The environment keeps scale 2 even though the vector was reset.
    EXPECT_EQ(env->GetScaleX(), 2.0F);
}

TEST_F(PropertySheetTest, AnExistingScaleOffsetVectorKeepsItsValueUntilTheNextSetTexture)
{
    const int detail = PropertyNameToID("_Detail");
    sheet->SetVector(PropertyNameToID("_Detail_ST"), Vector4f(4, 4, 1, 1));
    // Creating the entry finds the existing "_Detail_ST" and keeps its value, while the absent
    // "_Detail_TexelSize" gets the default.
    sheet->GetOrCreateTexture(detail);
    EXPECT_EQ(Vec("_Detail_ST"), Vector4f(4, 4, 1, 1));
    EXPECT_EQ(Vec("_Detail_TexelSize"), Vector4f(1, 1, 1, 1));
    sheet->SetTexture(detail, texture);
    // Binding recomputes "_ST" from the environment's default placement, replacing (4, 4, 1, 1).
    EXPECT_EQ(Vec("_Detail_ST"), Vector4f(1, 1, 0, 0));
}

TEST_F(PropertySheetTest, BuiltinCompanionsPointAtTheDeviceValues)
{
    const int white = PropertyNameToID("white");
    PropertySheet::TextureProperty& entry = sheet->GetOrCreateTexture(white);
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // "white_TexelSize" is a device built-in, so the entry points into the device's array;
    // "white_ST" is not, so it lives in the sheet.
    EXPECT_EQ(entry.texelSizeValue, &values.vectors[BuiltinPropertyIndex(PropertyNameToID("white_TexelSize"))]);
    EXPECT_EQ(entry.scaleOffsetValue, sheet->FindVector(PropertyNameToID("white_ST")));
}

TEST_F(PropertySheetTest, DimensionsMustMatchUnlessThePropertyTakesAny)
{
    // This is a stack texture, so both properties are unbound at the end, before it goes out of
    // scope.
    CubeLikeTexture cube(kMemBaseObject, kCreateObjectDefault);
    const int flat = PropertyNameToID("_Flat"), any = PropertyNameToID("_Any");
    sheet->AddTextureProperty(flat, TexEnv(kTexDim2D, kTexGenNone, "", ""));
    sheet->AddTextureProperty(any, TexEnv(kTexDimAny, kTexGenNone, "", ""));
    // Clearing first means the check sees only this assignment's message.
    log.Clear();
    TexEnv* env = sheet->SetTexture(flat, &cube);
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property '_Flat': Dimensions must match"));
    EXPECT_EQ(env->GetTextureID(), cube.GetTextureID()) << "stays bound";
    EXPECT_EQ(env->GetBoundDimension(), kTexDimCube);
    log.Clear();
    sheet->SetTexture(any, &cube);
    // kTexDimAny accepts the cube without a message.
    EXPECT_EQ(log.Take(), "");
    sheet->SetTexture(flat, nullptr);
    sheet->SetTexture(any, nullptr);
}

TEST_F(PropertySheetTest, ValuesVectorsAndLerp)
{
    const int a = PropertyNameToID("_A"), b = PropertyNameToID("_B"), v = PropertyNameToID("_V");
    EXPECT_EQ(sheet->GetFloat(a), 0.0F);
    EXPECT_EQ(sheet->FindFloat(a), nullptr);
    EXPECT_EQ(sheet->GetVector(v), Vector4f(0, 0, 0, 0));
    // Setting a component of an absent vector inserts it with the other components at 0.
    sheet->SetVectorComponent(v, 2, 5);
    EXPECT_EQ(sheet->GetVector(v), Vector4f(0, 0, 5, 0));
    sheet->SetVectorComponent(v, 0, 1);
    EXPECT_EQ(sheet->GetVector(v), Vector4f(1, 0, 5, 0));
    EXPECT_TRUE(sheet->SetMatrix(b, Matrix4x4f::identity));
    EXPECT_FALSE(sheet->SetMatrix(b, Matrix4x4f::identity));
    EXPECT_TRUE(sheet->HasProperty(b));
    EXPECT_FALSE(sheet->HasProperty(PropertyNameToID("_None")));

    SharedObjectPtr<PropertySheet> to(new PropertySheet()), destination(new PropertySheet());
    sheet->SetFloat(a, 2);
    sheet->SetFloat(b, 4); // "to" lacks it: lerps towards 0
    to->SetFloat(a, 6);
    to->SetVector(v, Vector4f(3, 2, 1, 4));
    to->SetFloat(PropertyNameToID("_OnlyTo"), 9);
    // At t = 0 the destination gets from's values exactly.
    PropertySheet::LerpProperties(*destination, *sheet, *to, 0);
    EXPECT_EQ(destination->GetFloat(a), 2.0F);
    EXPECT_EQ(destination->GetVector(v), Vector4f(1, 0, 5, 0));
    PropertySheet::LerpProperties(*destination, *sheet, *to, 0.5F);
    // At t = 0.5, a is 2·0.5 + 6·0.5 = 4, b is 4·0.5 + 0 = 2, and v goes halfway from (1,0,5,0) to
    // (3,2,1,4), giving (2,1,3,2).
    EXPECT_EQ(destination->GetFloat(a), 4.0F);
    EXPECT_EQ(destination->GetFloat(b), 2.0F);
    EXPECT_EQ(destination->GetVector(v), Vector4f(2, 1, 3, 2));
    // Only from's IDs are written, and matrices are never lerped.
    EXPECT_EQ(destination->FindFloat(PropertyNameToID("_OnlyTo")), nullptr);
    EXPECT_EQ(destination->GetMatrix(b), nullptr);
    EXPECT_GT(sheet->GetMemoryFootprint(), sizeof(PropertySheet));
}

TEST_F(PropertySheetTest, ACopyRebuildsEnvironmentsOwnedByItself)
{
    const int mainTex = PropertyNameToID("_MainTex");
    sheet->AddColorProperty(PropertyNameToID("_Color"));
    sheet->SetTexture(mainTex, texture);
    sheet->SetTextureScale(mainTex, 2, 2);
    SharedObjectPtr<PropertySheet> copy(new PropertySheet(*sheet));
    // The copy starts with a reference count of its own.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_TRUE(copy->IsColorProperty(PropertyNameToID("_Color")));
    const PropertySheet::TextureProperty* entry = copy->FindTexture(mainTex);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->texEnv, sheet->GetTexEnv(mainTex));
    EXPECT_EQ(entry->texEnv->GetOwner(), copy.get());
    EXPECT_EQ(entry->scaleOffsetValue, copy->FindVector(PropertyNameToID("_MainTex_ST")));
    // The copied environment writes to the copy's "_ST", not to the source's.
    EXPECT_EQ(entry->texEnv->GetScaleOffsetValue(), entry->scaleOffsetValue);
    EXPECT_EQ(*entry->scaleOffsetValue, Vector4f(2, 2, 0, 0));
    EXPECT_EQ(entry->texEnv->GetTextureID(), texture->GetTextureID());
    EXPECT_TRUE(entry->texEnv->IsInTextureList()) << "in the same texture's list";

    // The source goes first; the copy's values and the texture's notifications stay sound.
    sheet.reset();
    texture->GetSettings().m_MipBias = 0.5F;
    texture->ApplySettings();
    // The texture's settings still reach the copy's environment through the texture's list.
    EXPECT_EQ(entry->texEnv->GetMipBias(), 0.5F);
    entry->texEnv->SetUVScale(0.5F, 0.25F);
    // Scale 2 times the new UV scale gives 2 × 0.5 = 1 and 2 × 0.25 = 0.5, and the offsets stay 0.
    EXPECT_EQ(*entry->scaleOffsetValue, Vector4f(1, 0.5F, 0, 0));
}

TEST_F(PropertySheetTest, CompanionPointersStayValidAfterManyInserts)
{
    const int mainTex = PropertyNameToID("_MainTex");
    const PropertySheet::TextureProperty& entry = sheet->GetOrCreateTexture(mainTex);
    Vector4f* scaleOffset = entry.scaleOffsetValue;
    // Each pass adds a vector and a texture entry with companions, yet std::map nodes never move,
    // so the stored pointer must not change.
    for (int i = 0; i < 2000; ++i)
    {
        sheet->SetVector(PropertyNameToID(("_V" + std::to_string(i)).c_str()), Vector4f(float(i), 0, 0, 0));
        sheet->GetOrCreateTexture(PropertyNameToID(("_T" + std::to_string(i)).c_str()));
    }
    EXPECT_EQ(sheet->FindTexture(mainTex)->scaleOffsetValue, scaleOffset);
    EXPECT_EQ(scaleOffset, sheet->FindVector(PropertyNameToID("_MainTex_ST")));
    sheet->SetTextureOffset(mainTex, 0.5F, 0.5F);
    EXPECT_EQ(*scaleOffset, Vector4f(1, 1, 0.5F, 0.5F));
}

TEST_F(PropertySheetTest, PlacementAndComponentsReachTheEnvironmentAndScaleOffset)
{
    const int mainTex = PropertyNameToID("_MainTex");
    // The arguments are scale (2, 2), offset (0.5, 0), pivot (0.5, 0.5) and rotation 0.
    TexEnv* env = sheet->SetTextureWithPlacement(mainTex, texture, 2, 2, 0.5F, 0, 0.5F, 0.5F, 0);
    EXPECT_EQ(Vec("_MainTex_ST"), Vector4f(2, 2, 0.5F, 0));
    EXPECT_FALSE(env->IsIdentityMatrix());
    sheet->SetTextureScaleOffsetComponent(mainTex, 3, 0.75F);
    EXPECT_EQ(Vec("_MainTex_ST"), Vector4f(2, 2, 0.5F, 0.75F));
    // The environment's matrix carries the new y offset at element 13.
    EXPECT_EQ(env->GetMatrix()[13], 0.75F);
    sheet->SetTextureRotation(mainTex, 90);
    EXPECT_EQ(env->GetRotation(), 90.0F);
    SharedObjectPtr<PropertySheet> other(new PropertySheet());
    // With no texture the placement is ignored, leaving the default scale-offset and an identity
    // matrix.
    other->SetTextureWithPlacement(mainTex, nullptr, 2, 2, 1, 1, 0, 0, 45);
    EXPECT_EQ(other->GetVector(PropertyNameToID("_MainTex_ST")), Vector4f(1, 1, 0, 0));
    EXPECT_TRUE(other->GetTexEnv(mainTex)->IsIdentityMatrix());
}
} // namespace
