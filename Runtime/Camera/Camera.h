#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// A behaviour that looks at the scene from its game object's transform. Only what finding the main camera
// needs so far: it renders nothing and joins no manager.
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour, 20, false)
public:
    Camera(MemoryLabel label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}
};
