#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Vezud
{
class Material;
}

// Throws its material onto every renderer inside its frustum (blob shadows, decals). While enabled it is a
// renderable at its material's queue; when a camera reaches that queue it culls the scene with its own frustum
// and draws each renderer it hits again with the material, the renderer's vertices mapped into the projector's
// view through "_Projector", "_ProjectorDistance" and "_ProjectorClip". Main thread.
class Projector : public Behaviour, public Renderable
{
    DECLARE_OBJECT_CLASS(Projector, Behaviour, 119, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Projector(MemoryLabel label, ObjectCreationMode mode);
    ~Projector() override;

    static void RegisterClassAndFieldRenames();

    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Render(int queue) override;

    // The material's queue; 2501 without a material or for the opaque queue 2000, so it draws after the scene.
    int GetRenderQueue() const;
    // Perspective clip planes are kept apart (near at least 0.01, far at least near + 0.01); orthographic ones as
    // they are.
    void GetNearFar(float& nearPlane, float& farPlane) const;
    Matrix4x4f GetProjectionMatrix() const;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(UInt32 layers) { m_IgnoreLayers.m_Bits = layers; }
    PPtr<Vezud::Material> GetMaterial() const { return m_Material; }
    // Takes effect on the queue at the next enable.
    void SetMaterial(PPtr<Vezud::Material> material) { m_Material = material; }

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    BitField m_IgnoreLayers;
    PPtr<Vezud::Material> m_Material;
};
