/*
 * Owns the process-wide physics SDK, its main scene and a dormant scene, and drives them from the
 * physics manager. InitializePhysicsClass creates them once and CleanupPhysicsClass tears them
 * down; the methods that touch them check first, so a failed SDK load leaves physics inert. Each
 * fixed step saves poses for blending, simulates, writes body poses back to transforms parent
 * first, then turns the trigger, contact and joint-break records that PhysicsReports queued into
 * messages. Settings that live in the SDK pass through it during Transfer. ResetSceneIfEmpty swaps
 * in a fresh scene and carries the materials across.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The SDK's reports into the log; debug warnings are dropped.
class PhysicsErrorStream final : public Physics::OutputStream
{
public:
    void ReportError(int code, const char* message, const char* file, int line) override
    {
        if (code == Physics::kErrorDebugWarning)
            return;
        LogMessageWithLocation(message, 0, file, line, LogMode::kError, 0, 0);
    }
    int ReportAssertViolation(const char* message, const char* file, int line) override
    {
        // Logged at assert level with the SDK's own file and line.
        LogMessageWithLocation(message, 0, file, line, LogMode::kAssert, 0, 0);
        return 0;
    }
    void Print(const char* message) override
    {
        // Plain prints carry this file's location, since the SDK gives none.
        LogMessageWithLocation(message, 0, __FILE__, __LINE__, LogMode::kLog, 0, 0);
    }
};

// Every SDK allocation under the physics label, aligned to 16 at least.
class PhysicsAllocator final : public Physics::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // The alignment is raised to 16 at least: a request for 4 gets 16, one for 32 keeps 32.
        return AllocateWithLabel(size, alignment > 16 ? int(alignment) : 16, kMemPhysics, 0, __FILE__, __LINE__);
    }
    void Free(void* memory) override { DeallocateWithLabel(memory, kMemPhysics); }
};

// The SDK and scenes are shared by the process, not by a manager instance; they outlive and
// precede any PhysicsManager.
struct PhysicsWorld
{
    Physics::SDK* sdk = nullptr;
    Physics::Scene* scene = nullptr;
    Physics::Scene* dormantScene = nullptr;
    PhysicsErrorStream errorStream;
    PhysicsAllocator allocator;
};

PhysicsWorld g_World;

const Vector3f kDefaultGravity(0.0F, -9.81F, 0.0F);
const int kDefaultSolverIterationCount = 6;
const UInt32 kAllLayers = 0xFFFFFFFF;

// Per contact-report group: 0 none, 1 enter and exit, 2 enter, exit and stay.
const UInt32 kGroupNotifyFlags[3] = {0, 6, 14};

// Clamps to 1..100: 0 or -3 give 1, 250 gives 100 and 6 stays 6.
int ClampSolverIterationCount(int count)
{
    return count <= 0 ? 1 : (count >= 100 ? 100 : count);
}

// Every live physic material, in instance-ID order.
std::vector<PhysicMaterial*> AllPhysicMaterials()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(PhysicMaterial::GetClassIDStatic(), &objects, true);
    std::vector<PhysicMaterial*> materials;
    for (Object* object : objects)
        materials.push_back(static_cast<PhysicMaterial*>(object));
    return materials;
}
} // namespace

// The scene's reports queued as records for the next fixed step.
class PhysicsReports final : public Physics::TriggerReport, public Physics::ContactReport, public Physics::UserNotify
{
public:
    explicit PhysicsReports(PhysicsManager& manager)
        : m_Manager(manager)
    {
    }

    void OnTrigger(Physics::Shape& trigger, Physics::Shape& other, UInt32 status) override
    {
        TriggerRecord record;
        record.status = status;
        // A shape with no user data gives ID 0, which FixedStep skips when it resolves the record.
        record.triggerColliderID = InstanceIDOf(trigger.userData);
        record.otherColliderID = InstanceIDOf(other.userData);
        m_Manager.GetTriggerRecords().push_back(record);
    }

    // The layer releases the broken joint: the component forgets it at once.
    bool OnJointBreak(float impulse, Physics::Joint& joint) override
    {
        auto* component = static_cast<Vezud::Joint*>(joint.userData);
        if (component == nullptr)
            return true;
        // The component drops its pointer before the record is queued, since the joint it wrapped
        // is gone once this returns.
        component->ForgetBrokenJoint();
        JointBreakRecord record;
        record.impulse = impulse;
        record.jointID = component->GetInstanceID();
        m_Manager.GetJointBreakRecords().push_back(record);
        return true;
    }

    void OnContactNotify(Physics::ContactPair& pair, UInt32 events) override
    {
        ContactRecord record;
        record.events = events;
        for (int side = 0; side < 2; ++side)
        {
            const Physics::Actor* actor = pair.actors[side];
            record.rigidbodyIDs[side] = InstanceIDOf(actor->userData);
            // A side's collider is the first shape of its actor, or 0 when the actor has none.
            record.colliderIDs[side] = actor->GetNbShapes() != 0 ? InstanceIDOf(actor->GetShapes()[0]->userData) : 0;
        }
        record.normalForce = Vector3f(pair.sumNormalForce.x, pair.sumNormalForce.y, pair.sumNormalForce.z);
        record.frictionForce = Vector3f(pair.sumFrictionForce.x, pair.sumFrictionForce.y, pair.sumFrictionForce.z);
        // A static side counts as still. For example, a body falling at (0, -2, 0) onto static
        // ground gives a relative velocity of (0, -2, 0).
        const Physics::Vec3 a = pair.actors[0]->IsDynamic() ? pair.actors[0]->GetLinearVelocity() : Physics::Vec3{};
        const Physics::Vec3 b = pair.actors[1]->IsDynamic() ? pair.actors[1]->GetLinearVelocity() : Physics::Vec3{};
        record.relativeVelocity = Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
        for (const Physics::ContactShapePair& shapes : pair.stream)
        {
            ContactPointRecord point;
            for (int side = 0; side < 2; ++side)
            {
                const UInt32 deleted = side == 0 ? Physics::kContactDeletedShape0 : Physics::kContactDeletedShape1;
                // A shape flagged deleted or missing yields ID 0; each contact point copies its
                // patch's normal.
                point.colliderIDs[side] = (shapes.flags & deleted) != 0 || shapes.shapes[side] == nullptr
                                              ? 0
                                              : InstanceIDOf(shapes.shapes[side]->userData);
            }
            for (const Physics::ContactPatch& patch : shapes.patches)
            {
                point.normal = Vector3f(patch.normal.x, patch.normal.y, patch.normal.z);
                for (const Physics::Vec3& position : patch.points)
                {
                    point.point = Vector3f(position.x, position.y, position.z);
                    record.points.push_back(point);
                }
            }
        }
        m_Manager.GetContactRecords().push_back(std::move(record));
    }

private:
    static SInt32 InstanceIDOf(void* object)
    {
        return object != nullptr ? static_cast<Object*>(object)->GetInstanceID() : 0;
    }

    PhysicsManager& m_Manager;
};

IMPLEMENT_OBJECT_CLASS(PhysicsManager)

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Gravity(kDefaultGravity)
    , m_RaycastsHitTriggers(true)
    , m_ColliderTransformMessagesEnabled(true)
    , m_CachedDefaultMaterialID(0)
    , m_SolverIterationCount(kDefaultSolverIterationCount)
    , m_LayerCollisionMatrix(32, kAllLayers)
{
    // The collider class IDs gathered here are the ones SetColliderTransformMessagesEnabled
    // switches.
    FindDerivedClasses(Collider::GetClassIDStatic(), m_ColliderClassIDs, true);
    // Without an SDK the manager keeps its field defaults and installs nothing.
    if (g_World.sdk == nullptr)
        return;
    g_World.sdk->SetParameter(Physics::kSkinWidth, 0.01F);
    g_World.sdk->SetParameter(Physics::kContinuousCD, 1.0F);
    g_World.sdk->SetParameter(Physics::kCCDEpsilon, 0.01F);
    ApplyDefaultMaterial();
    InstallReports();
}

PhysicsManager::~PhysicsManager()
{
    // The reports come off the scene first, so the scene never calls into a freed reporter. The
    // buckets and interpolation list are then unlinked.
    ReleaseReports();
    for (ListHead<Rigidbody>& bucket : m_DepthBuckets)
        bucket.Clear();
    m_InterpolationList.Clear();
}

void PhysicsManager::InstallReports()
{
    // A single object serves as the trigger, contact and notify reporter; any earlier one is
    // detached first.
    ReleaseReports();
    if (g_World.scene == nullptr)
        return;
    m_Reports = std::make_unique<PhysicsReports>(*this);
    g_World.scene->SetUserTriggerReport(m_Reports.get());
    g_World.scene->SetUserContactReport(m_Reports.get());
    g_World.scene->SetUserNotify(m_Reports.get());
}

void PhysicsManager::ReleaseReports()
{
    if (g_World.scene != nullptr && m_Reports != nullptr)
    {
        // Only slots that still point to this manager's reporter are cleared, so a reporter
        // installed by another manager stays.
        if (g_World.scene->GetUserTriggerReport() == m_Reports.get())
            g_World.scene->SetUserTriggerReport(nullptr);
        if (g_World.scene->GetUserContactReport() == m_Reports.get())
            g_World.scene->SetUserContactReport(nullptr);
        if (g_World.scene->GetUserNotify() == m_Reports.get())
            g_World.scene->SetUserNotify(nullptr);
    }
    m_Reports.reset();
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kScriptField);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kScriptField);
    // These live in the SDK; without one they are written as their defaults and read into nothing.
    Physics::SDK* sdk = g_World.sdk;
    // The SDK keeps the bounce threshold negated and the sleep velocities squared. A sleep
    // velocity of 0.15 is stored as 0.0225 and written back as 0.15.
    float bounceThreshold = sdk != nullptr ? -sdk->GetParameter(Physics::kBounceThreshold) : 2.0F;
    float sleepVelocity =
        sdk != nullptr ? std::sqrt(sdk->GetParameter(Physics::kDefaultSleepLinearVelocitySquared)) : 0.15F;
    float sleepAngularVelocity =
        sdk != nullptr ? std::sqrt(sdk->GetParameter(Physics::kDefaultSleepAngularVelocitySquared)) : 0.14F;
    float maxAngularVelocity = sdk != nullptr ? sdk->GetParameter(Physics::kMaxAngularVelocity) : 7.0F;
    float minPenetrationForPenalty = sdk != nullptr ? sdk->GetParameter(Physics::kSkinWidth) : 1.0F;
    int solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    // Aligns the stream after the bool field, before the matrix.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
    if (transfer.IsReading())
    {
        // The solver count is clamped on read, even without an SDK; the other values reach only
        // the SDK.
        m_SolverIterationCount = ClampSolverIterationCount(solverIterationCount);
        if (sdk != nullptr)
        {
            sdk->SetParameter(Physics::kBounceThreshold, -bounceThreshold);
            sdk->SetParameter(Physics::kDefaultSleepLinearVelocitySquared, sleepVelocity * sleepVelocity);
            sdk->SetParameter(Physics::kDefaultSleepAngularVelocitySquared,
                              sleepAngularVelocity * sleepAngularVelocity);
            sdk->SetParameter(Physics::kMaxAngularVelocity, maxAngularVelocity);
            sdk->SetParameter(Physics::kSkinWidth, minPenetrationForPenalty);
        }
    }
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void PhysicsManager::RegisterClassAndFieldRenames()
{
    RegisterClass();
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
}

void PhysicsManager::InitializePhysicsClass()
{
    g_World.sdk = Physics::CreateSDK(&g_World.allocator, &g_World.errorStream);
    if (g_World.sdk == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    g_World.sdk->SetParameter(Physics::kImprovedSpringSolver, 0.0F);
    // The controller manager is created after the scenes it works in.
    CreateScenes();
    CharacterController::CreateControllerManager();
}

void PhysicsManager::CleanupPhysicsClass()
{
    if (g_World.sdk == nullptr)
        return;
    // Colliders still alive lose their shapes before the scene goes.
    std::vector<Object*> colliders;
    // Shapes go first, then the controller manager, then the materials, then the scenes; each step
    // releases objects that live in the scenes released after it.
    Object::FindAllDerivedObjectPointers(Collider::GetClassIDStatic(), &colliders, false);
    for (Object* collider : colliders)
        static_cast<Collider*>(collider)->ReleaseShape();
    CharacterController::ReleaseControllerManager();
    // After this the materials hold no SDK handle, so their destructors release nothing.
    for (PhysicMaterial* material : AllPhysicMaterials())
        material->ReleaseSDKMaterial(nullptr);
    g_World.sdk->ReleaseScene(*g_World.scene);
    g_World.sdk->ReleaseScene(*g_World.dormantScene);
    g_World.sdk->Release();
    g_World.sdk = nullptr;
    g_World.scene = nullptr;
    g_World.dormantScene = nullptr;
}

Physics::SDK* PhysicsManager::GetSDK()
{
    return g_World.sdk;
}

Physics::Scene* PhysicsManager::GetDynamicsScene()
{
    return g_World.scene;
}

Physics::Scene* PhysicsManager::GetDormantScene()
{
    return g_World.dormantScene;
}

void PhysicsManager::CreateScenes()
{
    if (g_World.sdk == nullptr)
        return;
    Physics::SceneDesc desc;
    // Created with the separate-thread simulation flag cleared.
    desc.flags &= ~UInt32(Physics::kSceneSimulateSeparateThread);
    // The dormant scene is made once and kept across resets; only the main scene is replaced.
    if (g_World.dormantScene == nullptr)
        g_World.dormantScene = g_World.sdk->CreateScene(desc);
    Physics::Scene* scene = g_World.sdk->CreateScene(desc);
    g_World.scene = scene;
    scene->SetGravity(Physics::Vec3{0.0F, -9.81F, 0.0F});
    scene->SetTiming(1.0F, 8, Physics::kTimeStepVariable);
    scene->SetSolverIterationCount(UInt32(kDefaultSolverIterationCount));
    // Each pair of the groups 0 to 2 takes the union of their report flags. For example, groups 1
    // and 2 give 6 | 14 = 14: enter, exit and stay.
    for (UInt16 i = 0; i < 3; ++i)
        for (UInt16 j = 0; j < 3; ++j)
            scene->SetActorGroupPairFlags(i, j, kGroupNotifyFlags[i] | kGroupNotifyFlags[j]);
    // Turns off collisions within group 3 until ApplyLayerCollisionMatrix, which sets that pair
    // from the matrix too.
    scene->SetGroupCollisionFlag(3, 3, false);
    // Two materials follow scene material 0: one with the default description and one with
    // friction disabled.
    Physics::MaterialDesc material;
    scene->CreateMaterial(material);
    material.flags |= Physics::kMaterialDisableFriction;
    scene->CreateMaterial(material);
}

void PhysicsManager::ResetToDefaults()
{
    // Without an SDK nothing is reset, not even the fields that need no SDK.
    if (g_World.sdk == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, kAllLayers);
    m_SolverIterationCount = kDefaultSolverIterationCount;
    g_World.sdk->SetParameter(Physics::kSkinWidth, 0.01F);
}

void PhysicsManager::OnAfterLoad(int)
{
    if (g_World.sdk == nullptr)
        return;
    g_World.scene->SetGravity(Physics::Vec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
    g_World.scene->SetSolverIterationCount(UInt32(m_SolverIterationCount));
    ApplyLayerCollisionMatrix();
    // Only the registered manager touches scene material 0 and the cached default ID that
    // materials consult.
    if (ManagerAtIndex(ManagerContext::kPhysicsManager) == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (g_World.scene == nullptr)
        return;
    // Rows a file left out collide with everything.
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, kAllLayers);
    // Only pairs with j >= i are set, from row i bit j. For example, row 3 bit 5 decides layers 3
    // and 5, and row 5 bit 3 is not read.
    for (UInt16 i = 0; i < 32; ++i)
        for (UInt16 j = i; j < 32; ++j)
            g_World.scene->SetGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[i] & (1u << j)) != 0);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    PhysicMaterial* material = m_DefaultMaterial;
    // The ID is cached before the scene check, so PhysicMaterial::CopyToDefaultIfDefault sees the
    // current default even without a scene.
    m_CachedDefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    if (g_World.scene == nullptr)
        return;
    if (material != nullptr)
    {
        material->CopyToDefaultMaterial();
        return;
    }
    // With no default material, scene material 0 gets friction 0.6 and otherwise the description's
    // defaults.
    Physics::MaterialDesc desc;
    desc.dynamicFriction = 0.6F;
    desc.staticFriction = 0.6F;
    g_World.scene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (g_World.scene != nullptr)
        g_World.scene->SetGravity(Physics::Vec3{gravity.x, gravity.y, gravity.z});
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (g_World.sdk == nullptr)
        return;
    // Without an SDK the count is not stored either.
    m_SolverIterationCount = ClampSolverIterationCount(count);
    // One count for the whole scene: the bodies share the solver.
    if (g_World.scene != nullptr)
        g_World.scene->SetSolverIterationCount(UInt32(m_SolverIterationCount));
}

void PhysicsManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    // Switched per collider class, so colliders ignore the transform writes made from simulated
    // poses while this is off.
    MessageHandler& table = MessageHandlerInstance();
    for (int classID : m_ColliderClassIDs)
        table.SetMessageEnabled(classID, kTransformChanged.messageID, enabled);
    m_ColliderTransformMessagesEnabled = enabled;
}

void PhysicsManager::ResetSceneIfEmpty()
{
    Physics::Scene* scene = g_World.scene;
    // Only a scene with no actors, static shapes or joints is replaced.
    if (g_World.sdk == nullptr || scene->GetNbActors() != 0 || scene->GetNbStaticShapes() != 0 ||
        scene->GetNbJoints() != 0)
        return;
    // Each material's values are saved by position before release, so the same index pairs each
    // material with its own saved description afterwards.
    const std::vector<PhysicMaterial*> materials = AllPhysicMaterials();
    std::vector<Physics::MaterialDesc> saved(materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i]->ReleaseSDKMaterial(&saved[i]);
    // The reporter is detached from the old scene before that scene is released, then installed on
    // the new one.
    ReleaseReports();
    g_World.sdk->ReleaseScene(*scene);
    CreateScenes();
    InstallReports();
    // The materials are recreated after CreateScenes, so they land in the new scene, which already
    // holds its own materials.
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i]->RecreateSDKMaterial(saved[i]);
    // Reapplies gravity, solver count, layer matrix and default material to the new scene.
    OnAfterLoad(0);
}

PhysicsManager* GetPhysicsManagerPtr()
{
    // Null when no physics manager is registered.
    return static_cast<PhysicsManager*>(ManagerAtIndex(ManagerContext::kPhysicsManager));
}

void PhysicsManager::AddToDepthBucket(int depth, ListNode<Rigidbody>& node)
{
    // Depth is clamped into 0..63: depth 70 goes to bucket 63 with an error, and -1 goes to bucket
    // 0.
    if (depth >= 63)
    {
        depth = 63;
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
    }
    m_DepthBuckets[std::max(depth, 0)].PushBack(node);
}

namespace
{
Vector3f ToVector3(const Physics::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const Physics::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

template <class T> T* Resolve(SInt32 instanceID)
{
    // ID 0 gives null without a lookup; an object of another type also gives null through the
    // dynamic cast.
    return instanceID != 0 ? dynamic_cast<T*>(InstanceIDToObject(instanceID)) : nullptr;
}

// Both pointers from their IDs; false when a named object is gone.
template <class T> bool ResolveAll(const SInt32 (&ids)[2], T* (&out)[2])
{
    for (int side = 0; side < 2; ++side)
    {
        out[side] = Resolve<T>(ids[side]);
        // A null for ID 0 is allowed, as for a side with no rigidbody; only a named object that is
        // gone fails.
        if (ids[side] != 0 && out[side] == nullptr)
            return false;
    }
    return true;
}

void SendTo(Vezud::Component& receiver, const MessageIdentifier& message, MessagePayload payload)
{
    receiver.SendMessage(message, payload);
}
} // namespace

void PhysicsManager::SyncControllerTransforms()
{
    CharacterController::UpdateAllControllers();
}

void PhysicsManager::StoreBodyPoses()
{
    // Writes each awake body's pose to its transform through the silent setter; sleeping bodies
    // and those without an actor or transform are left alone.
    for (ListNode<InterpolationRecord>& node : m_InterpolationList)
    {
        Rigidbody* body = node.GetData()->rigidbody;
        Physics::Actor* actor = body->GetActor();
        Vezud::GameObject* gameObject = body->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (actor == nullptr || transform == nullptr || actor->IsSleeping())
            continue;
        const Physics::Pose pose = actor->GetGlobalPose();
        transform->SetPositionAndRotationSilently(ToVector3(pose.position), ToQuaternion(pose.GetQuat()));
    }
}

void PhysicsManager::FixedStep()
{
    if (g_World.sdk == nullptr || g_World.scene == nullptr)
        return;
    for (ListNode<InterpolationRecord>& node : m_InterpolationList)
    {
        InterpolationRecord& record = *node.GetData();
        // The skip mark is cleared every step, before any pose is recorded.
        record.skip = 0;
        Physics::Actor* actor = record.rigidbody->GetActor();
        // Only bodies in mode 1 need the pose from before the step, which InterpolateBodies blends
        // from.
        if (record.rigidbody->GetInterpolation() == 1 && actor != nullptr)
        {
            const Physics::Pose pose = actor->GetGlobalPose();
            record.previousPosition = ToVector3(pose.position);
            record.previousRotation = ToQuaternion(pose.GetQuat());
        }
    }
    g_World.dormantScene->FlushCaches();
    const TimeManager* time = GetTimeManagerPtr();
    // Falls back to 0.02 when there is no time manager.
    g_World.scene->Simulate(time != nullptr ? time->GetFixedDeltaTime() : 0.02F);
    g_World.scene->FetchResults();

    // Parent before child: a child body ends at its own simulated pose.
    SetColliderTransformMessagesEnabled(false);
    for (ListHead<Rigidbody>& bucket : m_DepthBuckets)
        for (ListNode<Rigidbody>& node : bucket)
        {
            Rigidbody* body = node.GetData();
            Physics::Actor* actor = body->GetActor();
            Vezud::GameObject* gameObject = body->GetGameObjectPtr();
            Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
            // Bodies flagged to take their pose from the transform keep it; sleeping ones are
            // skipped as well.
            if (actor == nullptr || transform == nullptr || actor->IsSleeping() || body->GetPoseFromTransform())
                continue;
            const Physics::Pose pose = actor->GetGlobalPose();
            transform->SetPositionAndRotation(ToVector3(pose.position), ToQuaternion(pose.GetQuat()));
        }
    SetColliderTransformMessagesEnabled(true);

    // Scripts may only destroy with the deferred form from here on.
    Object::SetDisallowImmediateDestroy(true);
    std::vector<TriggerRecord> triggers;
    // The queue is swapped out first, so records added while messages run wait for the next step
    // instead of changing the list being walked.
    triggers.swap(m_TriggerRecords);
    for (const TriggerRecord& record : triggers)
    {
        Collider* trigger = Resolve<Collider>(record.triggerColliderID);
        Collider* other = Resolve<Collider>(record.otherColliderID);
        if (trigger == nullptr || other == nullptr)
            continue;
        // Status 1 sends enter, 2 exit and any other value stay.
        const MessageIdentifier& message =
            record.status == 1 ? kOnTriggerEnter : (record.status == 2 ? kOnTriggerExit : kOnTriggerStay);
        SendTo(*trigger, message, MessagePayload::Pointer(kColliderMessageParameter, other));
        // The trigger's turn may have destroyed the other side.
        other = Resolve<Collider>(record.otherColliderID);
        trigger = Resolve<Collider>(record.triggerColliderID);
        if (other == nullptr || trigger == nullptr)
            continue;
        Rigidbody* body = other->GetAttachedRigidbody();
        // The other side hears from its rigidbody when it has one, else from the collider itself.
        Vezud::Component& receiver = body != nullptr ? static_cast<Vezud::Component&>(*body) : *other;
        SendTo(receiver, message, MessagePayload::Pointer(kColliderMessageParameter, trigger));
    }

    std::vector<ContactRecord> contacts;
    contacts.swap(m_ContactRecords);
    const struct
    {
        UInt32 event;
        const MessageIdentifier* message;
    } kEvents[] = {{2, &kOnCollisionEnter}, {4, &kOnCollisionExit}, {8, &kOnCollisionStay}};
    for (ContactRecord& record : contacts)
        for (const auto& event : kEvents)
        {
            // The event bits 2, 4 and 8 each send their own message, so one record can deliver
            // enter and stay in one step.
            if ((record.events & event.event) == 0)
                continue;
            for (UInt8 side = 0; side < 2; ++side)
            {
                // Each send resolves again: a message may destroy what the record names.
                if (!ResolveAll(record.rigidbodyIDs, record.rigidbodies) ||
                    !ResolveAll(record.colliderIDs, record.colliders))
                    break;
                for (ContactPointRecord& point : record.points)
                    for (int i = 0; i < 2; ++i)
                        point.colliders[i] = Resolve<Collider>(point.colliderIDs[i]);
                // The rigidbody receives for its side when there is one, else the collider.
                Vezud::Component* receiver = record.rigidbodies[side] != nullptr
                                                 ? static_cast<Vezud::Component*>(record.rigidbodies[side])
                                                 : record.colliders[side];
                if (receiver == nullptr)
                    continue;
                // The receiver reads which side of the record is its own from this.
                record.receivingSide = side;
                SendTo(*receiver, *event.message, MessagePayload::Pointer(kCollisionMessageParameter, &record));
            }
        }

    // A broken joint tells its game object, then goes: before the fixed step's delayed calls.
    std::vector<JointBreakRecord> breaks;
    breaks.swap(m_JointBreakRecords);
    for (const JointBreakRecord& record : breaks)
    {
        Vezud::Joint* joint = Resolve<Vezud::Joint>(record.jointID);
        if (joint == nullptr)
            continue;
        // Only a joint on an active game object is told; the destroy that follows happens either
        // way.
        if (joint->IsGameObjectActive())
            SendTo(*joint, kOnJointBreak, MessagePayload::Float(record.impulse));
        joint = Resolve<Vezud::Joint>(record.jointID);
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
            continue;
        // Immediate destroy is allowed for this one call only, then barred again for the remaining
        // records.
        Object::SetDisallowImmediateDestroy(false);
        DestroyObjectImmediate(joint);
        Object::SetDisallowImmediateDestroy(true);
    }
    // Lifted once all the records are handled.
    Object::SetDisallowImmediateDestroy(false);
}

void PhysicsManager::InterpolateBodies()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (m_InterpolationList.IsEmpty() || time == nullptr)
        return;
    SetColliderTransformMessagesEnabled(false);
    // Subtracted in double: times far from zero keep the step's precision.
    const float elapsed = float(time->GetCurTime() - time->GetFixedTime());
    const float fixedStep = time->GetFixedDeltaTime();
    // The blend factor is elapsed / step, clamped to [0, 1]. A step of 0.02 with 0.01 elapsed
    // gives 0.5; with 0.01999 elapsed it comes within 1e-4 of 1 and is snapped to 1 below.
    float t = std::clamp(fixedStep > 0.0F ? elapsed / fixedStep : 1.0F, 0.0F, 1.0F);
    // A frame on a fixed step, give or take the clocks' rounding, lands on it: the same run shows the same poses
    // whatever time it started at.
    if (t < 1e-4F)
        t = 0.0F;
    else if (t > 1.0F - 1e-4F)
        t = 1.0F;
    for (ListNode<InterpolationRecord>& node : m_InterpolationList)
    {
        InterpolationRecord& record = *node.GetData();
        Rigidbody* body = record.rigidbody;
        Physics::Actor* actor = body->GetActor();
        Vezud::GameObject* gameObject = body->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (record.skip != 0 || actor == nullptr || transform == nullptr || actor->IsSleeping())
            continue;
        const Physics::Pose pose = actor->GetGlobalPose();
        const Vector3f position = ToVector3(pose.position);
        const Quaternionf rotation = ToQuaternion(pose.GetQuat());
        // Mode 1 blends from the pose before the step to the simulated one: position linearly,
        // rotation by slerp.
        if (body->GetInterpolation() == 1)
            transform->SetPositionAndRotation(record.previousPosition * (1.0F - t) + position * t,
                                              Slerp(record.previousRotation, rotation, t));
        else if (body->GetInterpolation() == 2)
        {
            const Vector3f omega = ToVector3(actor->GetAngularVelocity());
            const float speed = Magnitude(omega);
            Quaternionf step = Quaternionf::identity();
            if (speed > 1e-5F)
            {
                // Mode 2 projects forward by the velocities over the elapsed time. For example,
                // angular velocity (0, 0, 2) over 0.5 gives a half angle of 0.5, a 1 radian turn
                // about z; speeds below 1e-5 leave the rotation as is.
                const float half = speed * elapsed * 0.5F;
                const Vector3f axis = omega * (std::sin(half) / speed);
                step = Normalize(Quaternionf(axis.x, axis.y, axis.z, std::cos(half)));
            }
            transform->SetPositionAndRotation(position + ToVector3(actor->GetLinearVelocity()) * elapsed,
                                              step * rotation);
        }
    }
    SetColliderTransformMessagesEnabled(true);
}

void PhysicsManager::StepPaused()
{
    if (g_World.scene == nullptr)
        return;
    // Reports found here wait for the next fixed step.
    g_World.scene->Simulate(0.0F);
    g_World.scene->FetchResults();
}

namespace
{
bool ToSDKRay(const Ray& ray, float& maxDistance, Physics::Ray& out)
{
    // An infinite distance is passed on as the largest finite float; the caller's value changes
    // through the reference.
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = std::numeric_limits<float>::max();
    out = Physics::Ray{Physics::Vec3{ray.origin.x, ray.origin.y, ray.origin.z},
                       Physics::Vec3{ray.direction.x, ray.direction.y, ray.direction.z}};
    // The ray is filled even when there is no scene, but false then tells callers to stop.
    return g_World.scene != nullptr;
}

RaycastHit FromSDKHit(const Physics::RaycastHit& sdkHit)
{
    RaycastHit hit;
    hit.point = ToVector3(sdkHit.worldImpact);
    hit.normal = ToVector3(sdkHit.worldNormal);
    hit.faceID = sdkHit.faceID;
    hit.distance = sdkHit.distance;
    hit.barycentricCoordinate = Vector2f(sdkHit.u, sdkHit.v);
    // A shape's user data is taken as its collider; a hit with no shape has no collider.
    hit.collider = sdkHit.shape != nullptr ? static_cast<Collider*>(sdkHit.shape->userData) : nullptr;
    return hit;
}
} // namespace

bool PhysicsManager::CastRay(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask)
{
    Physics::Ray sdkRay;
    if (!ToSDKRay(ray, maxDistance, sdkRay))
        return false;
    Physics::RaycastHit sdkHit;
    // The layer mask is passed as the SDK's group mask, and a null shape means no hit.
    if (g_World.scene->RaycastClosestShape(sdkRay, Physics::kAllShapes, sdkHit, UInt32(layerMask), maxDistance) ==
        nullptr)
        return false;
    hit = FromSDKHit(sdkHit);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    // The result is a reference to a member vector reused by the next call, which clears it.
    m_RaycastHits.clear();
    Physics::Ray sdkRay;
    if (!ToSDKRay(ray, maxDistance, sdkRay))
        return m_RaycastHits;
    struct Collector final : Physics::RaycastReport
    {
        explicit Collector(std::vector<RaycastHit>& into)
            : hits(into)
        {
        }
        bool OnHit(const Physics::RaycastHit& hit) override
        {
            hits.push_back(FromSDKHit(hit));
            return true;
        }
        std::vector<RaycastHit>& hits;
    } collector(m_RaycastHits);
    g_World.scene->RaycastAllShapes(sdkRay, collector, Physics::kAllShapes, UInt32(layerMask), maxDistance);
    return m_RaycastHits;
}

bool PhysicsManager::RaycastAny(const Ray& ray, float maxDistance, int layerMask)
{
    Physics::Ray sdkRay;
    // False without a scene; otherwise any hit within the distance answers true.
    return ToSDKRay(ray, maxDistance, sdkRay) &&
           g_World.scene->RaycastAnyShape(sdkRay, Physics::kAllShapes, UInt32(layerMask), maxDistance);
}
