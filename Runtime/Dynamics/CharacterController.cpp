/*
 * Implements a character controller: a capsule moved by a shared physics controller manager
 * instead of the rigidbody simulation. All controllers share one file-level ControllerWorld
 * holding the manager, a single hit report and an intrusive list of live controllers.
 * CreateControllerManager must have run before BuildShape can create anything, and
 * ReleaseControllerManager drops it all. Move asks the physics controller to move, delivers the
 * collected hits to script handlers, then derives velocity and writes the position back to the
 * transform. UpdateAllControllers copies every controller's filtered position to its transform
 * after the manager updates.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"

namespace
{
// The hits of the move under way, taken by the move when it ends.
class ControllerHits final : public Physics::ControllerHitReport
{
public:
    int OnShapeHit(const Physics::ControllerShapeHit& hit) override
    {
        // The user data is the component that BuildShape stored. Hits are recorded only when the
        // GameObject handles the hit message, so a move with no listener collects nothing.
        auto* controller = static_cast<CharacterController*>(hit.controller->GetUserData());
        Vezud::GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return 0;
        ControllerHitRecord record;
        auto* collider = static_cast<Collider*>(hit.shape->userData);
        record.colliderID = collider != nullptr ? collider->GetInstanceID() : 0;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
        record.moveDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
        record.moveLength = hit.length;
        records.push_back(record);
        return 0;
    }
    int OnControllerHit(Physics::Controller&, Physics::Controller&) override { return 0; }

    // Filled during a physics move and emptied when Move swaps it out.
    std::vector<ControllerHitRecord> records;
};

struct ControllerWorld
{
    Physics::ControllerManager* manager = nullptr;
    ControllerHits hits;
    ListHead<CharacterController> controllers;
};

ControllerWorld g_Controllers;

Physics::Vec3d ToDouble(const Vector3f& v)
{
    return Physics::Vec3d{double(v.x), double(v.y), double(v.z)};
}

Vector3f ToFloat(const Physics::Vec3d& v)
{
    return Vector3f(float(v.x), float(v.y), float(v.z));
}

// The layers the layer collides with. The matrix keeps each pair once, in the row of the lower layer.
UInt32 CollidingLayers(int layer)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A missing manager or an out-of-range layer gives all bits set, so the controller collides
    // with every layer.
    if (manager == nullptr || layer < 0 || layer >= 32)
        return 0xFFFFFFFF;
    const std::vector<UInt32>& matrix = manager->GetLayerCollisionMatrix();
    UInt32 layers = 0;
    // The loop stops once the larger index would run past the matrix rows. Each pair is read from
    // row min, column max; e.g. layer 5 against other 2 tests bit 5 of row 2 and, if set, adds bit
    // 2.
    for (int other = 0; other < 32 && size_t(std::max(layer, other)) < matrix.size(); ++other)
    {
        const int row = std::min(layer, other), column = std::max(layer, other);
        if ((matrix[size_t(row)] & (1u << column)) != 0)
            layers |= 1u << other;
    }
    return layers;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(CharacterController)

CharacterController::CharacterController(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Controller(nullptr)
    , m_MinMoveDistance(0.0F)
    , m_SkinWidth(0.08F)
    , m_SlopeLimit(45.0F)
    , m_StepOffset(0.3F)
    , m_Height(2.0F)
    , m_Radius(0.3F)
    , m_Center(0.0F, 0.0F, 0.0F)
    , m_DetectCollisions(true)
    , m_Velocity(0.0F, 0.0F, 0.0F)
    , m_CollisionFlags(0)
    , m_ControllerNode(this)
{
}

CharacterController::~CharacterController()
{
    // The qualified call releases the physics controller and unlinks the node from the shared
    // list; otherwise g_Controllers.controllers would keep a node for a destroyed object.
    CharacterController::ReleaseShape();
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    // The component part only: a controller keeps no material, trigger or enabled flag.
    Vezud::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kScriptField);
    transfer.Transfer(m_Radius, "m_Radius", kScriptField);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kScriptField);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kScriptField);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kScriptField);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

void CharacterController::CreateControllerManager()
{
    Physics::SDK* sdk = PhysicsManager::GetSDK();
    // Only the first call creates the manager. A missing SDK passes a null output stream.
    if (g_Controllers.manager == nullptr)
        g_Controllers.manager = Physics::CreateControllerManager(sdk != nullptr ? sdk->GetOutputStream() : nullptr);
}

void CharacterController::ReleaseControllerManager()
{
    if (g_Controllers.manager == nullptr)
        return;
    g_Controllers.manager->Release();
    g_Controllers.manager = nullptr;
    // The controller list and any undelivered hits are dropped together with the manager.
    g_Controllers.controllers.Clear();
    g_Controllers.hits.records.clear();
}

void CharacterController::UpdateAllControllers()
{
    if (g_Controllers.manager == nullptr)
        return;
    // Their own transform changes here must not move the controllers back.
    MessageHandler& table = MessageHandlerInstance();
    table.SetMessageEnabled(GetClassIDStatic(), kTransformChanged.messageID, false);
    g_Controllers.manager->UpdateControllers();
    for (ListNode<CharacterController>& node : g_Controllers.controllers)
    {
        CharacterController* controller = node.GetData();
        Transform* transform = controller->GetTransformPtr();
        // The controller's filtered position is the capsule centre, so the negated centre offset
        // places the transform.
        if (transform != nullptr && controller->m_Controller != nullptr)
            transform->SetPositionWithLocalOffset(ToFloat(controller->m_Controller->GetFilteredPosition()),
                                                  -controller->m_Center);
    }
    table.SetMessageEnabled(GetClassIDStatic(), kTransformChanged.messageID, true);
}

void CharacterController::ResetToDefaults()
{
    m_MinMoveDistance = 0.0F;
    m_SkinWidth = 0.08F;
    m_SlopeLimit = 45.0F;
    m_StepOffset = 0.3F;
    m_Height = 2.0F;
    m_Radius = 0.3F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void CharacterController::ResetToSurroundings()
{
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetSurroundingLocalBounds(bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // Sizes from the far edges of the bounds (centre plus extent) and leaves m_Center
        // unchanged; e.g. centre (0, 1, 0) and extent (0.5, 1, 0.2) give radius 0.5 and height 4.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0F * (c.y + e.y));
        return;
    }
    SetRadius(0.5F);
    SetHeight(2.0F);
}

void CharacterController::OnAfterLoad(int mode)
{
    // A controller is created on load only for an active GameObject.
    if (IsGameObjectActive())
        BuildShape(nullptr);
    Collider::OnAfterLoad(mode);
}

float CharacterController::SlopeLimitCosine(float degrees)
{
    // The controller takes the cosine of the limit, and angles past 90° clamp to 0; e.g. 45° gives
    // about 0.707.
    return std::max(std::cos(Deg2Rad(degrees)), 0.0F);
}

void CharacterController::GetScaledRadiusAndHeight(float& radius, float& height)
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0F, 1.0F, 1.0F);
    radius = std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    // This is the same sizing as the capsule collider; e.g. scale (2, 1, 2), radius 0.3, height 2
    // give radius 0.6 and height 0.8.
    height = std::max(std::max(std::fabs(m_Height * scale.y), 0.00001F) - 2.0F * radius, 0.00001F);
    radius = std::max(radius, 0.00001F);
}

void CharacterController::BuildShape(Rigidbody*)
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    Transform* transform = GetTransformPtr();
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    // On this early return no new controller is built, and any existing one stays in place.
    if (g_Controllers.manager == nullptr || scene == nullptr || transform == nullptr || gameObject == nullptr)
        return;
    Physics::CapsuleControllerDesc desc;
    desc.slopeLimit = SlopeLimitCosine(m_SlopeLimit);
    desc.userData = this;
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    desc.group = UInt16(gameObject->GetLayer());
    desc.callback = &g_Controllers.hits;
    desc.position = ToDouble(transform->TransformPoint(m_Center));
    // The old controller is released only once the descriptor is ready, just before its
    // replacement is created.
    if (m_Controller != nullptr)
        ReleaseShape();
    // A controller the layer refuses leaves the component without one: Move does nothing then.
    m_Controller = g_Controllers.manager->CreateController(*scene, desc);
    if (m_Controller == nullptr)
        return;
    // The controller actor's first shape becomes m_Shape, and its user data points back here so
    // hit reports and generic collider code find this component.
    m_Shape = m_Controller->GetActor()->GetShapes()[0];
    m_Shape->userData = this;
    m_Shape->SetGroup(UInt16(gameObject->GetLayer()));
    m_Controller->SetCollision(m_DetectCollisions);
    // Linking into the shared list lets UpdateAllControllers write this controller's position
    // back.
    g_Controllers.controllers.PushBack(m_ControllerNode);
}

void CharacterController::ReleaseShape()
{
    if (m_Controller != nullptr && g_Controllers.manager != nullptr)
        g_Controllers.manager->ReleaseController(*m_Controller);
    // Every field is reset even when there is no manager, so a second call only repeats the
    // unlink.
    m_Controller = nullptr;
    m_ControllerNode.RemoveFromList();
    m_Shape = nullptr;
}

int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    // The start position is kept so velocity can be derived after the move.
    const Physics::Vec3d before = m_Controller->GetPosition();
    UInt32 flags = 0;
    // The colliding layers come from the GameObject's layer, with layer 0 when there is no
    // GameObject.
    m_Controller->Move(Physics::Vec3{motion.x, motion.y, motion.z},
                       CollidingLayers(gameObject != nullptr ? int(gameObject->GetLayer()) : 0), m_MinMoveDistance,
                       flags);

    // Scripts may only destroy with the deferred form while the hits are delivered. The records are taken
    // first: a move from a handler collects and delivers its own.
    const bool disallowed = Object::IsImmediateDestroyDisallowed();
    Object::SetDisallowImmediateDestroy(true);
    std::vector<ControllerHitRecord> records;
    records.swap(g_Controllers.hits.records);
    for (ControllerHitRecord& record : records)
    {
        record.controller = this;
        // The collider is looked up by instance ID at delivery time, so one destroyed since the
        // hit is skipped.
        record.collider =
            record.colliderID != 0 ? dynamic_cast<Collider*>(InstanceIDToObject(record.colliderID)) : nullptr;
        if (record.collider == nullptr)
            continue;
        MessagePayload payload;
        payload.type = kControllerHitMessageParameter;
        payload.pointer = &record;
        SendMessage(kControllerColliderHit, payload);
        // A handler that disabled or deactivated it ends the move here.
        if (m_Controller == nullptr)
        {
            Object::SetDisallowImmediateDestroy(disallowed);
            // Returns early without updating m_CollisionFlags, the velocity or the transform.
            return int(flags);
        }
    }
    Object::SetDisallowImmediateDestroy(disallowed);

    m_CollisionFlags = int(flags);
    const Physics::Vec3d& after = m_Controller->GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // Displacement times the inverse frame time gives velocity; e.g. 0.1 units moved with an
    // inverse delta of 50 is 5 units per second. Without a time manager the raw displacement is
    // stored.
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0F;
    m_Velocity =
        Vector3f(float(after.x - before.x), float(after.y - before.y), float(after.z - before.z)) * inverseDelta;
    Transform* transform = GetTransformPtr();
    if (transform != nullptr)
        transform->SetPositionSilently(ToFloat(after) -
                                       (transform->TransformPoint(m_Center) - transform->GetPosition()));
    return int(flags);
}

void CharacterController::HandleTransformChange(int mask)
{
    // The base collider handles the change first. The controller then follows scale changes and,
    // for moves, is placed at the centre's new world position.
    Collider::HandleTransformChange(mask);
    if (m_Controller == nullptr)
        return;
    if ((mask & 8) != 0)
        ApplyScaledSize();
    Transform* transform = GetTransformPtr();
    if ((mask & 1) != 0 && transform != nullptr)
        m_Controller->SetPosition(ToDouble(transform->TransformPoint(m_Center)));
}

void CharacterController::ApplyScaledSize()
{
    if (m_Controller == nullptr)
        return;
    float r, h;
    GetScaledRadiusAndHeight(r, h);
    m_Controller->SetRadius(r);
    m_Controller->SetHeight(h);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScaledSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScaledSize();
}

AABB CharacterController::GetBounds()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::GetBounds();
    const Vector3f scale = transform->GetLossyScale();
    // A cube around the centre, sized by the largest of the three scale axes times the radius; the
    // height is ignored. E.g. scale (1, 3, 2) with radius 0.3 gives an extent of 0.9 on each axis.
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const float extent = std::max(std::fabs(largest * m_Radius), 0.00001F);
    return AABB(transform->TransformPoint(m_Center), Vector3f(extent, extent, extent));
}
