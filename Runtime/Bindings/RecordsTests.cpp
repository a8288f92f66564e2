/*
 * Checks managed record types by calling probe methods of a test-host class named RecordProbe and
 * comparing each one-line answer with an expected string. The tests cover bone-weight equality and
 * hashing, attribute lookup through base classes, and collision data built from a collider on a
 * body without a rigid body. ValueSize fixes the managed byte sizes of two structs. It looks a
 * class up by name in the VezudEngine namespace of the image that holds the MonoBehaviour class.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
int ValueSize(const char* className)
{
    MonoClass* klass = mono_class_from_name(
        mono_class_get_image(GetScriptingManager()->GetCommonClasses().monoBehaviour), "VezudEngine", className);
    EXPECT_NE(klass, nullptr) << className;
    // A missing class fails the expectation above and reports size 0, so the size check fails as
    // well rather than crashing.
    return klass != nullptr ? mono_class_value_size(klass, nullptr) : 0;
}

TEST(ManagedRecords, BoneWeightsCompareWeightsAsVectorsAndHashTheirBits)
{
    // Equal with both zero signs; the left-shifted weight0 loses the sign bit, weight2's shifts it in.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("RecordProbe", "BoneWeights"), "True False True True False False");
    EXPECT_EQ(ValueSize("BoneWeight"), 32);
    EXPECT_EQ(ValueSize("ContactPoint"), 40);
}

TEST(ManagedRecords, AttributeQueriesWalkTheScriptClassAndItsBases)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("RecordProbe", "Attributes"),
              "Camera,null,null False; Collider,Camera,Camera False; null False; null True; ");
}

TEST(ManagedRecords, ACollisionWithoutARigidBodyAnswersTheCollidersTransform)
{
    Vezud::GameObject* wall = CreateGameObject("Wall", "Transform", "BoxCollider", nullptr);
    // The second argument slot is left null, so the wrapper of the wall's component is the probe's
    // only input.
    void* arguments[2] = {GetOrCreateScriptingWrapper(wall->QueryComponentDerived(56)), nullptr};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("RecordProbe", "Collisions", arguments),
              "Wall Wall True 1 True True");
    // The wall is destroyed at once, so it is not left in the scene for later tests.
    DestroyObjectImmediate(wall);
}
} // namespace
