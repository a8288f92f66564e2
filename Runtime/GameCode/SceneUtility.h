#pragma once

#include "Runtime/BaseClasses/GameObject.h"

// Scene operations built on the scene's classes and managers: the built-in primitives (their meshes, collider
// and material) and destruction on the delayed-call queue. Main thread only.

// Shapes 0 sphere, 1 capsule, 2 cylinder, 3 cube, 4 plane; null for any other value.
Vezud::GameObject* CreatePrimitive(int shape);

// Destroys the object at the next fixed or dynamic run after the delay (mode 3 of the delayed calls).
void DestroyObjectDelayed(Object* object, float delaySeconds);
