#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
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
        LogMessageWithLocation(message, 0, file, line, LogMode::kAssert, 0, 0);
        return 0;
    }
    void Print(const char* message) override
    {
        LogMessageWithLocation(message, 0, __FILE__, __LINE__, LogMode::kLog, 0, 0);
    }
};

// Every SDK allocation under the physics label, aligned to 16 at least.
class PhysicsAllocator final : public Physics::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        return AllocateWithLabel(size, alignment > 16 ? int(alignment) : 16, kMemPhysics, 0, __FILE__, __LINE__);
    }
    void Free(void* memory) override { DeallocateWithLabel(memory, kMemPhysics); }
};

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
    FindDerivedClasses(Collider::GetClassIDStatic(), m_ColliderClassIDs, true);
    if (g_World.sdk == nullptr)
        return;
    g_World.sdk->SetParameter(Physics::kSkinWidth, 0.01F);
    g_World.sdk->SetParameter(Physics::kContinuousCD, 1.0F);
    g_World.sdk->SetParameter(Physics::kCCDEpsilon, 0.01F);
    ApplyDefaultMaterial();
}

PhysicsManager::~PhysicsManager() = default;

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kScriptField);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kScriptField);
    // These live in the SDK; without one they are written as their defaults and read into nothing.
    Physics::SDK* sdk = g_World.sdk;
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
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
    if (transfer.IsReading())
    {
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
    CreateScenes();
}

void PhysicsManager::CleanupPhysicsClass()
{
    if (g_World.sdk == nullptr)
        return;
    // Colliders still alive lose their shapes before the scene goes.
    std::vector<Object*> colliders;
    Object::FindAllDerivedObjectPointers(Collider::GetClassIDStatic(), &colliders, false);
    for (Object* collider : colliders)
        static_cast<Collider*>(collider)->ReleaseShape();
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
    desc.flags &= ~UInt32(Physics::kSceneSimulateSeparateThread);
    if (g_World.dormantScene == nullptr)
        g_World.dormantScene = g_World.sdk->CreateScene(desc);
    Physics::Scene* scene = g_World.sdk->CreateScene(desc);
    g_World.scene = scene;
    scene->SetGravity(Physics::Vec3{0.0F, -9.81F, 0.0F});
    scene->SetTiming(1.0F, 8, Physics::kTimeStepVariable);
    for (UInt16 i = 0; i < 3; ++i)
        for (UInt16 j = 0; j < 3; ++j)
            scene->SetActorGroupPairFlags(i, j, kGroupNotifyFlags[i] | kGroupNotifyFlags[j]);
    scene->SetGroupCollisionFlag(3, 3, false);
    Physics::MaterialDesc material;
    scene->CreateMaterial(material);
    material.flags |= Physics::kMaterialDisableFriction;
    scene->CreateMaterial(material);
}

void PhysicsManager::ResetToDefaults()
{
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
    ApplyLayerCollisionMatrix();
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
    for (UInt16 i = 0; i < 32; ++i)
        for (UInt16 j = i; j < 32; ++j)
            g_World.scene->SetGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[i] & (1u << j)) != 0);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    PhysicMaterial* material = m_DefaultMaterial;
    m_CachedDefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    if (g_World.scene == nullptr)
        return;
    if (material != nullptr)
    {
        material->CopyToDefaultMaterial();
        return;
    }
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
    m_SolverIterationCount = ClampSolverIterationCount(count);
}

void PhysicsManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    MessageHandler& table = MessageHandlerInstance();
    for (int classID : m_ColliderClassIDs)
        table.SetMessageEnabled(classID, kTransformChanged.messageID, enabled);
    m_ColliderTransformMessagesEnabled = enabled;
}

void PhysicsManager::ResetSceneIfEmpty()
{
    Physics::Scene* scene = g_World.scene;
    if (g_World.sdk == nullptr || scene->GetNbActors() != 0 || scene->GetNbStaticShapes() != 0 ||
        scene->GetNbJoints() != 0)
        return;
    const std::vector<PhysicMaterial*> materials = AllPhysicMaterials();
    std::vector<Physics::MaterialDesc> saved(materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i]->ReleaseSDKMaterial(&saved[i]);
    g_World.sdk->ReleaseScene(*scene);
    CreateScenes();
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i]->RecreateSDKMaterial(saved[i]);
    OnAfterLoad(0);
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(ManagerAtIndex(ManagerContext::kPhysicsManager));
}
