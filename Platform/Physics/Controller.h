#pragma once

#include <cstdint>

#include "Platform/Physics/Physics.h"

// Character controllers of the collision world: upright capsules moved by sweeps that slide along what they meet,
// climb steps up to a height and walk up slopes up to an angle. Each has a kinematic actor with one capsule shape
// in its scene, so that rays, triggers and bodies see it; the controller itself pushes nothing. Positions are the
// capsule's centre, in double precision. Not thread safe: the thread of the scene drives its controllers.
namespace Physics
{
struct Vec3d
{
    double x = 0.0, y = 0.0, z = 0.0;
};

// Collision flags of a move.
enum ControllerFlag
{
    kCollisionSides = 1,
    kCollisionUp = 2,
    kCollisionDown = 4,
};

class Controller;

// A shape the capsule met during a move: where, the surface's normal, and the move's direction and length.
struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    Vec3d worldPos;
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0.0f;
};

// Told of each hit during a move, in the order met. The answer asks for an action on the hit; the controllers take
// none.
class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() = default;
    virtual int OnShapeHit(const ControllerShapeHit& hit) = 0;
    // Another controller's capsule was met.
    virtual int OnControllerHit(Controller& controller, Controller& other) = 0;
};

// An upright capsule: radius and the height of the cylinder between the cap centres. The sweeps keep the skin
// width around it; the slope limit is the cosine of the steepest walkable slope (0 walks any).
struct CapsuleControllerDesc
{
    Vec3d position;
    float radius = 0.5f;
    float height = 1.0f;
    float slopeLimit = 0.707f;
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    uint16_t group = 0;
    void* userData = nullptr;
    ControllerHitReport* callback = nullptr;

    // A finite position, radius above 0, height, skin width and step offset at least 0, slope limit in [0, 1].
    bool IsValid() const;
};

class Controller
{
public:
    virtual ~Controller() = default;
    // Moves by the displacement: up by the step offset, sideways sliding along what it meets, then down again (a
    // landing on a slope too steep makes the move again without the step). Only shapes whose group's bit is set in
    // activeGroups stop it (not triggers, not its own); a pass ends below minDistance. The flags of what was
    // touched: sides, above, below.
    virtual void Move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags) = 0;
    // Places it without sweeping; false for a position that is not finite.
    virtual bool SetPosition(const Vec3d& position) = 0;
    // Where it is now, moves included.
    virtual const Vec3d& GetPosition() const = 0;
    // The position as of the last UpdateControllers.
    virtual const Vec3d& GetFilteredPosition() const = 0;
    virtual Actor* GetActor() const = 0;
    virtual void SetRadius(float radius) = 0;
    virtual float GetRadius() const = 0;
    virtual void SetHeight(float height) = 0;
    virtual float GetHeight() const = 0;
    virtual float GetSlopeLimit() const = 0;
    // False: its moves pass through everything.
    virtual void SetCollision(bool enabled) = 0;
    virtual void* GetUserData() const = 0;
};

class ControllerManager
{
public:
    virtual ~ControllerManager() = default;
    // Null for an invalid description (reported) or when the scene refused its actor. Release the controllers of a
    // scene before the scene.
    virtual Controller* CreateController(Scene& scene, const CapsuleControllerDesc& desc) = 0;
    // Its actor goes with it.
    virtual void ReleaseController(Controller& controller) = 0;
    virtual uint32_t GetNbControllers() const = 0;
    // Each controller's actor follows its position, the filtered position taken.
    virtual void UpdateControllers() = 0;
    // Releases what controllers are left, then itself.
    virtual void Release() = 0;
};

// Refusals go to the output stream, which may be null and must outlive the manager.
ControllerManager* CreateControllerManager(OutputStream* output);
} // namespace Physics
