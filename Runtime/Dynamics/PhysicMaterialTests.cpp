/*
 * Tests physic materials against a fresh physics manager and its main scene. Loaded round-trips a
 * material through serialization before running its after-load step, so the SDK values come from
 * the load path. Desc reads the SDK material's values back for comparison.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class PhysicMaterialTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, ProduceObject<PhysicsManager>());
    }
    static Physics::MaterialDesc Desc(const PhysicMaterial& material)
    {
        Physics::MaterialDesc desc;
        material.GetSDKMaterial()->SaveToDesc(desc);
        return desc;
    }
    // A material read from bytes written by another with the given bounciness.
    static PhysicMaterial* Loaded(float bounciness, const Vector3f& direction)
    {
        // The source never runs OnAfterLoad, so it has no SDK material and its setters only store
        // the fields that get written.
        PhysicMaterial* source = ProduceObject<PhysicMaterial>();
        source->ResetToDefaults();
        source->SetName("Rubber");
        source->SetBounciness(bounciness);
        source->SetFrictionDirection2(direction);
        SerializeBuffer bytes;
        WriteObjectToBuffer(*source, bytes);
        PhysicMaterial* material = ProduceObject<PhysicMaterial>();
        EXPECT_TRUE(ReadObjectFromBuffer(*material, bytes.data(), bytes.size()));
        material->OnAfterLoad(1);
        return material;
    }
};

TEST_F(PhysicMaterialTest, RestitutionIsClampedOnLoadOnly)
{
    PhysicMaterial* material = Loaded(1.5F, Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(material->GetBounciness(), 1.5F);
    // The field keeps 1.5 while the loaded SDK value is clamped to 1; setting it again afterwards
    // passes 1.5 through unclamped.
    EXPECT_FLOAT_EQ(Desc(*material).restitution, 1.0F);
    // The scene's own materials, made with the scene, come first, so a loaded material's index
    // lies past them.
    EXPECT_GE(material->GetMaterialIndex(), 3);
    material->SetBounciness(1.5F);
    EXPECT_FLOAT_EQ(Desc(*material).restitution, 1.5F);
    material->SetDynamicFriction(0.7F);
    material->SetStaticFriction(0.8F);
    EXPECT_FLOAT_EQ(Desc(*material).dynamicFriction, 0.7F);
    EXPECT_FLOAT_EQ(Desc(*material).staticFriction, 0.8F);
}

TEST_F(PhysicMaterialTest, ShortSecondFrictionDirectionIsNone)
{
    struct Case
    {
        Vector3f direction;
        bool anisotropic;
        float y;
    };
    // Length 0.05 is under the 0.1 cut-off and gives no direction; (0, 2, 0) normalizes to (0, 1,
    // 0) with the flag set.
    for (const Case& c : {Case{{0, 0.05F, 0}, false, 0.0F}, Case{{0, 2, 0}, true, 1.0F}})
    {
        PhysicMaterial* material = Loaded(0.0F, c.direction);
        const Physics::MaterialDesc desc = Desc(*material);
        EXPECT_EQ((desc.flags & Physics::kMaterialAnisotropic) != 0, c.anisotropic);
        EXPECT_FLOAT_EQ(desc.dirOfAnisotropy.y, c.y);
        EXPECT_FLOAT_EQ(desc.dirOfAnisotropy.x, 0.0F);
    }
}

TEST_F(PhysicMaterialTest, InstancesAreNamedAndOwned)
{
    PhysicMaterial* asset = Loaded(0.25F, Vector3f(0, 0, 0));
    PhysicMaterial* owner = ProduceObject<PhysicMaterial>();
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(asset, owner);
    EXPECT_NE(instance, asset);
    EXPECT_EQ(instance->GetName(), "Rubber (Instance)");
    EXPECT_FLOAT_EQ(instance->GetBounciness(), 0.25F);
    EXPECT_EQ(instance->GetOwner(), owner->GetInstanceID());
    // The instance ran its own after-load step and so holds a separate SDK material.
    EXPECT_NE(instance->GetMaterialIndex(), asset->GetMaterialIndex());
    // A copy asked for by its own owner comes back unchanged, so repeated requests do not keep
    // copying.
    EXPECT_EQ(PhysicMaterial::GetInstantiatedMaterial(instance, owner), instance);
    // An asset belongs to no one.
    EXPECT_EQ(PhysicMaterial::GetInstantiatedMaterial(asset, nullptr), asset);
    PhysicMaterial* fallback = PhysicMaterial::GetInstantiatedMaterial(nullptr, owner);
    EXPECT_EQ(fallback->GetName(), "Default (Instance)");
    // Without a source the copy keeps the reset static friction of 0.4.
    EXPECT_FLOAT_EQ(fallback->GetStaticFriction(), 0.4F);
}

TEST_F(PhysicMaterialTest, RefusedValuesLeaveNoSDKMaterial)
{
    LogCapture log;
    PhysicMaterial* material = ProduceObject<PhysicMaterial>();
    material->ResetToDefaults();
    // Bounce combine mode 4 makes the SDK refuse the description, as the logged message shows.
    material->SetBounceCombine(4);
    material->OnAfterLoad(0);
    EXPECT_EQ(material->GetSDKMaterial(), nullptr);
    EXPECT_EQ(material->GetMaterialIndex(), -1);
    EXPECT_TRUE(log.Contains("the material description is not valid"));
    // Every later call skips the missing material.
    material->SetBounciness(0.5F);
    material->SetDynamicFriction(0.5F);
    material->CopyToDefaultMaterial();
    const UInt32 before = PhysicsManager::GetDynamicsScene()->GetNbMaterials();
    DestroyObjectImmediate(material);
    // Destroying a material without an SDK material releases nothing, so the scene's material
    // count stays the same.
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbMaterials(), before);
}
} // namespace
