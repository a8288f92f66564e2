/*
 * Tests the physics manager against a live SDK and main scene. SetUp produces a manager and
 * registers it in the manager context. The helpers serialise the manager to its 180-byte form,
 * patch one 4-byte setting at a known offset and read it back, or read a setting out of what it
 * writes. The tests then compare those values with what the SDK and the scene report. The last
 * test releases the SDK and checks that each path leaves it alone.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Byte offsets of the manager's settings in its binary form.
const size_t kBounceThresholdOffset = 20;
const size_t kSleepVelocityOffset = 24;
const size_t kSolverIterationCountOffset = 40;
const size_t kSettingsSize = 180;

class PhysicsManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        manager = ProduceObject<PhysicsManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
    }

    // The manager's bytes with one 4-byte value replaced, read back into it.
    template <class T> void ReadWith(size_t offset, T value)
    {
        SerializeBuffer bytes;
        WriteObjectToBuffer(*manager, bytes);
        // Fixing the size keeps the offsets below pointing at the same settings; a failed assert
        // ends only this helper, not the test.
        ASSERT_EQ(bytes.size(), kSettingsSize);
        // Exactly 4 bytes are copied, so T must be a 4-byte float or int.
        std::memcpy(bytes.data() + offset, &value, 4);
        ASSERT_TRUE(ReadObjectFromBuffer(*manager, bytes.data(), bytes.size()));
    }
    template <class T> T Written(size_t offset)
    {
        SerializeBuffer bytes;
        WriteObjectToBuffer(*manager, bytes);
        T value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    PhysicMaterial* MakeMaterial(float friction)
    {
        PhysicMaterial* material = ProduceObject<PhysicMaterial>();
        material->ResetToDefaults();
        material->SetDynamicFriction(friction);
        // Loading is what gives the material a scene index: 3 and 4 in the scene test, -1 without
        // an SDK.
        material->OnAfterLoad(0);
        return material;
    }
    static Physics::MaterialDesc SceneMaterial(int index)
    {
        Physics::MaterialDesc desc;
        PhysicsManager::GetDynamicsScene()->GetMaterialFromIndex(UInt16(index))->SaveToDesc(desc);
        return desc;
    }

    PhysicsManager* manager = nullptr;
};

TEST_F(PhysicsManagerTest, SettingsLiveInTheSDKAndConvertBothWays)
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    ASSERT_NE(sdk, nullptr);
    EXPECT_FLOAT_EQ(sdk->GetParameter(Physics::kSkinWidth), 0.01F);
    EXPECT_FLOAT_EQ(sdk->GetParameter(Physics::kContinuousCD), 1.0F);
    EXPECT_FLOAT_EQ(sdk->GetParameter(Physics::kImprovedSpringSolver), 0.0F);
    ReadWith(kBounceThresholdOffset, 2.0F);
    // The threshold is negated on the way in: a stored 2.0 becomes -2.0 in the SDK, and it is
    // written back as 2.0.
    EXPECT_FLOAT_EQ(sdk->GetParameter(Physics::kBounceThreshold), -2.0F);
    EXPECT_FLOAT_EQ(Written<float>(kBounceThresholdOffset), 2.0F);
    ReadWith(kSleepVelocityOffset, 0.5F);
    // The sleep velocity is squared on the way in (0.5 becomes 0.25) and written back unsquared.
    EXPECT_FLOAT_EQ(sdk->GetParameter(Physics::kDefaultSleepLinearVelocitySquared), 0.25F);
    EXPECT_FLOAT_EQ(Written<float>(kSleepVelocityOffset), 0.5F);

    const struct
    {
        int stored, expected;
    } counts[] = {{0, 1}, {-5, 1}, {1000, 100}, {100, 100}, {7, 7}};
    for (const auto& c : counts)
    {
        ReadWith(kSolverIterationCountOffset, c.stored);
        EXPECT_EQ(manager->GetSolverIterationCount(), c.expected) << c.stored;
        manager->SetSolverIterationCount(c.stored);
        EXPECT_EQ(manager->GetSolverIterationCount(), c.expected) << c.stored;
    }
}

TEST_F(PhysicsManagerTest, OnlyTheUpperTriangleOfTheMatrixCounts)
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    // The scene starts with layer 3 not colliding with itself; the matrix sets every pair again.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(3, 3));
    std::vector<UInt32>& matrix = manager->GetLayerCollisionMatrix();
    // Bit 5 of row 3 is in the upper triangle, so it controls the pair in both directions.
    matrix[3] &= ~(1u << 5);
    manager->ApplyLayerCollisionMatrix();
    EXPECT_FALSE(scene->GetGroupCollisionFlag(3, 5));
    EXPECT_FALSE(scene->GetGroupCollisionFlag(5, 3));
    // Row 3 still has bit 3 set, so applying the matrix overrides the scene's own setting for
    // layer 3.
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 3));

    matrix[3] |= 1u << 5;
    // Bit 3 of row 5 is in the lower triangle, which is not read, so 3 and 5 still collide.
    matrix[5] &= ~(1u << 3);
    manager->ApplyLayerCollisionMatrix();
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 5));

    // A short matrix is padded with rows that collide with everything.
    matrix.assign(4, 0u);
    manager->ApplyLayerCollisionMatrix();
    EXPECT_EQ(matrix.size(), 32u);
    // Rows 0 to 3 are all zeros, so layer 1 collides with nothing. Layer 10 falls in a padded row
    // that collides with everything, which is why 10 and 20 collide.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(1, 20));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(10, 20));

    // Resetting keeps 32 rows as they are.
    matrix[7] = 0x1234;
    manager->ResetToDefaults();
    EXPECT_EQ(matrix.size(), 32u);
    EXPECT_EQ(matrix[7], 0x1234u);
}

TEST_F(PhysicsManagerTest, DefaultMaterialIsSceneMaterialZero)
{
    // With no default physic material, scene material 0 uses friction 0.6.
    EXPECT_FLOAT_EQ(SceneMaterial(0).dynamicFriction, 0.6F);
    PhysicMaterial* material = MakeMaterial(0.3F);
    manager->SetDefaultMaterial(material);
    EXPECT_FLOAT_EQ(SceneMaterial(0).dynamicFriction, 0.3F);
    // A friction change stays on the material; a bounciness change copies everything again.
    material->SetDynamicFriction(0.9F);
    EXPECT_FLOAT_EQ(SceneMaterial(0).dynamicFriction, 0.3F);
    material->SetBounciness(0.5F);
    EXPECT_FLOAT_EQ(SceneMaterial(0).dynamicFriction, 0.9F);
    EXPECT_FLOAT_EQ(SceneMaterial(0).restitution, 0.5F);
    // Clearing the default goes back to friction 0.6, not to the last material's values.
    manager->SetDefaultMaterial(nullptr);
    EXPECT_FLOAT_EQ(SceneMaterial(0).dynamicFriction, 0.6F);
}

TEST_F(PhysicsManagerTest, SceneIsRecreatedOnlyWhenNothingSurvives)
{
    PhysicMaterial* first = MakeMaterial(0.1F);
    PhysicMaterial* second = MakeMaterial(0.2F);
    // Materials 1 and 2 are the scene's own.
    EXPECT_EQ(first->GetMaterialIndex(), 3);
    EXPECT_EQ(second->GetMaterialIndex(), 4);
    DestroyObjectImmediate(first);

    Vezud::GameObject* survivor = MakeGameObject("Survivor");
    AddComponent(*survivor, BoxCollider::GetClassIDStatic());
    // The box collider's actor keeps the scene alive, so indices and actors are unchanged.
    manager->AfterLevelDestroyed();
    EXPECT_EQ(second->GetMaterialIndex(), 4);
    EXPECT_EQ(PhysicsManager::GetDynamicsScene()->GetNbActors(), 1u);

    DestroyGameObjectHierarchy(*survivor);
    manager->SetGravity(Vector3f(0.0F, -3.0F, 0.0F));
    manager->AfterLevelDestroyed();
    // The new scene's indices, the same values, the manager's gravity.
    EXPECT_EQ(second->GetMaterialIndex(), 3);
    EXPECT_FLOAT_EQ(SceneMaterial(3).dynamicFriction, 0.2F);
    EXPECT_FLOAT_EQ(PhysicsManager::GetDynamicsScene()->GetGravity().y, -3.0F);
    // The matrix was applied to the new scene over its own setting of layer 3.
    EXPECT_TRUE(PhysicsManager::GetDynamicsScene()->GetGroupCollisionFlag(3, 3));
    // The count is the dormant scene plus the new main scene; the old main scene does not remain.
    EXPECT_EQ(PhysicsManager::GetSDK()->GetNbScenes(), 2u);
}

TEST_F(PhysicsManagerTest, ErrorStreamDropsWarningsAndLogsTheRest)
{
    LogCapture log;
    Physics::OutputStream* stream = PhysicsManager::GetSDK()->GetOutputStream();
    // Debug warnings are filtered out before logging.
    stream->ReportError(Physics::kErrorDebugWarning, "only a warning", "Physics/Scene.cpp", 10);
    EXPECT_FALSE(log.Contains("only a warning"));
    stream->ReportError(Physics::kErrorInvalidParameter, "a real error", "Physics/Scene.cpp", 12);
    EXPECT_TRUE(log.Contains("a real error"));
    // Logged errors include the source file.
    EXPECT_TRUE(log.Contains("Physics/Scene.cpp"));
    // Assertion violations are logged and answered with 0.
    EXPECT_EQ(stream->ReportAssertViolation("an assertion", "Physics/Scene.cpp", 14), 0);
    EXPECT_TRUE(log.Contains("an assertion"));
}

TEST_F(PhysicsManagerTest, ColliderTransformMessagesSwitchPerClass)
{
    const int box = BoxCollider::GetClassIDStatic();
    // The box collider must be among the manager's collider classes, or the switch below would not
    // reach it.
    ASSERT_NE(std::find(manager->GetColliderClassIDs().begin(), manager->GetColliderClassIDs().end(), box),
              manager->GetColliderClassIDs().end());
    EXPECT_TRUE(MessageHandlerInstance().HasMessageCallback(box, kTransformChanged.messageID));
    manager->SetColliderTransformMessagesEnabled(false);
    EXPECT_FALSE(MessageHandlerInstance().HasMessageCallback(box, kTransformChanged.messageID));
    EXPECT_FALSE(manager->GetColliderTransformMessagesEnabled());
    manager->SetColliderTransformMessagesEnabled(true);
    EXPECT_TRUE(MessageHandlerInstance().HasMessageCallback(box, kTransformChanged.messageID));
}

TEST_F(PhysicsManagerTest, WithoutAnSDKNothingCallsIt)
{
    // The manager goes first; then the class clean-up releases the SDK and its scenes.
    DestroyObjectImmediate(manager);
    PhysicsManager::CleanupPhysicsClass();
    ASSERT_EQ(PhysicsManager::GetSDK(), nullptr);
    manager = ProduceObject<PhysicsManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
    manager->ResetToDefaults();
    manager->OnAfterLoad(0);
    manager->SetSolverIterationCount(50);
    // Without an SDK the setter leaves the count at 6 instead of storing 50.
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    manager->AfterLevelDestroyed();
    manager->SetGravity(Vector3f(0.0F, -1.0F, 0.0F));
    // The bounce threshold written without an SDK is still 2.0.
    EXPECT_FLOAT_EQ(Written<float>(kBounceThresholdOffset), 2.0F);
    Vezud::GameObject* gameObject = MakeGameObject("Box");
    auto* collider = static_cast<BoxCollider*>(AddComponent(*gameObject, BoxCollider::GetClassIDStatic()));
    // Without a scene, adding a collider creates no shape.
    EXPECT_EQ(collider->GetShape(), nullptr);
    PhysicMaterial* material = MakeMaterial(0.5F);
    EXPECT_EQ(material->GetMaterialIndex(), -1);
}
} // namespace
