#pragma once

#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class RenderTexture;
class Shader;
struct RenderLoop;
struct ImageFilter;
class ImageFilters;
namespace Vezud
{
class Material;
}

// A behaviour that looks at the scene from its game object's transform and renders into the screen or a
// texture: its matrices, pixel rectangle, conversions between screen, viewport and world, its cull and its
// place in the render manager.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour, 20, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ClearFlags
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4,
    };

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // Properties.
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetFov() const { return m_FieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetDepth() const { return m_Depth; }
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    int GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    int GetRenderingPath() const { return m_RenderingPath; }
    float GetAspect() const { return m_Aspect; }
    bool GetHDR() const { return m_HDR && m_UsingHDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    PPtr<Object> GetTargetTexture() const { return m_TargetTexture; }
    void SetNear(float value);
    void SetFar(float value);
    void SetFov(float value);
    void SetOrthographicSize(float value);
    void SetOrthographic(bool value);
    void SetDepth(float depth);
    void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    void SetTargetTexture(PPtr<Object> texture) { m_TargetTexture = texture; }
    void SetLayerCullDistances(const float* distances);
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetOcclusionCulling(bool occlusion) { m_OcclusionCulling = occlusion; }

    // Matrices, computed when read after a change.
    const Matrix4x4f& GetProjectionMatrix();
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetViewProjectionMatrix();
    Matrix4x4f GetViewToWorldMatrix();
    Matrix4x4f GetInverseViewProjectionMatrix();
    void SetExplicitProjection(const Matrix4x4f& matrix);
    // An explicit view matrix, kept until ClearExplicitWorldToCamera.
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ClearExplicitWorldToCamera();
    void ClearExplicitProjection();
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    Matrix4x4f BuildProjectionWithClip(float nearPlane, float farPlane);
    Matrix4x4f BuildProjectionWithNear(float nearPlane);
    float GetEffectiveNearPlane();
    float GetEffectiveFarPlane();

    // Rectangles.
    Rectf GetScreenViewportRect() const;
    static Rectf GetHitTestRect(const Camera* camera);
    float GetPixelWidth() const { return GetScreenViewportRect().width; }
    float GetPixelHeight() const { return GetScreenViewportRect().height; }
    void RecomputeAspect();
    void RefreshAspectIfImplicit();
    bool HasRenderableView() const;

    // Conversions; pixel coordinates from the lower left of the target, z a distance along the view.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* success = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ScreenToWorldPoint(const Vector3f& point);
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f PixelToViewport(const Vector3f& point) const;
    Vector3f ViewportToPixel(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point);
    float GetFarPlaneWorldWidth();
    Vector3f GetWorldPosition() const;

    // Culling.
    void CullView(bool force, bool occlusion);
    void FillCullingData(CameraCullData& data, bool occlusion);
    void BuildCullingPlanes(Plane* planes, const Matrix4x4f& viewProjection, float farDistance, float& baseFar,
                            bool forceExactPlanes);
    void ComputeLayerFarDistances(float* distances, float baseFar) const;
    Culler& EnsureCuller();
    const VisibleRendererList& GetVisibleRenderers() const { return m_VisibleRenderers; }
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void DropIntermediateRenderers(size_t firstIndex = 0);
    // Script image effects of the camera's game object join and leave its filter chain.
    void RegisterImageEffect(const ImageFilter& filter);
    void UnregisterImageEffect(const ImageFilter& filter);
    ImageFilters& GetImageFilters();

    // Rendering. Flags: 1 render even while disabled (scripted), 2 bind the target and viewport, 4 image
    // effects may apply.
    enum RenderFlags
    {
        kRenderEvenIfDisabled = 1,
        kRenderSetTarget = 2,
        kRenderImageEffects = 4,
    };
    // One render of the last cull; a replacement shader draws every slot with its matching subshader.
    void RenderView(int flags, Shader* replacement = nullptr, const std::string& replacementTag = std::string());
    // The scripted render: culls now and renders, the device's viewport, target, matrices and the current
    // camera put back afterwards.
    void Render(int flags, Shader* replacement = nullptr, const std::string& replacementTag = std::string());
    void PrepareRenderState(int flags);
    void ClearAndDrawScene(bool explicitReplacement, Shader* replacement, const std::string& replacementTag);
    void PublishShaderConstants();
    void UpdateDepthTargets();
    void DrawSkyIfNeeded();
    void DrawFlaresAndScriptObjects();
    // The GUI layer of the camera's game object, when enabled, draws its elements.
    void DrawGUILayer();
    typedef void (*GUILayerDrawCall)(Vezud::Component& guiLayer, Camera& camera);
    static void SetGUILayerDrawCall(GUILayerDrawCall call);
    // The camera's path, the player's default for -1; every path draws vertex lit (0) here.
    int EffectiveRenderingPath() const;
    bool UsesEffectTarget() const;
    bool DrawsStraightToScreen(bool effectTarget) const;
    Vezud::Material* FindSkyboxMaterial() const;
    // The full current target when it is not the camera's own texture, else the pixel rectangle.
    Rectf GetTargetRectangle() const;
    RenderTexture* GetResolvedTargetTexture() const;
    RenderTexture* GetCurrentTarget() const { return m_CurrentTarget; }
    void SetCurrentTarget(RenderTexture* target) { m_CurrentTarget = target; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    const Vector3f& GetVelocity() const { return m_Velocity; }

    static int UpgradeOldClearFlags(int flags);
    // Warns when the device cannot give this camera high-dynamic-range buffers.
    void WarnIfHDRUnsupported() const;

private:
    void MarkProjectionDirty();
    static void OnTransformChanged(Object* receiver, int messageID, MessagePayload& payload);
    void DrawDepthTarget(RenderTexture*& slot, int colorFormat, Shader* shader, const ColorRGBAf& clearColor,
                         int propertyID);
    void ReleaseDepthTargets();

    VisibleRendererList m_VisibleRenderers;
    int m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    IntermediateRendererList m_IntermediateRenderers;
    BitField m_CullingMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int m_RenderingPath;
    float m_LayerCullDistances[32];
    bool m_LayerCullSpherical;
    float m_Aspect;
    Culler* m_Culler;
    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    bool m_DirtyWorldToCameraMatrix;
    bool m_DirtyProjectionMatrix;
    bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCamera;
    bool m_ImplicitProjection;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    PPtr<Object> m_TargetTexture;
    bool m_HDR;
    bool m_UsingHDR;
    int m_DepthTextureMode;
    int m_TargetCubeFace;
    RenderLoop* m_RenderLoop;
    RenderTexture* m_CurrentTarget;
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
};
