/*
 * Shared by the game-service binding files: a macro that registers Class_Method under the managed
 * name VezudEngine.SocialPlatforms.GameCenter.Class::Method, and a converter from a managed string
 * array to native strings.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingBindingFrame.h"

// What the two game-service binding files share: their classes' namespace and string arrays.
#define VEZUD_BIND_GAME_CENTER_CALL(Class, Method)                                                                     \
    RegisterInternalCall("VezudEngine.SocialPlatforms.GameCenter." #Class "::" #Method,                                \
                         reinterpret_cast<const void*>(&ScriptingInternalCall<&Class##_##Method>::Entry))

inline std::vector<std::string> ScriptingStringArrayToCpp(MonoArray* array)
{
    std::vector<std::string> strings;
    // A null array gives an empty vector; the strings keep the array's order.
    const int count = array != nullptr ? GetScriptingArrayLength(array) : 0;
    for (int i = 0; i < count; ++i)
        strings.push_back(ScriptingStringToCpp(mono_array_get(array, MonoString*, i)));
    return strings;
}
