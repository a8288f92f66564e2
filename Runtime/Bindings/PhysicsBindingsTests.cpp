// The physics world, bodies, colliders and collision messages as scripts reach them.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"

namespace
{
// Each test runs against a fresh PhysicsManager placed in the manager context, and the previous
// manager comes back in TearDown.
class PhysicsScriptTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // Saved before the replacement so TearDown can put it back.
        m_Previous = ManagerContext::Instance().GetManager(ManagerContext::kPhysicsManager);
        m_Manager = ProduceObject<PhysicsManager>();
        m_Manager->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, m_Manager);
        // The manager is installed in the context before OnAfterLoad runs on it.
        m_Manager->OnAfterLoad(0);
        // Any record left from earlier runs is taken off first, so a test's first read holds only
        // its own messages.
        Call("CollisionRecorder", "Take");
    }
    void TearDown() override
    {
        ScriptFrameTest::TearDown();
        // Assets are kept by instance ID and looked up again, since one may already be gone; a
        // missing one is skipped.
        for (SInt32 id : m_Assets)
            if (Object* object = InstanceIDToObject(id))
                DestroyObjectImmediate(object);
        // The previous manager is put back before this one is destroyed.
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, m_Previous);
        Object::DestroyLocked(m_Manager);
    }

    // Builds a game object carrying the given scripts and sets its position.
    Vezud::GameObject* Make(const char* name, const Vector3f& position, const std::vector<const char*>& scripts = {})
    {
        Vezud::GameObject* gameObject = MakeGameObject(name, scripts);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        return gameObject;
    }
    template <class T> T* Add(Vezud::GameObject* gameObject)
    {
        // Adds the component by class ID and casts the result to T.
        return static_cast<T*>(AddComponent(*gameObject, T::GetClassIDStatic()));
    }
    std::string Run(const char* method, std::vector<Object*> objects)
    {
        std::vector<void*> arguments;
        for (Object* object : objects)
            arguments.push_back(GetOrCreateScriptingWrapper(object));
        // Wrappers reach the probe method in the order the objects are given.
        return CallForString("PhysicsProbe", method, arguments.data());
    }

    PhysicsManager* m_Manager = nullptr;
    GameManager* m_Previous = nullptr;
    // Asset instance IDs, not pointers, for the lookup in TearDown.
    std::vector<SInt32> m_Assets;
};

TEST_F(PhysicsScriptTest, RaycastsSkipTheIgnoredLayerAndNameTheirHits)
{
    Vezud::GameObject* hidden = Make("hidden", Vector3f(0, 0, 5));
    // hidden lies on layer 2 at z = 5, in front of far at z = 1000; body, at x = 10, has a
    // rigidbody.
    hidden->SetLayer(2);
    Add<BoxCollider>(hidden);
    Vezud::GameObject* far = Make("far", Vector3f(0, 0, 1000));
    Add<BoxCollider>(far);
    Vezud::GameObject* body = Make("body", Vector3f(10, 0, 0));
    Add<Rigidbody>(body);
    Add<BoxCollider>(body);
    EXPECT_EQ(Run("Raycasts", {hidden, far, body}), "");
}

TEST_F(PhysicsScriptTest, BodiesTakeForcesUnlessKinematic)
{
    Vezud::GameObject* body = Make("body", Vector3f(0, 0, 0));
    Add<Rigidbody>(body);
    Add<BoxCollider>(body);
    Vezud::GameObject* kinematic = Make("kinematic", Vector3f(0, 5, 0));
    // Made kinematic before the probe runs.
    Add<Rigidbody>(kinematic)->SetIsKinematic(true);
    Add<BoxCollider>(kinematic);
    EXPECT_EQ(Run("Bodies", {body, kinematic}), "");
}

TEST_F(PhysicsScriptTest, CollidersKeepTheirSizesAndOneMaterialInstance)
{
    PhysicMaterial* rubber = ProduceObject<PhysicMaterial>();
    rubber->ResetToDefaults();
    rubber->SetName("Rubber");
    rubber->OnAfterLoad(0);
    // Tracked so that TearDown destroys the material.
    m_Assets.push_back(rubber->GetInstanceID());
    Vezud::GameObject* box = Make("box", Vector3f(0, 0, 0));
    // rubber is set as the box collider's material before the probe reads it.
    Add<BoxCollider>(box)->SetMaterial(PPtr<PhysicMaterial>(rubber));
    Vezud::GameObject* sphere = Make("sphere", Vector3f(5, 0, 0));
    Add<SphereCollider>(sphere);
    Vezud::GameObject* capsule = Make("capsule", Vector3f(-5, 0, 0));
    Add<Rigidbody>(capsule);
    Add<CapsuleCollider>(capsule);
    EXPECT_EQ(Run("Colliders", {box, sphere, capsule}), "");
    // The first read copies the shared material and renames nothing on it.
    EXPECT_EQ(rubber->GetName(), "Rubber");
    EXPECT_EQ(box->QueryComponent<BoxCollider>()->GetSharedMaterial().GetInstanceID(), 0);

    Mesh* mesh = ProduceObject<Mesh>();
    // Four vertices and four triangles, twelve indices in all, give a closed four-sided mesh.
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 1)};
    const UInt32 triangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    mesh->SetVertices(positions, 4);
    mesh->SetTriangles(triangles, 12, 0, false);
    m_Assets.push_back(mesh->GetInstanceID());
    Vezud::GameObject* meshObject = Make("mesh", Vector3f(0, 10, 0));
    // The mesh is set on the collider by its instance ID.
    Add<MeshCollider>(meshObject)->SetSharedMesh(mesh->GetInstanceID());
    EXPECT_EQ(Run("MeshColliders", {meshObject}), "");
    EXPECT_EQ(meshObject->QueryComponent<MeshCollider>()->GetSharedMesh().GetInstanceID(), 0);
}

TEST_F(PhysicsScriptTest, BothSidesOfACollisionHearOfTheOtherOne)
{
    m_Manager->SetGravity(Vector3f(0, -10, 0));
    Vezud::GameObject* ground = Make("ground", Vector3f(0, -0.5F, 0), {"CollisionRecorder"});
    // A ground box of size 10 × 1 × 10 centred at y = -0.5 has its top face at y = 0.
    Add<BoxCollider>(ground)->SetSize(Vector3f(10, 1, 10));
    Vezud::GameObject* faller = Make("faller", Vector3f(0, 0.75F, 0), {"CollisionRecorder"});
    Add<Rigidbody>(faller);
    Add<BoxCollider>(faller);
    std::string log;
    // Runs up to 50 fixed steps and stops at the first step that leaves a record.
    for (int i = 0; i < 50 && log.empty(); ++i)
    {
        m_Manager->FixedStep();
        log = CallForString("CollisionRecorder", "Take");
    }
    // Each side hears of the other: the ground of the body, the body of the static ground (no rigidbody); the
    // relative velocity and the normals turn with the side.
    EXPECT_EQ(log, "ground<faller|faller,4,+,-,ground,faller;faller<null|ground,4,-,+,faller,ground;");
}
TEST_F(PhysicsScriptTest, JointsTakeTheirBodyAnchorAndSpringAndTellTheirBreak)
{
    Vezud::GameObject* hinged = Make("hinged", Vector3f(0, 0, 0));
    Add<Rigidbody>(hinged);
    Add<Vezud::HingeJoint>(hinged);
    Vezud::GameObject* sprung = Make("sprung", Vector3f(5, 0, 0));
    Add<Rigidbody>(sprung);
    Add<Vezud::SpringJoint>(sprung);
    Vezud::GameObject* other = Make("other", Vector3f(0, 2, 0));
    Add<Rigidbody>(other);
    EXPECT_EQ(CallForString("JointProbe", "Joints",
                            std::vector<void*>{GetOrCreateScriptingWrapper(hinged), GetOrCreateScriptingWrapper(sprung),
                                               GetOrCreateScriptingWrapper(other)}
                                .data()),
              "");
    // The probe is expected to leave the hinge anchor at (0, 0.5, 0).
    EXPECT_EQ(hinged->QueryComponent<Vezud::HingeJoint>()->GetAnchor(), Vector3f(0, 0.5F, 0));

    // A script on a game object whose joint breaks hears of it, with the impulse.
    m_Manager->SetGravity(Vector3f(0, -10, 0));
    Vezud::GameObject* weak = Make("weak", Vector3f(0, 10, 0), {"JointBreakRecorder"});
    Add<Rigidbody>(weak);
    Add<BoxCollider>(weak);
    auto* hinge = Add<Vezud::HingeJoint>(weak);
    hinge->SetAxis(Vector3f(0, 1, 0));
    hinge->SetAnchor(Vector3f(1, 0, 0));
    // With a break force of 1 under gravity of -10, the joint is expected to break on the first
    // fixed step.
    hinge->SetBreakForce(1.0F);
    // Created only after the axis, anchor and break force are set.
    hinge->Create();
    m_Manager->FixedStep();
    EXPECT_EQ(CallForString("JointBreakRecorder", "Take"), "weak broke;");
    // A broken joint is expected to be removed from its game object.
    EXPECT_EQ(weak->QueryComponent<Vezud::HingeJoint>(), nullptr);
}

TEST_F(PhysicsScriptTest, AControllerMovesForScriptsAndTellsTheirHits)
{
    Vezud::GameObject* ground = Make("ground", Vector3f(0, -0.5F, 0));
    Add<BoxCollider>(ground)->SetSize(Vector3f(10, 1, 10));
    Vezud::GameObject* walker = Make("walker", Vector3f(0, 1.2F, 0), {"ControllerHitRecorder"});
    // Reset to defaults before any move.
    Add<CharacterController>(walker)->ResetToDefaults();
    // Drains the hits recorded so far, so the next read holds only the probe's moves.
    Call("ControllerHitRecorder", "Take");
    // The first move lands on the ground: below, grounded; the second rises into nothing. The velocities are over
    // the frame's 0.02 s.
    EXPECT_EQ(
        CallForString("ControllerProbe", "Controllers", std::vector<void*>{GetOrCreateScriptingWrapper(walker)}.data()),
        "Below True 25.00;None False 12.50;");
    EXPECT_EQ(CallForString("ControllerHitRecorder", "Take"), "walker>ground ground null ground,0.00,1.00,0.71,0.71;");
}
} // namespace
