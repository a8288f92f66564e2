/*
 * Builds the built-in primitive game objects and schedules delayed destruction.
 * DestroyObjectDelayed queues a one-shot call on the fixed and dynamic runs whose callback
 * destroys the object immediately. CreatePrimitive indexes three parallel tables by shape, creates
 * the object with a mesh filter, a collider and a renderer, then gives the filter a built-in mesh,
 * refits the collider, and sets a built-in material.
 */
#include "Runtime/GameCode/SceneUtility.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Serialize/ResourceManager.h"

namespace
{
// Class IDs handed to the built-in resource manager to choose the resource type.
constexpr int kMeshClassID = 43;
constexpr int kMaterialClassID = 21;

void DestroyDelayedCallback(Object* object, void* /*userData*/)
{
    DestroyObjectImmediate(object, false);
}
} // namespace

void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    // No user data and no clean-up: the callback needs only the object, so a dropped call leaves
    // nothing to free.
    CallDelayed(&DestroyDelayedCallback, PPtr<Object>(object), delaySeconds, nullptr, 0.0f, nullptr,
                DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}

Vezud::GameObject* CreatePrimitive(int shape)
{
    // Three tables indexed by shape; all must keep the same order and five entries.
    static const char* const kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane"};
    static const char* const kColliders[] = {"SphereCollider", "CapsuleCollider", "CapsuleCollider", "BoxCollider",
                                             "MeshCollider"};
    static const char* const kMeshes[] = {"New-Sphere.fbx", "New-Capsule.fbx", "New-Cylinder.fbx", "Cube.fbx",
                                          "New-Plane.fbx"};
    // Keeps the shape inside the tables.
    if (shape < 0 || shape > 4)
        return nullptr;
    Vezud::GameObject* gameObject =
        CreateGameObject(kNames[shape], "MeshFilter", kColliders[shape], "MeshRenderer", nullptr);
    BuiltinResourceManager& builtins = BuiltinResourceManagerInstance();
    // The mesh is set before the collider is reset below.
    if (auto* filter = static_cast<MeshFilter*>(gameObject->QueryComponentDerived(MeshFilter::GetClassIDStatic())))
        filter->SetSharedMesh(static_cast<Mesh*>(builtins.GetResource(kMeshClassID, kMeshes[shape])));
    // The collider fits itself to the mesh once the mesh filter has one.
    if (Vezud::Component* collider = gameObject->QueryComponentDerived(Collider::GetClassIDStatic()))
    {
        collider->ResetToDefaults();
        collider->ResetToSurroundings();
        collider->OnAfterLoad(kDefaultAfterLoad);
    }
    // The material goes in slot 0.
    if (auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentDerived(Renderer::GetClassIDStatic())))
        renderer->SetMaterial(PPtr<Object>(builtins.GetResource(kMaterialClassID, "Default-Diffuse.mat")), 0);
    return gameObject;
}
