#pragma once

#include "Runtime/Mono/MonoIncludes.h"

namespace Vezud
{
class GameObject;
}

// Adding components from scripts. Failures are logged with the game object and answer null.
MonoObject* ScriptingAddComponentWithType(Vezud::GameObject& gameObject, MonoReflectionType* type);
MonoObject* ScriptingAddComponentByName(Vezud::GameObject& gameObject, MonoString* className);
