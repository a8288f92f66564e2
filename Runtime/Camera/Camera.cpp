#include "Runtime/Camera/Camera.h"

IMPLEMENT_OBJECT_CLASS(Camera)

Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}
