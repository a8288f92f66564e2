// 1,000 awake boxes resting on a floor (sleep thresholds at zero, so none sleeps), stepped by the physics manager's
// fixed step with their poses written into their transforms and the contact pairs reported, against the same
// bodies (a compound of one box each, as the physics layer makes them) in a Bullet world stepped directly, reading
// each body's transform.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kBodies = 1000;
constexpr int kRow = 40;
constexpr float kStep = 0.02F;
constexpr int kSettleSteps = 60;

// Lays the bodies out 40 to a row, 1.5 apart: body 0 sits at (-30, 0.5, -20) and body 999 at
// (28.5, 0.5, 16); y of 0.5 puts a unit box's bottom on the floor's top at 0.
btVector3 Spot(int i)
{
    return btVector3(float(i % kRow) * 1.5F - 30.0F, 0.5F, float(i / kRow) * 1.5F - 20.0F);
}

struct EngineWorld
{
    PhysicsManager* manager = nullptr;
    std::vector<Transform*> transforms;
    EngineWorld()
    {
        InitializeEngineCore();
        InitializeEngineGraphics();
        manager = ProduceObject<PhysicsManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kPhysicsManager, manager);
        // Zero sleep thresholds keep every body awake, so each step simulates all 1,000.
        PhysicsManager::GetSDK()->SetParameter(Physics::kDefaultSleepLinearVelocitySquared, 0.0F);
        PhysicsManager::GetSDK()->SetParameter(Physics::kDefaultSleepAngularVelocitySquared, 0.0F);
        Vezud::GameObject* floor = CreateGameObject("Floor", "Transform", "BoxCollider", nullptr);
        // Centre at -0.5 with height 1 puts the floor's top at y = 0; its 100-wide size matches
        // the Bullet floor's half extents of 50.
        floor->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5F, 0));
        floor->QueryComponent<BoxCollider>()->SetSize(Vector3f(100, 1, 100));
        for (int i = 0; i < kBodies; ++i)
        {
            Vezud::GameObject* box = CreateGameObject("Box", "Transform", "Rigidbody", "BoxCollider", nullptr);
            const btVector3 spot = Spot(i);
            box->QueryComponent<Transform>()->SetPosition(Vector3f(spot.x(), spot.y(), spot.z()));
            // As a script with enter and exit handlers asks: the pairs are reported.
            box->QueryComponent<Rigidbody>()->SupportedMessagesDidChange(2);
            transforms.push_back(box->QueryComponent<Transform>());
        }
        // 60 steps of 0.02 s settle the boxes for 1.2 s before timing, as the Bullet world does.
        for (int step = 0; step < kSettleSteps; ++step)
            manager->FixedStep();
    }
};

struct BulletWorld
{
    // The world is declared after the dispatcher, broadphase, solver and configuration, so they
    // are built before it and destroyed after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(50, 0.5F, 50)};
    btBoxShape boxShape{btVector3(0.5F, 0.5F, 0.5F)};
    std::unique_ptr<btCollisionObject> floor;
    // Each body gets its own one-child compound; the box shape is shared by all of them and
    // outlives them as a member.
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    BulletWorld()
    {
        world.setGravity(btVector3(0, -9.81F, 0));
        // Six solver iterations per step.
        world.getSolverInfo().m_numIterations = 6;
        floor = std::make_unique<btCollisionObject>();
        floor->setCollisionShape(&floorShape);
        floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5F, 0)));
        // The floor is static and collides with everything except other static objects.
        world.addCollisionObject(floor.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        for (int i = 0; i < kBodies; ++i)
        {
            compounds.push_back(std::make_unique<btCompoundShape>(true, 1));
            compounds.back()->addChildShape(btTransform::getIdentity(), &boxShape);
            btVector3 inertia;
            // Inertia for a mass of 1 is taken from the compound, the same shape the body uses.
            compounds.back()->calculateLocalInertia(1.0F, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, compounds.back().get(), inertia);
            // Zero thresholds keep every body awake, matching the engine world.
            info.m_linearSleepingThreshold = 0.0F;
            info.m_angularSleepingThreshold = 0.0F;
            info.m_angularDamping = 0.05F;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            // With no motion state, the pose lives in the body's world transform, which the
            // benchmark reads back each step.
            bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), Spot(i)));
            world.addRigidBody(bodies.back().get());
        }
        for (int step = 0; step < kSettleSteps; ++step)
            world.stepSimulation(kStep, 0);
    }
    // Bodies and floor are taken out of the world before the members holding them are destroyed.
    ~BulletWorld()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(floor.get());
    }
};

void PhysicsManagerFixedStep(benchmark::State& state)
{
    // Built on the first run and kept across repetitions, so the set-up and settling run once.
    static EngineWorld* engine = new EngineWorld();
    float sum = 0.0F;
    for (auto _ : state)
    {
        engine->manager->FixedStep();
        // Reading a written-back position and passing the sum to DoNotOptimize keeps the step's
        // results live.
        sum += engine->transforms[0]->GetPosition().y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(PhysicsManagerFixedStep);

void BulletStepDirect(benchmark::State& state)
{
    static BulletWorld* bullet = new BulletWorld();
    float sum = 0.0F;
    for (auto _ : state)
    {
        bullet->world.stepSimulation(kStep, 0);
        // Reads each body's pose, the counterpart of the engine writing each pose into its
        // transform.
        for (const auto& body : bullet->bodies)
            sum += body->getWorldTransform().getOrigin().y();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BulletStepDirect);
} // namespace

VEZUD_BENCH_RATIO("1,000 awake bodies: the physics manager's fixed step with write-back and reports / Bullet stepped "
                  "directly",
                  "PhysicsManagerFixedStep", "BulletStepDirect", 1.3, true);
