#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

// A behaviour that looks at the scene from its game object's transform. Only what finding the main camera
// needs so far: it renders nothing and joins no manager.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour, 20, false)
public:
    Camera(MemoryLabel label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The view matrix; identity until the camera computes it from its transform.
    const Matrix4x4f& GetWorldToCameraMatrix() const { return m_WorldToCamera; }
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix) { m_WorldToCamera = matrix; }

private:
    Matrix4x4f m_WorldToCamera;
};
