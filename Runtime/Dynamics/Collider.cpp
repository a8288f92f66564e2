/*
 * Base collider component: wraps one physics shape and keeps it present only while the game object
 * is active and the collider enabled. Subclasses fill a shape description in BuildShape and pass
 * it to AttachShape, which puts the shape on a static actor of its own when no usable rigidbody is
 * found on the object or its ancestors, or on that rigidbody's actor with a pose relative to the
 * body. An actor's userData is the Rigidbody for body actors and null for static ones, and release
 * and group logic branch on that. Layer, recreate and transform messages are routed to virtual
 * handlers; SetEnabled, Deactivate and OnAfterLoad release or rebuild the shape.
 */
#include "Runtime/Dynamics/Collider.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

Transform* TransformOf(Vezud::Component& component)
{
    Vezud::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

Rigidbody* RigidbodyOf(Vezud::GameObject& gameObject)
{
    return gameObject.QueryComponent<Rigidbody>();
}
} // namespace

// Copies the upper 3 × 3 block row by row as the rotation and column 3 as the position; the bottom
// row is dropped.
Physics::Pose PoseFromMatrix(const Matrix4x4f& matrix)
{
    Physics::Pose pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.rotation[row * 3 + column] = matrix.Get(row, column);
    pose.position = Physics::Vec3{matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)};
    return pose;
}

Physics::Pose PoseFromPositionRotation(const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return PoseFromMatrix(matrix);
}

// Checks the top three rows in full and only element (3,3) of the bottom row.
bool IsFinitePose(const Matrix4x4f& matrix)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(matrix.Get(row, column)))
                return false;
    return std::isfinite(matrix.Get(3, 3));
}

IMPLEMENT_OBJECT_CLASS(Collider)

Collider::Collider(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
    , m_Shape(nullptr)
    , m_IsTrigger(false)
    , m_Enabled(true)
{
}

Collider::~Collider()
{
    // Frees the physics shape, and any CCD skeleton, when the component is destroyed.
    Collider::ReleaseShape();
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", kScriptField);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kScriptField);
    // Align pads the stream after the bool fields.
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kByteSizeScriptField);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(Collider)

void Collider::InitializeClass()
{
    RegisterMessageHandler(GetClassIDStatic(), kLayerChanged, &Collider::OnLayersChangedMessage, kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kForceRecreateCollider, &Collider::OnForceRecreateMessage,
                           kNoMessageParameter);
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &Collider::OnTransformChangedMessage,
                           kIntMessageParameter);
}

void Collider::OnLayersChangedMessage(Object* receiver, int, MessagePayload&)
{
    static_cast<Collider*>(receiver)->ApplyLayerToShape();
}

void Collider::OnForceRecreateMessage(Object* receiver, int, MessagePayload&)
{
    // Rebuilds with no rigidbody skipped.
    static_cast<Collider*>(receiver)->BuildShape(nullptr);
}

void Collider::OnTransformChangedMessage(Object* receiver, int, MessagePayload& payload)
{
    // The message's int is the transform change mask.
    static_cast<Collider*>(receiver)->HandleTransformChange(payload.intValue);
}

Transform* Collider::GetTransformPtr()
{
    return TransformOf(*this);
}

void Collider::ApplyLayerToShape()
{
    // The layer number becomes the shape's collision group.
    if (m_Shape != nullptr && GetGameObjectPtr() != nullptr)
        m_Shape->SetGroup(UInt16(GetGameObjectPtr()->GetLayer()));
}

// Returns the rigidbody the shape should join: the object's own if active and not the ignored one,
// else the nearest such ancestor body, else null for a static shape; ancestors without a game
// object are skipped.
Rigidbody* Collider::LocateRigidbody(Rigidbody* ignoredRigidbody)
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody* own = RigidbodyOf(*gameObject);
    if (own != nullptr && own->IsGameObjectActive() && own != ignoredRigidbody)
        return own;
    Transform* transform = GetTransformPtr();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        Vezud::GameObject* parentObject = parent->GetGameObjectPtr();
        if (parentObject == nullptr)
            continue;
        Rigidbody* body = RigidbodyOf(*parentObject);
        if (body != nullptr && body->IsGameObjectActive() && body != ignoredRigidbody)
            return body;
    }
    return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    // Static actors have null userData, so this is null for them; body actors carry their
    // Rigidbody.
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().userData) : nullptr;
}

UInt16 Collider::GetPhysicsMaterialIndex()
{
    PhysicMaterial* material = m_Material;
    if (material == nullptr)
        return 0;
    // -1, a material the SDK refused, makes the description invalid.
    return material->GetMaterialIndex() < 0 ? Physics::kInvalidMaterialIndex : UInt16(material->GetMaterialIndex());
}

void Collider::AttachShape(Physics::ShapeDesc& desc, bool setMaterial, Rigidbody* ignoredRigidbody)
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    if (scene == nullptr || gameObject == nullptr)
        return;
    if (m_IsTrigger)
    {
        // Triggers also lose raycasting when the manager says raycasts skip triggers.
        desc.shapeFlags |= Physics::kTriggerEnable;
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= Physics::kDisableRaycasting;
    }
    Rigidbody* rigidbody = LocateRigidbody(ignoredRigidbody);
    // Lets shape hits and queries map back to this collider.
    desc.userData = this;
    if (setMaterial)
        desc.materialIndex = GetPhysicsMaterialIndex();
    desc.group = UInt16(gameObject->GetLayer());
    // Invalid descriptions, e.g. from a refused material index, log and leave no new shape.
    if (!desc.IsValid())
    {
        LogStringWithLocation(kIllegalParameters, 0, __FILE__, __LINE__, LogMode::kError, GetInstanceID(), 0);
        return;
    }
    if (rigidbody == nullptr)
    {
        // Static path: a new actor holding just this shape, posed from the transform; its group
        // then follows the object's supported messages.
        Physics::ActorDesc actorDesc;
        actorDesc.shapes = &desc;
        actorDesc.shapeCount = 1;
        Physics::Actor* actor = scene->CreateActor(actorDesc);
        if (actor == nullptr)
        {
            LogStringWithLocation(kCouldNotCreateActor, 0, __FILE__, __LINE__, LogMode::kError, GetInstanceID(), 0);
            return;
        }
        m_Shape = actor->GetShapes()[0];
        PlaceStaticShape();
        SupportedMessagesDidChange(gameObject->GetSupportedMessages());
        return;
    }
    const int detection = rigidbody->GetCollisionDetectionMode();
    // Any nonzero detection mode gets a CCD skeleton; mode 2 also sets dynamic-dynamic CCD.
    if (detection != 0)
    {
        if (detection == 2)
            desc.shapeFlags |= Physics::kDynamicDynamicCCD;
        desc.ccdSkeleton = BuildCCDSkeleton(0.5F);
    }
    Physics::Actor* actor = rigidbody->EnsureActor();
    Transform* own = GetTransformPtr();
    Transform* body = TransformOf(*rigidbody);
    if (actor == nullptr || own == nullptr || body == nullptr)
    {
        LogStringWithLocation(kCouldNotCreateActor, 0, __FILE__, __LINE__, LogMode::kError, GetInstanceID(), 0);
        // No shape will own the skeleton, so it is freed here.
        if (desc.ccdSkeleton != nullptr)
            PhysicsManager::GetSDK()->ReleaseCCDSkeleton(*desc.ccdSkeleton);
        return;
    }
    Matrix4x4f pose;
    // A non-finite relative pose creates no shape, and the skeleton is then freed below.
    if (ComputeBodyPose(*own, *body, pose))
    {
        desc.localPose = PoseFromMatrix(pose);
        m_Shape = actor->CreateShape(desc);
    }
    if (m_Shape == nullptr && desc.ccdSkeleton != nullptr)
        PhysicsManager::GetSDK()->ReleaseCCDSkeleton(*desc.ccdSkeleton);
    if (!m_IsTrigger)
        actor->UpdateMassFromShapes(0.0F, actor->GetMass());
}

void Collider::ReleaseShape()
{
    if (m_Shape == nullptr)
        return;
    // Read before releasing, since the shape is gone afterwards.
    Physics::CCDSkeleton* skeleton = m_Shape->GetCCDSkeleton();
    Physics::Actor& actor = m_Shape->GetActor();
    // A body actor keeps living and only loses this shape; a static actor held just this shape and
    // is freed whole.
    if (actor.userData != nullptr)
        actor.ReleaseShape(*m_Shape);
    else
        actor.GetScene().ReleaseActor(actor);
    // The skeleton is freed only while the SDK still exists.
    if (skeleton != nullptr && PhysicsManager::GetSDK() != nullptr)
        PhysicsManager::GetSDK()->ReleaseCCDSkeleton(*skeleton);
    m_Shape = nullptr;
}

void Collider::RebuildShape()
{
    // Only a built shape is rebuilt; an unbuilt one stays unbuilt.
    if (m_Shape == nullptr)
        return;
    ReleaseShape();
    BuildShape(nullptr);
}

Physics::Shape* Collider::EnsureShape()
{
    // Builds lazily, and only while active and enabled; may still return null if building fails.
    if (m_Shape == nullptr && IsGameObjectActive() && m_Enabled)
        BuildShape(nullptr);
    return m_Shape;
}

void Collider::CreateIgnoringRigidbody(Rigidbody* ignoredRigidbody)
{
    // Builds while LocateRigidbody skips the given body.
    if (IsGameObjectActive() && m_Enabled)
        BuildShape(ignoredRigidbody);
}

bool Collider::ComputeBodyPose(Transform& own, Transform& body, Matrix4x4f& out)
{
    // A collider on the body's own transform sits at the identity.
    if (&own == &body)
    {
        out.SetIdentity();
        return true;
    }
    Matrix4x4f world;
    // Only position and rotation enter the pose; scale is left out.
    world.SetTR(own.GetPosition(), own.GetRotation());
    const Matrix4x4f toBody = body.GetRigidWorldToLocalMatrix();
    MultiplyMatrices3x4(toBody, world, out);
    if (IsFinitePose(out))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

bool Collider::ComputeBodyPoseWithOffset(Transform& own, Transform& body, const Vector3f& offset, Matrix4x4f& out)
{
    Matrix4x4f world;
    // The offset goes through TransformPoint before the pose is made relative to the body.
    world.SetTR(own.TransformPoint(offset), own.GetRotation());
    const Matrix4x4f toBody = body.GetRigidWorldToLocalMatrix();
    MultiplyMatrices3x4(toBody, world, out);
    if (IsFinitePose(out))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

void Collider::PlaceStaticShape()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape != nullptr && transform != nullptr)
        m_Shape->SetGlobalPose(PoseFromPositionRotation(transform->GetPosition(), transform->GetRotation()));
}

void Collider::PlaceStaticShapeWithOffset(const Vector3f& offset)
{
    Transform* transform = GetTransformPtr();
    if (m_Shape != nullptr && transform != nullptr)
        m_Shape->SetGlobalPose(PoseFromPositionRotation(transform->TransformPoint(offset), transform->GetRotation()));
}

// The base builds nothing; subclasses override this.
void Collider::BuildShape(Rigidbody*) {}

Physics::CCDSkeleton* Collider::BuildCCDSkeleton(float)
{
    // No skeleton by default, so AttachShape gets null unless a subclass overrides this.
    return nullptr;
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* rigidbody = GetAttachedRigidbody())
        rigidbody->UpdateMassDistribution();
}

bool Collider::GetSurroundingLocalBounds(AABB& out)
{
    out = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (mesh == nullptr)
        return false;
    out = mesh->GetLocalAABB();
    return true;
}

void Collider::HandleTransformChange(int mask)
{
    // Only masks with bit 0x20 and an existing shape are looked at.
    if (m_Shape == nullptr || (mask & 0x20) == 0)
        return;
    // Rebuilds when the body the shape is on is no longer the body a fresh lookup finds.
    if (GetAttachedRigidbody() != LocateRigidbody(nullptr))
        RebuildShape();
}

void Collider::MoveShapeAfterTransformChange(int mask)
{
    // The base check runs first; it may rebuild or leave the shape null.
    Collider::HandleTransformChange(mask);
    if (m_Shape == nullptr)
        return;
    Rigidbody* rigidbody = GetAttachedRigidbody();
    if (rigidbody == nullptr)
    {
        PlaceStaticShape();
        return;
    }
    Transform* own = GetTransformPtr();
    Transform* body = TransformOf(*rigidbody);
    Matrix4x4f pose;
    if (own != nullptr && body != nullptr && ComputeBodyPose(*own, *body, pose))
        m_Shape->SetLocalPose(PoseFromMatrix(pose));
    // Mass is recomputed when the collider is on a different object from its body, or the mask has
    // bit 8 or kOffsetChanged.
    if (rigidbody->GetGameObjectPtr() != GetGameObjectPtr() || (mask & 8) != 0 || (mask & kOffsetChanged) != 0)
        UpdateRigidbodyMass();
}

void Collider::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (IsGameObjectActive() && m_Enabled)
    {
        // Pushes the loaded material and trigger flag into an existing shape before making sure
        // one exists.
        if (m_Shape != nullptr)
        {
            SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        EnsureShape();
    }
    else
        ReleaseShape();
}

void Collider::SetEnabled(bool enabled)
{
    // Same value: nothing is rebuilt.
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // Release then ensure: disabled leaves no shape, enabled rebuilds if the object is active.
    ReleaseShape();
    EnsureShape();
}

void Collider::Deactivate(int)
{
    ReleaseShape();
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // Only static actors take this group; shapes on body actors are left alone.
    if (m_Shape == nullptr || m_Shape->GetActor().userData != nullptr)
        return;
    // Bit 1 of the mask gives group 2, else bit 2 gives 1, else 0.
    m_Shape->GetActor().SetGroup((mask & 1) != 0 ? 2 : ((mask & 2) != 0 ? 1 : 0));
}

void Collider::SetIsTrigger(bool trigger)
{
    // Stored even without a shape, so the next build uses it.
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->SetFlag(Physics::kTriggerEnable, trigger);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // With no manager, raycasts are treated as hitting triggers.
    const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    m_Shape->SetFlag(Physics::kDisableRaycasting, trigger && !hitTriggers);
    UpdateRigidbodyMass();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    // As with the trigger flag, stored first so a later build picks it up.
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->SetMaterial(GetPhysicsMaterialIndex());
}

PhysicMaterial* Collider::GetMaterial()
{
    PhysicMaterial* shared = m_Material;
    // A per-collider material instance is obtained, and this collider is switched to it when it
    // differs from the shared one.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared, this);
    if (instance != shared)
        SetMaterial(instance);
    return instance;
}

AABB Collider::GetBounds()
{
    // Without a shape: a zero-size box at the transform's position, or at the origin without a
    // transform.
    if (m_Shape == nullptr)
    {
        Transform* transform = GetTransformPtr();
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F),
                    Vector3f(0.0F, 0.0F, 0.0F));
    }
    const Physics::Bounds bounds = m_Shape->GetWorldBounds();
    const Vector3f low(bounds.min.x, bounds.min.y, bounds.min.z);
    const Vector3f high(bounds.max.x, bounds.max.y, bounds.max.z);
    // Min/max turned into centre and half extent: min (0,0,0), max (2,4,2) gives centre (1,2,1),
    // extent (1,2,1).
    return AABB((low + high) * 0.5F, (high - low) * 0.5F);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    // An infinite range becomes the largest finite float before it reaches the shape's raycast.
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = std::numeric_limits<float>::max();
    Physics::RaycastHit sdkHit;
    const Physics::Ray sdkRay{Physics::Vec3{ray.origin.x, ray.origin.y, ray.origin.z},
                              Physics::Vec3{ray.direction.x, ray.direction.y, ray.direction.z}};
    // All mask bits set; only this shape is tested.
    if (!m_Shape->Raycast(sdkRay, maxDistance, 0xFFFFFFFF, sdkHit, false))
        return false;
    hit.point = Vector3f(sdkHit.worldImpact.x, sdkHit.worldImpact.y, sdkHit.worldImpact.z);
    hit.normal = Vector3f(sdkHit.worldNormal.x, sdkHit.worldNormal.y, sdkHit.worldNormal.z);
    hit.faceID = sdkHit.faceID;
    hit.distance = sdkHit.distance;
    hit.barycentricCoordinate = Vector2f(sdkHit.u, sdkHit.v);
    hit.collider = this;
    return true;
}
