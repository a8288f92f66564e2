// Capsule character controllers over the scene's sweeps.

#include "Platform/Physics/Controller.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Platform/Physics/BulletQueries.h"
#include "Platform/Physics/FiniteVec.h"

namespace Physics
{
namespace
{
// Kept between the capsule and what it stops at, and the most slides of one pass.
constexpr float kContactGap = 0.001f;
constexpr int kMaxSlides = 8;
// The probe under a landing reaches this far above and below the contact.
constexpr float kProbeReach = 0.02f;

Vec3 Add(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Scale(const Vec3& v, float s)
{
    return Vec3{v.x * s, v.y * s, v.z * s};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vec3& v)
{
    return std::sqrt(Dot(v, v));
}

Vec3 ToFloat(const Vec3d& v)
{
    return Vec3{float(v.x), float(v.y), float(v.z)};
}

class CapsuleControllerManager;

class CapsuleController final : public Controller
{
public:
    CapsuleController(CapsuleControllerManager& manager, Scene& scene, Actor& actor, const CapsuleControllerDesc& desc)
        : m_Manager(manager)
        , m_Scene(scene)
        , m_Actor(actor)
        , m_Desc(desc)
        , m_Position(desc.position)
        , m_Filtered(desc.position)
    {
    }

    void Move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags) override;
    bool SetPosition(const Vec3d& position) override;
    const Vec3d& GetPosition() const override { return m_Position; }
    const Vec3d& GetFilteredPosition() const override { return m_Filtered; }
    Actor* GetActor() const override { return &m_Actor; }
    void SetRadius(float radius) override;
    float GetRadius() const override { return m_Desc.radius; }
    void SetHeight(float height) override;
    float GetHeight() const override { return m_Desc.height; }
    float GetSlopeLimit() const override { return m_Desc.slopeLimit; }
    void SetCollision(bool enabled) override { m_Collision = enabled; }
    void* GetUserData() const override { return m_Desc.userData; }

    Scene& GetScene() const { return m_Scene; }
    // The filtered position taken, the actor sent after it.
    void Update();

private:
    struct Attempt
    {
        Vec3 position;
        uint32_t flags = 0;
        std::vector<bullet::QueryHit> hits;
        // The landing after a step was on a slope too steep to walk, or higher than the step.
        bool badLanding = false;
    };

    // One move from the attempt's position with the given step.
    void Run(Attempt& attempt, const Vec3& displacement, float step, uint32_t groups, float minDistance) const;
    // Moves along the motion until it meets something, then asks onHit (the hit, the motion not travelled) for the
    // motion left, up to kMaxSlides times; a motion below the minimum distance ends the pass.
    template <class OnHit>
    void Slide(Attempt& attempt, Vec3 motion, uint32_t groups, float minDistance, OnHit onHit) const;
    bool Sweep(const Vec3& from, const Vec3& motion, uint32_t groups, bullet::QueryHit& hit) const;
    // Walkable where the capsule came down: the contact's normal, or the surface a short ray finds under it.
    bool IsWalkable(const bullet::QueryHit& hit, uint32_t groups) const;
    void Report(const Attempt& attempt, const Vec3& displacement);

    CapsuleControllerManager& m_Manager;
    Scene& m_Scene;
    Actor& m_Actor;
    CapsuleControllerDesc m_Desc;
    Vec3d m_Position;
    Vec3d m_Filtered;
    bool m_Collision = true;
};

class CapsuleControllerManager final : public ControllerManager
{
public:
    explicit CapsuleControllerManager(OutputStream* output)
        : m_Output(output)
    {
    }
    ~CapsuleControllerManager() override
    {
        while (!m_Controllers.empty())
            ReleaseController(*m_Controllers.back());
    }

    Controller* CreateController(Scene& scene, const CapsuleControllerDesc& desc) override;
    void ReleaseController(Controller& controller) override;
    uint32_t GetNbControllers() const override { return uint32_t(m_Controllers.size()); }
    void UpdateControllers() override
    {
        for (const auto& controller : m_Controllers)
            controller->Update();
    }
    void Release() override { delete this; }

    // The controller whose capsule the shape is; null for any other shape.
    CapsuleController* ControllerOf(const Shape& shape) const
    {
        for (const auto& controller : m_Controllers)
            if (controller->GetActor() == &shape.GetActor())
                return controller.get();
        return nullptr;
    }

private:
    OutputStream* m_Output;
    std::vector<std::unique_ptr<CapsuleController>> m_Controllers;
};

Controller* CapsuleControllerManager::CreateController(Scene& scene, const CapsuleControllerDesc& desc)
{
    if (!desc.IsValid())
    {
        if (m_Output != nullptr)
            m_Output->ReportError(kErrorInvalidParameter,
                                  "ControllerManager::CreateController: the controller description is not valid",
                                  __FILE__, __LINE__);
        return nullptr;
    }
    ShapeDesc shape;
    shape.type = kShapeCapsule;
    shape.radius = desc.radius;
    shape.height = desc.height;
    shape.group = desc.group;
    BodyDesc body;
    body.flags = kBodyKinematic | kBodyDisableGravity;
    ActorDesc actorDesc;
    actorDesc.shapes = &shape;
    actorDesc.shapeCount = 1;
    actorDesc.body = &body;
    actorDesc.globalPose.position = ToFloat(desc.position);
    Actor* actor = scene.CreateActor(actorDesc);
    if (actor == nullptr)
        return nullptr;
    m_Controllers.push_back(std::make_unique<CapsuleController>(*this, scene, *actor, desc));
    return m_Controllers.back().get();
}

void CapsuleControllerManager::ReleaseController(Controller& controller)
{
    for (auto it = m_Controllers.begin(); it != m_Controllers.end(); ++it)
        if (it->get() == &controller)
        {
            (*it)->GetScene().ReleaseActor(*(*it)->GetActor());
            m_Controllers.erase(it);
            return;
        }
}

// ---- moves -----------------------------------------------------------------------------------------------------

bool CapsuleController::Sweep(const Vec3& from, const Vec3& motion, uint32_t groups, bullet::QueryHit& hit) const
{
    return m_Collision && bullet::SweepCapsule(m_Scene, m_Desc.radius + m_Desc.skinWidth, m_Desc.height, from, motion,
                                               groups, &m_Actor, hit);
}

bool CapsuleController::IsWalkable(const bullet::QueryHit& hit, uint32_t groups) const
{
    if (hit.normal.y >= m_Desc.slopeLimit)
        return true;
    // A sweep meeting an edge answers the edge's round normal; the face under the contact decides. No face there
    // (the edge of a step) walks.
    const Ray down{Add(hit.point, Vec3{0.0f, kProbeReach, 0.0f}), Vec3{0.0f, -1.0f, 0.0f}};
    bullet::QueryHit face;
    return !bullet::RaycastSolidShapes(m_Scene, down, 2.0f * kProbeReach, groups, &m_Actor, face) ||
           face.normal.y >= m_Desc.slopeLimit;
}

template <class OnHit>
void CapsuleController::Slide(Attempt& attempt, Vec3 motion, uint32_t groups, float minDistance, OnHit onHit) const
{
    const float least = std::max(minDistance, 1e-6f);
    for (int slide = 0; slide < kMaxSlides; ++slide)
    {
        const float length = Length(motion);
        if (!(length >= least))
            return;
        bullet::QueryHit hit;
        if (!Sweep(attempt.position, motion, groups, hit))
        {
            attempt.position = Add(attempt.position, motion);
            return;
        }
        const Vec3 direction = Scale(motion, 1.0f / length);
        const float facing = std::max(-Dot(hit.normal, direction), 0.2f);
        const float travel = std::clamp(hit.distance - kContactGap / facing, 0.0f, length);
        attempt.position = Add(attempt.position, Scale(direction, travel));
        attempt.hits.push_back(hit);
        motion = onHit(hit, Scale(direction, length - travel));
    }
}

void CapsuleController::Run(Attempt& attempt, const Vec3& displacement, float step, uint32_t groups,
                            float minDistance) const
{
    const float rise = std::max(displacement.y, 0.0f);
    const float fall = std::max(-displacement.y, 0.0f);
    const Vec3 side{displacement.x, 0.0f, displacement.z};
    if (!(Length(side) > std::max(minDistance, 1e-6f)))
        step = 0.0f;

    // Up by the rise and the step; a ceiling takes the step off first.
    const float startY = attempt.position.y;
    Slide(attempt, Vec3{0.0f, rise + step, 0.0f}, groups, minDistance,
          [&](const bullet::QueryHit&, const Vec3&)
          {
              attempt.flags |= kCollisionUp;
              return Vec3{};
          });
    const float stepped = std::clamp(attempt.position.y - startY - rise, 0.0f, step);

    // Sideways: what it meets stops the motion into it, as a wall whatever its slope.
    Slide(attempt, side, groups, minDistance,
          [&](const bullet::QueryHit& hit, const Vec3& rest)
          {
              attempt.flags |= kCollisionSides;
              Vec3 wall{hit.normal.x, 0.0f, hit.normal.z};
              const float wallLength = Length(wall);
              if (!(wallLength > 1e-4f))
                  return Vec3{};
              wall = Scale(wall, 1.0f / wallLength);
              const float into = Dot(rest, wall);
              const Vec3 along = into < 0.0f ? Add(rest, Scale(wall, -into)) : rest;
              // Back against the wanted direction: a corner.
              return Dot(along, side) > 0.0f ? along : Vec3{};
          });

    // Down by the step and the fall: a walkable landing ends it, a steep one slides down along it. After a step,
    // a landing on a steep slope, or on an edge the capsule's side met above the step's reach, makes the move
    // again without the step.
    const float foot = startY - 0.5f * m_Desc.height - m_Desc.radius - m_Desc.skinWidth;
    Slide(attempt, Vec3{0.0f, -(stepped + fall), 0.0f}, groups, minDistance,
          [&](const bullet::QueryHit& hit, const Vec3& rest)
          {
              attempt.flags |= kCollisionDown;
              const bool walkable = IsWalkable(hit, groups);
              if (stepped > 0.0f && (!walkable || hit.point.y - foot > rise + step))
              {
                  attempt.badLanding = true;
                  return Vec3{};
              }
              if (walkable)
                  return Vec3{};
              const Vec3 along = Add(rest, Scale(hit.normal, -Dot(rest, hit.normal)));
              return along.y < 0.0f ? along : Vec3{};
          });
}

void CapsuleController::Move(const Vec3& displacement, uint32_t activeGroups, float minDistance,
                             uint32_t& collisionFlags)
{
    collisionFlags = 0;
    if (!IsFinite(displacement))
        return;
    const Vec3 start = ToFloat(m_Position);
    Attempt attempt;
    attempt.position = start;
    Run(attempt, displacement, m_Desc.stepOffset, activeGroups, minDistance);
    if (attempt.badLanding)
    {
        attempt = Attempt();
        attempt.position = start;
        Run(attempt, displacement, 0.0f, activeGroups, minDistance);
    }
    m_Position.x += double(attempt.position.x) - double(start.x);
    m_Position.y += double(attempt.position.y) - double(start.y);
    m_Position.z += double(attempt.position.z) - double(start.z);
    m_Actor.MoveGlobalPosition(ToFloat(m_Position));
    collisionFlags = attempt.flags;
    Report(attempt, displacement);
}

void CapsuleController::Report(const Attempt& attempt, const Vec3& displacement)
{
    if (m_Desc.callback == nullptr)
        return;
    const float length = Length(displacement);
    const Vec3 direction = length > 0.0f ? Scale(displacement, 1.0f / length) : Vec3{};
    for (const bullet::QueryHit& found : attempt.hits)
    {
        if (CapsuleController* other = m_Manager.ControllerOf(*found.shape))
        {
            m_Desc.callback->OnControllerHit(*this, *other);
            continue;
        }
        ControllerShapeHit hit;
        hit.controller = this;
        hit.shape = found.shape;
        hit.worldPos = Vec3d{found.point.x, found.point.y, found.point.z};
        hit.worldNormal = found.normal;
        hit.dir = direction;
        hit.length = length;
        m_Desc.callback->OnShapeHit(hit);
    }
}

bool CapsuleController::SetPosition(const Vec3d& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    m_Position = position;
    m_Actor.SetGlobalPosition(ToFloat(position));
    return true;
}

void CapsuleController::SetRadius(float radius)
{
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return;
    m_Desc.radius = radius;
    m_Actor.GetShapes()[0]->SetRadius(radius);
}

void CapsuleController::SetHeight(float height)
{
    if (!(height >= 0.0f) || !std::isfinite(height))
        return;
    m_Desc.height = height;
    m_Actor.GetShapes()[0]->SetHeight(height);
}

void CapsuleController::Update()
{
    m_Filtered = m_Position;
    m_Actor.MoveGlobalPosition(ToFloat(m_Filtered));
}
} // namespace

bool CapsuleControllerDesc::IsValid() const
{
    const auto finite = [](float v) { return std::isfinite(v); };
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) && finite(radius) &&
           radius > 0.0f && finite(height) && height >= 0.0f && finite(skinWidth) && skinWidth >= 0.0f &&
           finite(stepOffset) && stepOffset >= 0.0f && slopeLimit >= 0.0f && slopeLimit <= 1.0f;
}

ControllerManager* CreateControllerManager(OutputStream* output)
{
    return new CapsuleControllerManager(output);
}
} // namespace Physics
