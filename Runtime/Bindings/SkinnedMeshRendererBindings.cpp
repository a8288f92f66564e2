// Internal calls of VezudEngine.SkinnedMeshRenderer.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// A null array clears the bones; a null element is a missing bone.
void SkinnedMeshRenderer_set_bones(MonoObject* self, MonoArray* bones)
{
    // The bone list is built before the renderer is looked up. A null array gives an empty list,
    // which SetBones receives.
    SkinnedMeshRenderer::BoneContainer list;
    const int count = bones != nullptr ? GetScriptingArrayLength(bones) : 0;
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        list.push_back(PPtr<Transform>(GetInstanceIDFromScriptingObject(mono_array_get(bones, MonoObject*, i))));
    // The list is built even when there is no renderer; it is then simply not applied.
    if (SkinnedMeshRenderer* renderer = RequireNativeObject<SkinnedMeshRenderer>(self))
        renderer->SetBones(list);
}

MonoObject* SkinnedMeshRenderer_get_sharedMesh(MonoObject* self)
{
    SkinnedMeshRenderer* renderer = RequireNativeObject<SkinnedMeshRenderer>(self);
    // Null when there is no renderer, and whatever the wrapper call gives for an unset mesh.
    return renderer != nullptr ? GetOrCreateScriptingWrapper(renderer->GetSharedMesh().Get()) : nullptr;
}

void SkinnedMeshRenderer_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    // The managed mesh is resolved to its native object before the renderer is looked up.
    Mesh* native = ScriptingObjectToNative<Mesh>(mesh);
    if (SkinnedMeshRenderer* renderer = RequireNativeObject<SkinnedMeshRenderer>(self))
        renderer->SetSharedMesh(native);
}
} // namespace

void RegisterSkinnedMeshRendererBindings()
{
    VEZUD_BIND_INTERNAL_CALL(SkinnedMeshRenderer, set_bones);
    VEZUD_BIND_INTERNAL_CALL(SkinnedMeshRenderer, get_sharedMesh);
    VEZUD_BIND_INTERNAL_CALL(SkinnedMeshRenderer, set_sharedMesh);
}
