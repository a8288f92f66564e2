#include "Runtime/Mono/MonoScript.h"

IMPLEMENT_OBJECT_CLASS(MonoScript)
