/*
 * Implements the camera component, which keeps clip planes, the viewport and lazily rebuilt
 * matrices, culls the scene and draws its view. Setters and the transform-change message set three
 * dirty flags, and the matrix getters rebuild on demand unless an explicit view or projection
 * matrix has switched rebuilding off. Render saves device state, culls into m_VisibleRenderers
 * through a lazily created Culler, and then calls RenderView. RenderView draws depth targets, sets
 * target, viewport and shader constants, clears and draws, then adds flares, image effects and the
 * GUI layer. Render then restores the saved state, and one global GUI-layer callback serves every
 * camera.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderKeywords.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderKeywords.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingQuality.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(Camera)

namespace
{
// Null until SetGUILayerDrawCall stores a callback; while it is null, DrawGUILayer draws nothing
// for any camera.
Camera::GUILayerDrawCall g_GUILayerDrawCall = nullptr;

// Scales clip x and y from -1..1 onto the viewport {x, y, width, height}; for example, viewport
// {0,0,640,480} and clip x 0 give pixel x 320. Output z is the distance in front of the camera:
// minus the dot of the offset with the camera's back axis, which is the third column of
// camera-to-world. A failed perspective divide zeroes the output and returns false.
bool ProjectWorldToPixel(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                         const int* viewport, Vector3f& out)
{
    Vector3f clip;
    if (!worldToClip.PerspectiveMultiplyPoint3(point, clip))
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    out.x = float(viewport[0]) + (clip.x + 1.0f) * float(viewport[2]) * 0.5f;
    out.y = float(viewport[1]) + (clip.y + 1.0f) * float(viewport[3]) * 0.5f;
    const Vector3f back(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    out.z = -Dot(back, point - cameraToWorld.GetPosition());
    return true;
}

// Unprojects the pixel at a fixed clip depth only to get some point on its ray. t is that point's
// depth in front of the eye, and the result is moved along the ray until its depth equals
// screen.z. The output is zeroed first, so every failure leaves the origin.
bool UnprojectPixelToWorld(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                           const int* viewport, Vector3f& out)
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    // Pixel to clip space; with viewport {0,0,640,480}, pixel x 320 gives 0 and pixel x 0 gives
    // -1.
    const Vector3f ndc(2.0f * (screen.x - float(viewport[0])) / float(viewport[2]) - 1.0f,
                       2.0f * (screen.y - float(viewport[1])) / float(viewport[3]) - 1.0f, 0.95f);
    Vector3f world;
    if (!clipToWorld.PerspectiveMultiplyPoint3(ndc, world))
        return false;
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f back(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const Vector3f d = world - eye;
    const float t = -Dot(back, d);
    // A point at the eye's own depth has no direction to scale along, so the call fails.
    if (std::fabs(t) < 1e-6f)
        return false;
    // An orthographic view-projection is affine, so its inverse has bottom row 0,0,0,1. Any other
    // bottom row is treated as perspective.
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // In perspective the eye-to-point vector is scaled by screen.z / t; for example, t 5 and
    // screen.z 10 double it. In orthographic the point slides along the back axis by t - screen.z,
    // which leaves its depth at exactly screen.z.
    out = perspective ? eye + d * (screen.z / t) : world + back * (t - screen.z);
    return true;
}
} // namespace

// The viewport rectangle starts at zero size here; ResetToDefaults sets the full 0,0,1,1
// rectangle. The render loop made in the body is owned by the camera and deleted in the
// destructor.
Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ClearFlags(kSkybox)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_Depth(0.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_OrthographicSize(100.0f)
    , m_FieldOfView(60.0f)
    , m_NearClip(0.3f)
    , m_FarClip(1000.0f)
    , m_RenderingPath(-1)
    , m_LayerCullDistances{}
    , m_LayerCullSpherical(false)
    , m_Aspect(1.0f)
    , m_Culler(nullptr)
    , m_DirtyWorldToCameraMatrix(true)
    , m_DirtyProjectionMatrix(true)
    , m_DirtyWorldToClipMatrix(true)
    , m_ImplicitWorldToCamera(true)
    , m_ImplicitProjection(true)
    , m_ImplicitAspect(true)
    , m_Orthographic(false)
    , m_OcclusionCulling(true)
    , m_HDR(false)
    , m_UsingHDR(false)
    , m_DepthTextureMode(0)
    , m_TargetCubeFace(-1)
    , m_RenderLoop(nullptr)
    , m_CurrentTarget(nullptr)
    , m_DepthTexture(nullptr)
    , m_DepthNormalsTexture(nullptr)
{
    // Reserves room up front so early culls add renderers without regrowing the list.
    m_VisibleRenderers.reserve(200);
    m_RenderLoop = CreateRenderLoop(*this);
}

// Leaves the manager first so it holds no pointer to a camera being torn down. The culler is
// flushed before deletion, and depth textures go back to the buffer manager before the render loop
// that used them is deleted.
Camera::~Camera()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
    DeleteIntermediateRenderers(m_IntermediateRenderers);
    if (m_Culler != nullptr)
    {
        m_Culler->Flush();
        delete m_Culler;
    }
    ReleaseDepthTargets();
    DeleteRenderLoop(m_RenderLoop);
}

// The field names, including the spaced ones, and their order make up the serialized layout. Align
// follows the one-byte orthographic flag so the next float starts aligned.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kScriptField);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kScriptField);
    TRANSFER(m_NormalizedViewPortRect);
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kScriptField);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    TRANSFER(m_Depth);
    TRANSFER(m_CullingMask);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_TargetTexture);
    TRANSFER(m_HDR);
}
IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::InitializeClass()
{
    // Moving the camera's transform dirties its view and clip matrices. Data saved under the old
    // field name "is ortho graphic" loads into orthographic.
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &Camera::OnTransformChanged, kIntMessageParameter);
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
}

void Camera::CleanupClass() {}

void Camera::OnTransformChanged(Object* receiver, int, MessagePayload&)
{
    // Projection does not depend on the transform, so only the view and clip matrices are flagged.
    Camera& camera = *static_cast<Camera*>(receiver);
    camera.m_DirtyWorldToCameraMatrix = true;
    camera.m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetToDefaults()
{
    // Unlike the constructor, this sets the full viewport. It flags all three matrices, but the
    // implicit-matrix and implicit-aspect flags keep their current values.
    Super::ResetToDefaults();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_OrthographicSize = 100.0f;
    m_FieldOfView = 60.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // The rendering path is held to -1..2. A perspective near plane below 0.01 is raised to 0.01,
    // and far is pushed to at least near + 0.01. For example, near 0 and far 0.005 become 0.01 and
    // 0.02. An orthographic camera may keep a near plane of zero or below.
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

int Camera::UpgradeOldClearFlags(int flags)
{
    // Values already in the current range pass unchanged; the switch sees only values outside it.
    // For example, 0x4100 becomes kSolidColor, and an unlisted out-of-range value becomes kSkybox.
    if (flags >= kSkybox && flags <= kDontClear)
        return flags;
    switch (flags)
    {
    case 0x100:
        return kDepthOnly;
    case 0x4000:
    case 0x4100:
        return kSolidColor;
    case 0:
        return kDontClear;
    default:
        return kSkybox;
    }
}

void Camera::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // A depth read from data re-sorts the camera.
    if ((mode & 1) == 0 && IsAddedToManager())
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    // Loaded data may have changed any matrix input, so all three matrices rebuild on next use,
    // and the aspect follows the loaded viewport while implicit. Old clear-flag values are then
    // mapped into the current range.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    RefreshAspectIfImplicit();
    m_ClearFlags = UInt32(UpgradeOldClearFlags(int(m_ClearFlags)));
    if (m_HDR)
        WarnIfHDRUnsupported();
}

void Camera::WarnIfHDRUnsupported() const
{
    // Format 0 stands for none: the default colour format holds no high range.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int format = caps.hdrRenderTextureFormat;
    // Returns quietly only when the format index is in range and the device supports that format;
    // otherwise a warning is logged against this camera's instance ID.
    if (format > 0 && format < kRTFormatCount && caps.supportsRenderTextureFormat[format])
        return;
    VEZUD_LOG_AT("HDR RenderTexture format is not supported on this platform. This camera will render without HDR "
                 "buffers.",
                 LogMode::kWarning, GetInstanceID());
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    // Position and velocity restart here, so the first RenderView after enabling does not turn a
    // stale position into a large velocity.
    RefreshAspectIfImplicit();
    m_LastPosition = GetWorldPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::RemoveFromManager()
{
    // EnsureCuller creates a culler when none exists yet, so the flush always has a target.
    EnsureCuller().Flush();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// ---- properties ---------------------------------------------------------------------------------

void Camera::MarkProjectionDirty()
{
    // World-to-clip is projection times view, so it goes stale together with the projection.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetNear(float value)
{
    // Setters store values as given; clamping happens only in CheckConsistency.
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // Only an active, enabled camera is re-registered to re-sort by depth; any other camera picks
    // up the depth when AddToManager next runs.
    if (IsGameObjectActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // The aspect follows the new rectangle only while it is implicit.
    RefreshAspectIfImplicit();
}

void Camera::SetLayerCullDistances(const float* distances)
{
    // Reads exactly 32 floats, one per layer, so the caller must supply that many. A zero entry
    // later means use the far clip plane for that layer.
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

void Camera::SetExplicitProjection(const Matrix4x4f& matrix)
{
    // Once implicit is off, GetProjectionMatrix stops rebuilding, so field changes no longer
    // affect the matrix until ClearExplicitProjection. The effective near and far planes are then
    // read from this matrix.
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    // While explicit, transform changes still set the dirty flag, but GetWorldToCameraMatrix
    // ignores it. BuildCullingPlanes also stops rebuilding the near and far planes from the
    // transform unless forced.
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ClearExplicitWorldToCamera()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ClearExplicitProjection()
{
    m_ImplicitProjection = true;
    MarkProjectionDirty();
}

// ---- matrices -----------------------------------------------------------------------------------

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // Rebuilds only when dirty and implicit. The orthographic half-height is the orthographic size
    // and the half-width is that size times the aspect; for example, size 5 and aspect 1.6 give
    // -8..8 by -5..5.
    if (m_DirtyProjectionMatrix && m_ImplicitProjection)
    {
        if (m_Orthographic)
            m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect,
                                        -m_OrthographicSize, m_OrthographicSize, m_NearClip, m_FarClip);
        else
            m_ProjectionMatrix.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCamera)
    {
        // The z scale is applied after world-to-local, which flips the transform's z axis in view
        // space. Without a game object or transform, the matrix is only this flip.
        m_WorldToCameraMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Vezud::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform =
            gameObject != nullptr ? const_cast<Vezud::GameObject*>(gameObject)->QueryComponent<Transform>() : nullptr;
        if (transform != nullptr)
            m_WorldToCameraMatrix *= transform->GetRigidWorldToLocalMatrix();
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::GetViewProjectionMatrix()
{
    if (m_DirtyWorldToClipMatrix)
    {
        // Projection times view; both cached getters service their own dirty flags as they are
        // read.
        m_WorldToClipMatrix = GetProjectionMatrix();
        m_WorldToClipMatrix *= GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetViewToWorldMatrix()
{
    Matrix4x4f result;
    // A full inverse is computed on every call; the result is not cached.
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), result);
    return result;
}

Matrix4x4f Camera::GetInverseViewProjectionMatrix()
{
    Matrix4x4f result;
    InvertMatrix4x4Full(GetViewProjectionMatrix(), result);
    return result;
}

Matrix4x4f Camera::BuildProjectionWithClip(float nearPlane, float farPlane)
{
    Matrix4x4f result;
    // Builds from the fields even when an explicit projection is set.
    if (m_Orthographic)
        result.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                        m_OrthographicSize, nearPlane, farPlane);
    else
        result.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
    return result;
}

Matrix4x4f Camera::BuildProjectionWithNear(float nearPlane)
{
    return BuildProjectionWithClip(nearPlane, m_FarClip);
}

namespace
{
bool IsSkewedProjection(const Matrix4x4f& m)
{
    // Any nonzero off-diagonal term in the upper 3x3 counts as skewed. For example, an off-centre
    // projection with a nonzero (0,2) term counts, and near and far then fall back to the fields.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && m.Get(r, c) != 0.0f)
                return true;
    return false;
}

float LengthOfSum(const Matrix4x4f& m, float sign, float& d)
{
    // Row 3 plus sign times row 2 is the projection's near clip plane in view space for +1 and its
    // far plane for -1. The function returns the normal's length and writes the plane constant
    // into d.
    const float x = m.Get(3, 0) + sign * m.Get(2, 0);
    const float y = m.Get(3, 1) + sign * m.Get(2, 1);
    const float z = m.Get(3, 2) + sign * m.Get(2, 2);
    d = m.Get(3, 3) + sign * m.Get(2, 3);
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

float Camera::GetEffectiveNearPlane()
{
    // With an implicit projection the fields are exact. Otherwise the plane comes from the matrix
    // unless it is skewed.
    if (m_ImplicitProjection || IsSkewedProjection(GetProjectionMatrix()))
        return m_NearClip;
    float d;
    const float length = LengthOfSum(m_ProjectionMatrix, 1.0f, d);
    // Example: a standard perspective matrix with near 0.3 and far 1000 gives length 2000/999.7
    // and d -600/999.7, so -d/length is 0.3.
    return -d / length;
}

float Camera::GetEffectiveFarPlane()
{
    if (m_ImplicitProjection || IsSkewedProjection(GetProjectionMatrix()))
        return m_FarClip;
    float d;
    const float length = LengthOfSum(m_ProjectionMatrix, -1.0f, d);
    return d / length;
}

// ---- rectangles ---------------------------------------------------------------------------------

Rectf Camera::GetScreenViewportRect() const
{
    float w;
    float h;
    // Size comes from the camera's target texture when one resolves, otherwise from the manager's
    // window rectangle.
    if (const RenderTexture* target = GetResolvedTargetTexture())
    {
        w = float(target->GetWidth());
        h = float(target->GetHeight());
    }
    else
    {
        const RenderManager* manager = GetRenderManagerPtr();
        const Rectf window = manager != nullptr ? manager->GetWindowSizeRect() : Rectf();
        w = window.width;
        h = window.height;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    // Example: viewport (0.5, 0, 0.5, 1) on an 800x600 target gives (400, 0, 400, 600). The clamp
    // keeps any part outside the target from counting.
    Rectf rect(v.x * w, v.y * h, v.width * w, v.height * h);
    rect.Clamp(Rectf(0.0f, 0.0f, w, h));
    return rect;
}

Rectf Camera::GetHitTestRect(const Camera* camera)
{
    // A null camera hit-tests against the whole window.
    if (camera != nullptr)
        return camera->GetScreenViewportRect();
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetWindowSizeRect() : Rectf();
}

void Camera::RecomputeAspect()
{
    const Rectf rect = GetScreenViewportRect();
    // A zero-height rectangle keeps the previous aspect rather than dividing by zero.
    if (rect.height > 0.0f)
        m_Aspect = rect.width / rect.height;
    // The projection is flagged even when the aspect did not change.
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::RefreshAspectIfImplicit()
{
    if (m_ImplicitAspect)
        RecomputeAspect();
}

bool Camera::HasRenderableView() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // The negated form also rejects NaN sizes, because every comparison with NaN is false. The
    // rectangle must also overlap the unit square; for example, x 1 with width 0.5 begins at the
    // right edge and is rejected.
    if (!(v.width > 1e-5f && v.height > 1e-5f))
        return false;
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    // Beyond a valid far/near order, an orthographic view needs a nonzero size, and a perspective
    // view needs a positive near plane and a nonzero field of view.
    if (!(m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

// ---- conversions --------------------------------------------------------------------------------

Vector3f Camera::GetWorldPosition() const
{
    const Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? const_cast<Vezud::GameObject*>(gameObject)->QueryComponent<Transform>() : nullptr;
    // Without a game object or transform, the position is the origin.
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* success)
{
    int viewport[4];
    // The viewport is rounded to whole pixels first. Output z is the depth in front of the camera,
    // and success is written only when a pointer is given.
    RoundRectToPixels(GetScreenViewportRect(), viewport);
    Vector3f out;
    const bool ok = ProjectWorldToPixel(point, GetViewToWorldMatrix(), GetViewProjectionMatrix(), viewport, out);
    if (success != nullptr)
        *success = ok;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point)
{
    int viewport[4];
    RoundRectToPixels(GetScreenViewportRect(), viewport);
    Vector3f out;
    // The unprojection's success is not passed on; a failure returns the zero vector.
    UnprojectPixelToWorld(point, GetViewToWorldMatrix(), GetInverseViewProjectionMatrix(), viewport, out);
    return out;
}

Vector3f Camera::PixelToViewport(const Vector3f& point) const
{
    const Rectf rect = GetScreenViewportRect();
    // Example: rect (400, 0, 400, 600) and pixel x 600 give viewport x 0.5. z passes through
    // unchanged.
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToPixel(const Vector3f& point) const
{
    const Rectf rect = GetScreenViewportRect();
    return Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    return PixelToViewport(WorldToScreenPoint(point));
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point)
{
    return ScreenToWorldPoint(ViewportToPixel(point));
}

Ray Camera::ScreenPointToRay(const Vector2f& point)
{
    int viewport[4];
    RoundRectToPixels(GetScreenViewportRect(), viewport);
    const Matrix4x4f cameraToWorld = GetViewToWorldMatrix();
    const Matrix4x4f clipToWorld = GetInverseViewProjectionMatrix();
    Vector3f a;
    Vector3f b;
    // Two points on the pixel's ray, at depths near and near + 1, give the direction. If either
    // unprojection fails, the ray starts at the camera position and points along world +z.
    if (UnprojectPixelToWorld(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, viewport, a) &&
        UnprojectPixelToWorld(Vector3f(point.x, point.y, m_NearClip + 1.0f), cameraToWorld, clipToWorld, viewport, b))
        return Ray(a, Normalize(b - a));
    return Ray(GetWorldPosition(), Vector3f(0.0f, 0.0f, 1.0f));
}

float Camera::GetFarPlaneWorldWidth()
{
    const Rectf rect = GetScreenViewportRect();
    // Both points lie on the bottom edge of the viewport at far-plane depth, so the result is the
    // view's world width at that distance.
    const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(right - left);
}

// ---- culling ------------------------------------------------------------------------------------

Culler& Camera::EnsureCuller()
{
    // Created on first use and owned by the camera; the destructor flushes and deletes it.
    if (m_Culler == nullptr)
        m_Culler = new Culler();
    return *m_Culler;
}

void Camera::RegisterImageEffect(const ImageFilter& filter)
{
    // The filters belong to the render loop created in the constructor.
    GetRenderLoopImageFilters(*m_RenderLoop).AddImageFilter(filter);
}

void Camera::UnregisterImageEffect(const ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).RemoveImageFilter(filter);
}

ImageFilters& Camera::GetImageFilters()
{
    return GetRenderLoopImageFilters(*m_RenderLoop);
}

void Camera::DropIntermediateRenderers(size_t firstIndex)
{
    // Deletes intermediate renderers from firstIndex onward; RenderView passes 0 to drop them all
    // after each view.
    DeleteIntermediateRenderers(m_IntermediateRenderers, firstIndex);
}

void Camera::CullView(bool force, bool occlusion)
{
    // The list is cleared before any early return, so an unrenderable view leaves nothing visible
    // from an earlier cull.
    m_VisibleRenderers.clear();
    if (!HasRenderableView())
        return;
    AdjustRenderingNesting(true);
    // PreCull goes out before the culling data is read, so a script that moves the camera in it is
    // culled at the new place.
    SendMessage(kPreCull);
    CameraCullData data;
    FillCullingData(data, occlusion);
    // Render passes force, so a scripted render culls even a disabled or inactive camera.
    if ((IsGameObjectActive() && GetEnabled()) || force)
        EnsureCuller().CullCamera(data, &m_IntermediateRenderers, m_VisibleRenderers);
    AdjustRenderingNesting(false);
}

void Camera::FillCullingData(CameraCullData& data, bool occlusion)
{
    const Matrix4x4f& viewProjection = GetViewProjectionMatrix();
    data.viewProjection = viewProjection;
    data.cameraPosition = GetWorldPosition();
    float baseFar = 0.0f;
    // baseFar comes back from the plane builder and anchors the per-layer far distances below.
    BuildCullingPlanes(data.planes, viewProjection, m_FarClip, baseFar, false);
    data.position = data.cameraPosition;
    data.fieldOfView = m_FieldOfView;
    data.orthographicSize = m_OrthographicSize;
    data.pixelHeight = int(GetScreenViewportRect().height);
    data.planeCount = 6;
    data.orthographic = m_Orthographic;
    data.occlusionCulling = occlusion;
    data.lodVisibility = nullptr;
    data.cullingMask = m_CullingMask.m_Bits;
    data.occlusionScratch = nullptr;
    // Spherical mode hands over the raw per-layer distances. Planar mode turns each one into a
    // far-plane constant, with zero meaning the camera's far clip.
    if (m_LayerCullSpherical)
    {
        std::copy(m_LayerCullDistances, m_LayerCullDistances + 32, data.layerDistances);
        data.layerDistanceMode = kLayerDistanceSpherical;
    }
    else
    {
        ComputeLayerFarDistances(data.layerDistances, baseFar);
        data.layerDistanceMode = kLayerDistancePlanar;
    }
}

void Camera::BuildCullingPlanes(Plane* planes, const Matrix4x4f& viewProjection, float farDistance, float& baseFar,
                                bool forceExactPlanes)
{
    // All six planes come from the view-projection first. With an implicit view, or when forced,
    // the near plane (index 4) and far plane (index 5) are rebuilt from the eye and back axis, so
    // they sit exactly near and farDistance in front of the eye.
    PlanesFromViewProjection(viewProjection, planes);
    if (m_ImplicitWorldToCamera || forceExactPlanes)
    {
        const Matrix4x4f viewToWorld = GetViewToWorldMatrix();
        const Vector3f back(viewToWorld.Get(0, 2), viewToWorld.Get(1, 2), viewToWorld.Get(2, 2));
        const Vector3f eye = viewToWorld.GetPosition();
        planes[4] = Plane(-back, Dot(back, eye) - m_NearClip);
        // baseFar is the far plane's constant for a far distance of zero. Adding any distance to
        // it moves the far plane out to that distance, which is how the layer distances are built.
        baseFar = -Dot(back, eye);
        planes[5] = Plane(back, baseFar + farDistance);
    }
    else
        baseFar = planes[5].distance - farDistance;
}

void Camera::ComputeLayerFarDistances(float* distances, float baseFar) const
{
    for (int i = 0; i < 32; ++i)
        distances[i] = (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip) + baseFar;
}

// ---- rendering ----------------------------------------------------------------------------------

namespace
{
// Matched with IsDerivedFrom in FindEnabledBehaviour to find the flare and GUI layer components.
constexpr int kFlareLayerClassID = 124;
constexpr int kGUILayerClassID = 92;

struct CameraShaderIDs
{
    int depthTexture;
    int depthNormalsTexture;
    int reflection;
};

// Looked up at each use: an ordinary name gets a new ID with every engine start.
CameraShaderIDs GetCameraShaderIDs()
{
    return {ShaderLab::PropertyNameToID("_CameraDepthTexture"),
            ShaderLab::PropertyNameToID("_CameraDepthNormalsTexture"), ShaderLab::PropertyNameToID("_Reflection")};
}

void SetBuiltinVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value)
{
    // An unknown name is skipped silently.
    int index = -1;
    if (FindBuiltinVectorParam(name, index))
        values.vectors[index] = value;
}

void SetBuiltinMatrix(BuiltinShaderParamValues& values, const char* name, const Matrix4x4f& value)
{
    int index = -1;
    if (FindBuiltinMatrixValueParam(name, index))
        values.matrices[index] = value;
}

Transform* TransformOfCamera(const Camera& camera)
{
    Vezud::GameObject* gameObject = const_cast<Camera&>(camera).GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// An enabled component of the class on the camera's game object.
Behaviour* FindEnabledBehaviour(Camera& camera, int classID)
{
    Vezud::GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // The first enabled match in component order wins; disabled matches are passed over.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vezud::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(classID))
            continue;
        Behaviour* behaviour = static_cast<Behaviour*>(component);
        if (behaviour->GetEnabled())
            return behaviour;
    }
    return nullptr;
}

Shader* FindDepthShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperOrNull();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    // Null when there is no script mapper, no shader of that name, or the device cannot run it;
    // DrawDepthTarget then draws nothing.
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}
} // namespace

void Camera::SetGUILayerDrawCall(GUILayerDrawCall call)
{
    g_GUILayerDrawCall = call;
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    // Used by RenderView whenever a caller passes no replacement shader of its own.
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

RenderTexture* Camera::GetResolvedTargetTexture() const
{
    // Resolves the stored reference by instance ID on each call.
    return PPtr<RenderTexture>(m_TargetTexture.GetInstanceID()).Get();
}

Rectf Camera::GetTargetRectangle() const
{
    // While drawing into an intermediate texture other than the camera's own, such as an image
    // effect's first texture, the whole texture is the target area; otherwise the viewport is.
    if (m_CurrentTarget != nullptr && m_CurrentTarget != GetResolvedTargetTexture())
        return Rectf(0.0f, 0.0f, float(m_CurrentTarget->GetWidth()), float(m_CurrentTarget->GetHeight()));
    return GetScreenViewportRect();
}

Vezud::Material* Camera::FindSkyboxMaterial() const
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

int Camera::EffectiveRenderingPath() const
{
    // Forward (1) and deferred (2) are not on this platform: every camera draws vertex lit.
    return 0;
}

bool Camera::UsesEffectTarget() const
{
    // With hardware multisampling on, no effect target is used. Otherwise one is used only when
    // some filter runs after opaque geometry.
    if (GetRenderingQuality().antiAliasing > 1 && GetGraphicsCaps().hasMultiSample)
        return false;
    return GetRenderLoopImageFilters(*m_RenderLoop).HasAfterOpaqueFilters();
}

bool Camera::DrawsStraightToScreen(bool effectTarget) const
{
    // Never straight to screen with an effect target or a target texture. Otherwise it is straight
    // to screen when multisampling, or when the clear flags are neither skybox nor solid colour.
    if (effectTarget || GetResolvedTargetTexture() != nullptr)
        return false;
    const bool multisampled = GetRenderingQuality().antiAliasing > 1 && GetGraphicsCaps().hasMultiSample;
    return multisampled || (m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor);
}

void Camera::RenderView(int flags, Shader* replacement, const std::string& replacementTag)
{
    if (!HasRenderableView() || GfxDeviceInstance() == nullptr)
        return;
    // An explicit replacement comes from the caller and suppresses image effects, the GUI layer
    // and the PreRender and PostRender messages. Otherwise the camera's own replacement shader and
    // tag apply.
    const bool explicitReplacement = replacement != nullptr;
    std::string tag = replacementTag;
    if (!explicitReplacement)
    {
        replacement = m_ReplacementShader;
        tag = m_ReplacementTag;
    }
    AdjustRenderingNesting(true);
    const Vector3f position = GetWorldPosition();
    // Velocity is displacement times inverse delta time; for example, 0.5 units at 60 frames per
    // second gives 30 units per second. Without a time manager the velocity keeps its old value,
    // but the position is still recorded.
    if (const TimeManager* time = GetTimeManagerPtr())
        m_Velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    m_LastPosition = position;
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->SetCurrentCamera(this);

    // Depth targets are drawn first because they switch the active texture. The PrepareRenderState
    // after them rebinds the camera's own target when the flags ask for it.
    UpdateDepthTargets();
    PrepareRenderState(flags | (explicitReplacement ? 0 : kRenderImageEffects));
    const PPtr<Camera> self(this);
    ClearAndDrawScene(explicitReplacement, replacement, tag);

    // A script may have disabled the camera during its callbacks.
    const bool scripted = (flags & kRenderEvenIfDisabled) != 0;
    if (scripted || GetEnabled())
    {
        // Flares and OnRenderObject run only without any replacement shader; image effects run
        // only without an explicit one.
        if (replacement == nullptr)
            DrawFlaresAndScriptObjects();
        if (!explicitReplacement)
            RenderLoopImageEffects(*m_RenderLoop, GetResolvedTargetTexture(), false);
    }
    // Resets to the camera's own texture, so the GUI layer and GetTargetRectangle refer to it
    // rather than an effect texture.
    m_CurrentTarget = GetResolvedTargetTexture();
    if ((scripted || GetEnabled()) && !explicitReplacement)
        DrawGUILayer();

    AdjustRenderingNesting(false);
    // Intermediate renderers and depth textures last only for one view.
    DropIntermediateRenderers(0);
    RenderLoopCleanup(*m_RenderLoop);
    ReleaseDepthTargets();
}

void Camera::PrepareRenderState(int flags)
{
    GfxDevice& device = GetGfxDevice();
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    const bool effect = UsesEffectTarget();
    // m_UsingHDR here is the value the previous call computed at the end of this method; on the
    // very first call it is the constructor's false.
    if ((flags & kRenderImageEffects) != 0)
        filters.Prepare(effect, m_HDR && m_UsingHDR);
    if (DrawsStraightToScreen(effect))
        m_CurrentTarget = nullptr;
    else
    {
        // The target is the filters' first texture when there is one, then the camera's own
        // texture, and when both are null, the screen.
        m_CurrentTarget = filters.GetFirstTexture();
        if (m_CurrentTarget == nullptr)
            m_CurrentTarget = GetResolvedTargetTexture();
    }

    int pixels[4];
    RoundRectToPixels(GetScreenViewportRect(), pixels);
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->SetCurrentViewport(pixels);

    // The active texture and device viewport change only with kRenderSetTarget. A cube face is
    // passed only for cubemap targets, and -1 otherwise.
    if ((flags & kRenderSetTarget) != 0)
    {
        int viewport[4];
        if (m_CurrentTarget == nullptr)
        {
            RenderTexture::SetActive(nullptr, -1);
            std::copy(pixels, pixels + 4, viewport);
        }
        else
        {
            RenderTexture::SetActive(m_CurrentTarget, m_CurrentTarget->IsCubemap() ? m_TargetCubeFace : -1);
            RoundRectToPixels(GetTargetRectangle(), viewport);
        }
        MirrorRectForDevice(viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    PublishShaderConstants();

    const GraphicsCaps& caps = GetGraphicsCaps();
    const int hdrFormat = caps.hdrRenderTextureFormat;
    // HDR counts as in use only for a supported, in-range format with antiAliasing at 0.
    m_UsingHDR = hdrFormat > 0 && hdrFormat < kRTFormatCount && caps.supportsRenderTextureFormat[hdrFormat] &&
                 GetRenderingQuality().antiAliasing == 0;
}

void Camera::PublishShaderConstants()
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    Transform* transform = TransformOfCamera(*this);
    const Vector3f position = GetWorldPosition();
    SetBuiltinVector(values, "_WorldSpaceCameraPos", Vector4f(position.x, position.y, position.z, 0.0f));
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetRigidWorldToLocalMatrix() : Matrix4x4f();
    const Matrix4x4f localToWorld = transform != nullptr ? transform->GetRigidLocalToWorldMatrix() : Matrix4x4f();
    SetBuiltinMatrix(values, "_WorldToCamera", worldToLocal);
    SetBuiltinMatrix(values, "_CameraToWorld", localToWorld);

    const TimeManager* time = GetTimeManagerPtr();
    // Time is the current time plus the level-load offset, and 0 without a time manager.
    const float t = time != nullptr ? float(time->GetCurTime() + time->GetLevelLoadOffset()) : 0.0f;
    // Example: t 10 gives _Time (0.5, 10, 20, 30). _SinTime and _CosTime use t/8, t/4, t/2 and t;
    // _PiTime wraps t, 2t, 3t and 4t into 0..pi.
    SetBuiltinVector(values, "_Time", Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    SetBuiltinVector(values, "_SinTime",
                     Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetBuiltinVector(values, "_CosTime",
                     Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    const float pi = 3.14159265358979f;
    SetBuiltinVector(
        values, "_PiTime",
        Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));

    const float nearPlane = GetEffectiveNearPlane();
    const float farPlane = GetEffectiveFarPlane();
    // x is -1 when the device reports a flipped render target; w holds 1/far for the shader.
    SetBuiltinVector(values, "_ProjectionParams",
                     Vector4f(device->IsRenderTargetFlipped() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf rect = GetScreenViewportRect();
    // Example: width 800 gives z 1.00125, which is 1 + 1/800.
    SetBuiltinVector(values, "_ScreenParams",
                     Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
    // Example: near 0.3 and far 1000 give a ratio of about 3333.3, so x is about -3332.3 and y is
    // about 3333.3.
    const float ratio = farPlane / nearPlane;
    SetBuiltinVector(values, "_ZBufferParams",
                     Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane));
    // In linear colour space the grey is 0.5 converted from sRGB; w stays 0.5.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? SrgbToLinear(0.5f) : 0.5f;
    SetBuiltinVector(values, "vezud_ColorSpaceGrey", Vector4f(grey, grey, grey, 0.5f));

    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        // Camera-to-world with y negated is published globally as _Reflection.
        Matrix4x4f reflection = localToWorld;
        reflection.Scale(Vector3f(1.0f, -1.0f, 1.0f));
        global->SetMatrix(GetCameraShaderIDs().reflection, reflection);
    }
}

void Camera::ClearAndDrawScene(bool explicitReplacement, Shader* replacement, const std::string& replacementTag)
{
    if (!HasRenderableView())
        return;
    if (!explicitReplacement)
        SendMessage(kPreRender);
    // Tells the clear whether a skybox will draw: only without a replacement shader and with a
    // skybox material set.
    const bool skyWillDraw = replacement == nullptr && FindSkyboxMaterial() != nullptr;
    ClearTargetArea(m_ClearFlags, GetTargetRectangle(), ColorToActiveSpace(m_BackGroundColor), skyWillDraw);
    if (replacement != nullptr)
        RenderReplacementObjects(m_VisibleRenderers, replacement, replacementTag);
    else
        DoRenderLoop(*m_RenderLoop, EffectiveRenderingPath(), m_VisibleRenderers);
    // Resets normalization and flip after drawing, so later passes start from the default state.
    GetGfxDevice().SetNormalizationAndFlip(0, false);
    if (!explicitReplacement)
        SendMessage(kPostRender);
}

void Camera::DrawSkyIfNeeded()
{
    // Draws only for skybox clear flags when render settings supply a material.
    if (m_ClearFlags != kSkybox)
        return;
    if (Vezud::Material* sky = FindSkyboxMaterial())
        RenderSkybox(sky, *this);
}

void Camera::DrawFlaresAndScriptObjects()
{
    if (FindEnabledBehaviour(*this, kFlareLayerClassID) != nullptr)
        FlareManager::Get().RenderFlares();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->InvokeOnRenderObject();
}

void Camera::DrawGUILayer()
{
    // Both the global callback and an enabled GUI layer component on the camera's game object are
    // needed.
    if (g_GUILayerDrawCall == nullptr)
        return;
    if (Behaviour* layer = FindEnabledBehaviour(*this, kGUILayerClassID))
        g_GUILayerDrawCall(*layer, *this);
}

void Camera::UpdateDepthTargets()
{
    const int softParticles = GetRenderKeywords().softParticlesOn;
    // The soft-particle keyword is switched off first on each call, so it stays off whenever no
    // depth texture is made. It is switched back on only for soft-particle quality with bit 1 set,
    // even if the view then proves unrenderable.
    ShaderKeywords::Disable(softParticles);
    const int mode = m_DepthTextureMode;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (mode == 0 || !RenderTexture::IsEnabled() || caps.capabilityLevel < 20 || !caps.supportsRenderTextureFormat[1])
        return;
    if (GetRenderingQuality().softParticles && (mode & 1) != 0)
        ShaderKeywords::Enable(softParticles);
    if (!HasRenderableView())
        return;
    // Bit 1 asks for a depth texture and bit 2 for a depth-normals texture; each is drawn with its
    // own hidden shader and cleared to its own colour.
    if ((mode & 1) != 0)
        DrawDepthTarget(m_DepthTexture, 1, FindDepthShader("Hidden/Camera-DepthTexture"), ColorRGBAf(1, 1, 1, 1),
                        GetCameraShaderIDs().depthTexture);
    if ((mode & 2) != 0)
        DrawDepthTarget(m_DepthNormalsTexture, 0, FindDepthShader("Hidden/Camera-DepthNormalTexture"),
                        ColorRGBAf(0.5f, 0.5f, 1, 1), GetCameraShaderIDs().depthNormalsTexture);
    // Leaves the screen active; RenderView's PrepareRenderState sets the real target afterwards.
    RenderTexture::SetActive(nullptr, -1);
}

void Camera::DrawDepthTarget(RenderTexture*& slot, int colorFormat, Shader* shader, const ColorRGBAf& clearColor,
                             int propertyID)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* buffers = RenderBufferManagerInstance();
    // The previous texture goes back to the manager before a new one is taken. The slot is null
    // after any failure.
    if (slot != nullptr && buffers != nullptr)
        buffers->ReleaseTempBuffer(slot);
    slot = nullptr;
    if (buffers == nullptr)
        return;
    const Rectf rect = GetScreenViewportRect();
    // Sized from the viewport with truncation; for example, 400.7 by 600 gives 400 by 600.
    slot = buffers->GetTempBuffer(int(rect.width), int(rect.height), 1, colorFormat, false, false, 1);
    if (slot == nullptr)
        return;
    RenderTexture::SetActive(slot, -1);
    const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    GetGfxDevice().Clear(kGfxClearAll, color, 1.0f, 0);
    // Flags 0 set matrices and constants but not the target or viewport, so the temporary texture
    // set just before stays active.
    PrepareRenderState(0);
    AdjustRenderingNesting(true);
    // Draws the renderers from the last cull with the depth shader chosen by each shader's
    // RenderType tag.
    RenderReplacementObjects(m_VisibleRenderers, shader, "RenderType");
    AdjustRenderingNesting(false);
    GetGfxDevice().SetNormalizationAndFlip(0, false);
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
        global->SetTexture(propertyID, slot);
}

void Camera::ReleaseDepthTargets()
{
    RenderBufferManager* buffers = RenderBufferManagerInstance();
    // Both slots end null, even when there is no buffer manager to return them to.
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*slot != nullptr && buffers != nullptr)
            buffers->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

namespace
{
// What a scripted render puts back: objects by instance ID, so a destroyed one comes back as null.
struct CapturedRenderState
{
    int viewport[4];
    SInt32 activeTexture;
    SInt32 currentCamera;
    DeviceMatrices matrices;
};
} // namespace

void Camera::Render(int flags, Shader* replacement, const std::string& replacementTag)
{
    // Renderer changes are applied first, so culling sees current state.
    Renderer::UpdateChangedRenderers();
    // Lets a disabled camera render when called from script.
    flags |= kRenderEvenIfDisabled;
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return;
    // The active texture and current camera are kept by instance ID, so one destroyed during the
    // render comes back as null.
    CapturedRenderState saved;
    device->GetViewport(saved.viewport);
    RenderTexture* active = RenderTexture::GetActive();
    saved.activeTexture = active != nullptr ? active->GetInstanceID() : 0;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    saved.currentCamera = current != nullptr ? current->GetInstanceID() : 0;
    saved.matrices = SnapshotDeviceMatrices();

    const PPtr<Camera> self(this);
    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    RefreshAspectIfImplicit();
    CullView(true, m_OcclusionCulling);
    // CullView sends PreCull to scripts, so the camera is looked up again and skipped if a script
    // destroyed it.
    if (Camera* camera = self.Get())
        camera->RenderView(flags, replacement, replacementTag);

    Camera* previous = PPtr<Camera>(saved.currentCamera).Get();
    if (manager != nullptr)
        manager->SetCurrentCamera(previous);
    // The previous camera's matrices and constants are published again with flags 0; its target is
    // not rebound here.
    if (previous != nullptr)
        previous->PrepareRenderState(0);
    // The saved texture, viewport and device matrices are then put back in that order.
    RenderTexture::SetActive(PPtr<RenderTexture>(saved.activeTexture).Get(), -1);
    device->SetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    ReloadDeviceMatrices(saved.matrices);
}
