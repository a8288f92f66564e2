// Internal calls of VezudEngine.Camera.

#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Every binding below gets its camera here; when it yields null, setters do nothing and getters
// return zero, false or an untouched out-value.
Camera* Self(MonoObject* self)
{
    return RequireNativeObject<Camera>(self);
}

MonoObject* Camera_get_main()
{
    // FindMainCamera yields a Component, and null comes back to the script when there is no main
    // camera.
    Vezud::Component* camera = FindMainCamera();
    return camera != nullptr ? GetOrCreateScriptingWrapper(camera) : nullptr;
}

// Both render-manager lists, on-screen first; wrappers made before the array.
MonoArray* Camera_get_allCameras()
{
    std::vector<MonoObject*> wrappers;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // The reserve counts both lists in full, but null PPtr entries are skipped, so the array
        // may be shorter than that.
        wrappers.reserve(manager->GetOnscreenCameras().size() + manager->GetOffscreenCameras().size());
        for (const RenderManager::CameraList* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
            for (const PPtr<Camera>& camera : *list)
                if (Camera* native = camera)
                    wrappers.push_back(GetOrCreateScriptingWrapper(native));
    }
    // Without a scripting manager or its camera class there is no element type, so null is
    // returned even when cameras were found.
    ScriptingManager* scripting = GetScriptingManager();
    MonoClass* cameraClass = scripting != nullptr ? scripting->GetCommonClasses().camera : nullptr;
    if (cameraClass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), cameraClass, uintptr_t(wrappers.size()));
    // The loop does nothing if mono_array_new failed; mono_array_setref stores each reference with
    // the garbage collector's write barrier.
    for (size_t i = 0; array != nullptr && i < wrappers.size(); ++i)
        mono_array_setref(array, i, wrappers[i]);
    return array;
}

float Camera_get_fieldOfView(MonoObject* self)
{
    Camera* camera = Self(self);
    // The float getters here all fall back to 0 for a missing camera, so the result alone does not
    // show whether the camera existed.
    return camera != nullptr ? camera->GetFov() : 0.0f;
}

void Camera_set_fieldOfView(MonoObject* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetFov(value);
}

float Camera_get_nearClipPlane(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetNear() : 0.0f;
}

void Camera_set_nearClipPlane(MonoObject* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetNear(value);
}

float Camera_get_farClipPlane(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetFar() : 0.0f;
}

void Camera_set_farClipPlane(MonoObject* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetFar(value);
}

float Camera_get_orthographicSize(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetOrthographicSize() : 0.0f;
}

void Camera_set_orthographicSize(MonoObject* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetOrthographicSize(value);
}

MonoBoolean Camera_get_orthographic(MonoObject* self)
{
    Camera* camera = Self(self);
    // Managed booleans come back as 1 or 0; a missing camera reads as not orthographic.
    return camera != nullptr && camera->GetOrthographic() ? 1 : 0;
}

void Camera_set_orthographic(MonoObject* self, MonoBoolean value)
{
    if (Camera* camera = Self(self))
        camera->SetOrthographic(ScriptingBoolToBool(value));
}

float Camera_get_depth(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetDepth() : 0.0f;
}

void Camera_set_depth(MonoObject* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetDepth(value);
}

float Camera_get_aspect(MonoObject* self)
{
    Camera* camera = Self(self);
    // Aspect has no setter bound here; only the camera's current value is read.
    return camera != nullptr ? camera->GetAspect() : 0.0f;
}

int Camera_get_cullingMask(MonoObject* self)
{
    Camera* camera = Self(self);
    // The native mask is a UInt32 and the casts keep its bits, so a mask with layer 31 set,
    // 0x80000000, reads in script as -2147483648.
    return camera != nullptr ? int(camera->GetCullingMask()) : 0;
}

void Camera_set_cullingMask(MonoObject* self, int mask)
{
    if (Camera* camera = Self(self))
        camera->SetCullingMask(UInt32(mask));
}

void Camera_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf* color)
{
    // Unlike the vector getters, a missing camera leaves *color as the caller passed it.
    if (Camera* camera = Self(self))
        *color = camera->GetBackgroundColor();
}

void Camera_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* color)
{
    if (Camera* camera = Self(self))
        camera->SetBackgroundColor(*color);
}

void Camera_set_clearFlags(MonoObject* self, int flags)
{
    // Flags are passed on as the raw int with no range check here.
    if (Camera* camera = Self(self))
        camera->SetClearFlags(flags);
}

int Camera_get_depthTextureMode(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetDepthTextureMode() : 0;
}

void Camera_set_depthTextureMode(MonoObject* self, int mode)
{
    if (Camera* camera = Self(self))
        camera->SetDepthTextureMode(mode);
}

MonoBoolean Camera_get_hdr(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr && camera->GetHDR() ? 1 : 0;
}

float Camera_get_pixelWidth(MonoObject* self)
{
    Camera* camera = Self(self);
    // Width and height are those of the camera's screen viewport rect, returned as floats.
    return camera != nullptr ? camera->GetScreenViewportRect().width : 0.0f;
}

float Camera_get_pixelHeight(MonoObject* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetScreenViewportRect().height : 0.0f;
}

void Camera_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* matrix)
{
    // The projection and world-to-camera matrices are copied out only when the camera exists;
    // otherwise *matrix keeps what the caller put there.
    if (Camera* camera = Self(self))
        *matrix = camera->GetProjectionMatrix();
}

void Camera_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f* matrix)
{
    // A script-set matrix goes in through SetExplicitProjection, and ResetProjectionMatrix undoes
    // it with ClearExplicitProjection.
    if (Camera* camera = Self(self))
        camera->SetExplicitProjection(*matrix);
}

void Camera_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self)
{
    if (Camera* camera = Self(self))
        camera->ClearExplicitProjection();
}

void Camera_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* matrix)
{
    if (Camera* camera = Self(self))
        *matrix = camera->GetWorldToCameraMatrix();
}

Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position)
{
    // These conversions return by value rather than through an out-pointer, giving the zero vector
    // for a missing camera.
    Camera* camera = Self(self);
    return camera != nullptr ? camera->WorldToScreenPoint(*position) : Vector3f(0, 0, 0);
}

Vector3f Camera_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->WorldToViewportPoint(*position) : Vector3f(0, 0, 0);
}

Vector3f Camera_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* position)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->ViewportToWorldPoint(*position) : Vector3f(0, 0, 0);
}

Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->ScreenToWorldPoint(*position) : Vector3f(0, 0, 0);
}

Ray Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position)
{
    Camera* camera = Self(self);
    // Only x and y of the screen point shape the ray; z is dropped. A missing camera gives a ray
    // with zero origin and zero direction.
    return camera != nullptr ? camera->ScreenPointToRay(Vector2f(position->x, position->y))
                             : Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void Camera_Render(MonoObject* self)
{
    // Renders with Camera::kRenderSetTarget from inside the script call.
    if (Camera* camera = Self(self))
        camera->Render(Camera::kRenderSetTarget);
}
} // namespace

void RegisterCameraBindings()
{
    // Each entry binds the function Camera_<name> above to the managed Camera member of that name;
    // get_main and get_allCameras take no camera argument.
    VEZUD_BIND_INTERNAL_CALL(Camera, get_fieldOfView);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_fieldOfView);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_nearClipPlane);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_nearClipPlane);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_farClipPlane);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_farClipPlane);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_orthographicSize);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_orthographicSize);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_orthographic);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_orthographic);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_depth);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_depth);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_aspect);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_cullingMask);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_cullingMask);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_get_backgroundColor);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_set_backgroundColor);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_clearFlags);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_depthTextureMode);
    VEZUD_BIND_INTERNAL_CALL(Camera, set_depthTextureMode);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_hdr);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_pixelWidth);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_pixelHeight);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_get_projectionMatrix);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_set_projectionMatrix);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_CALL_ResetProjectionMatrix);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_get_worldToCameraMatrix);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_CALL_WorldToScreenPoint);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_CALL_WorldToViewportPoint);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_CALL_ViewportToWorldPoint);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenToWorldPoint);
    VEZUD_BIND_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenPointToRay);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_main);
    VEZUD_BIND_INTERNAL_CALL(Camera, get_allCameras);
    VEZUD_BIND_INTERNAL_CALL(Camera, Render);
}
