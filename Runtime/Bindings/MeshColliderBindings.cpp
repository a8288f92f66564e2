// Internal calls of VezudEngine.MeshCollider.

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoObject* MeshCollider_get_sharedMesh(MonoObject* self)
{
    MeshCollider* collider = RequireNativeObject<MeshCollider>(self);
    // The shared mesh is cast to Mesh before wrapping. A missing collider returns null without
    // touching any mesh.
    return collider != nullptr ? GetOrCreateScriptingWrapper(static_cast<Mesh*>(collider->GetSharedMesh())) : nullptr;
}

void MeshCollider_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    if (MeshCollider* collider = RequireNativeObject<MeshCollider>(self))
        collider->SetSharedMesh(GetInstanceIDFromScriptingObject(mesh));
}

MonoBoolean MeshCollider_get_convex(MonoObject* self)
{
    MeshCollider* collider = RequireNativeObject<MeshCollider>(self);
    // A missing collider reads as false, like a collider whose flag is off.
    return collider != nullptr ? collider->GetConvex() ? 1 : 0 : MonoBoolean(0);
}

void MeshCollider_set_convex(MonoObject* self, MonoBoolean value)
{
    if (MeshCollider* collider = RequireNativeObject<MeshCollider>(self))
        collider->SetConvex(ScriptingBoolToBool(value));
}

MonoBoolean MeshCollider_get_smoothSphereCollisions(MonoObject* self)
{
    MeshCollider* collider = RequireNativeObject<MeshCollider>(self);
    // The same nested choice as get_convex: a missing collider reads as false.
    return collider != nullptr ? collider->GetSmoothSphereCollisions() ? 1 : 0 : MonoBoolean(0);
}

void MeshCollider_set_smoothSphereCollisions(MonoObject* self, MonoBoolean value)
{
    if (MeshCollider* collider = RequireNativeObject<MeshCollider>(self))
        collider->SetSmoothSphereCollisions(ScriptingBoolToBool(value));
}
} // namespace

// Binds each function to the MeshCollider managed method named by its suffix.
void RegisterMeshColliderBindings()
{
    VEZUD_BIND_INTERNAL_CALL(MeshCollider, get_sharedMesh);
    VEZUD_BIND_INTERNAL_CALL(MeshCollider, set_sharedMesh);
    VEZUD_BIND_INTERNAL_CALL(MeshCollider, get_convex);
    VEZUD_BIND_INTERNAL_CALL(MeshCollider, set_convex);
    VEZUD_BIND_INTERNAL_CALL(MeshCollider, get_smoothSphereCollisions);
    VEZUD_BIND_INTERNAL_CALL(MeshCollider, set_smoothSphereCollisions);
}
