// Internal calls of VezudEngine.MeshFilter.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
MonoObject* MeshFilter_get_mesh(MonoObject* self)
{
    MeshFilter* filter = RequireNativeObject<MeshFilter>(self);
    // The getter returns the filter's instantiated mesh rather than the shared one, so scripts
    // that use mesh get what GetInstantiatedMesh provides.
    return filter != nullptr ? GetOrCreateScriptingWrapper(filter->GetInstantiatedMesh()) : nullptr;
}

void MeshFilter_set_mesh(MonoObject* self, MonoObject* mesh)
{
    // Unlike set_sharedMesh, the mesh is resolved to a native pointer first, before the filter is
    // looked up.
    Mesh* native = ScriptingObjectToNative<Mesh>(mesh);
    if (MeshFilter* filter = RequireNativeObject<MeshFilter>(self))
        filter->SetSharedMesh(native);
}

MonoObject* MeshFilter_get_sharedMesh(MonoObject* self)
{
    MeshFilter* filter = RequireNativeObject<MeshFilter>(self);
    return filter != nullptr ? GetOrCreateScriptingWrapper(filter->GetSharedMesh().Get()) : nullptr;
}

// The reference keeps the instance ID even of a destroyed mesh; it resolves to null.
void MeshFilter_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    if (MeshFilter* filter = RequireNativeObject<MeshFilter>(self))
        filter->SetSharedMesh(PPtr<Mesh>(GetInstanceIDFromScriptingObject(mesh)));
}
} // namespace

// Binds the four mesh accessors to the MeshFilter managed methods named by their suffixes.
void RegisterMeshFilterBindings()
{
    VEZUD_BIND_INTERNAL_CALL(MeshFilter, get_mesh);
    VEZUD_BIND_INTERNAL_CALL(MeshFilter, set_mesh);
    VEZUD_BIND_INTERNAL_CALL(MeshFilter, get_sharedMesh);
    VEZUD_BIND_INTERNAL_CALL(MeshFilter, set_sharedMesh);
}
