#pragma once

#include <cstddef>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

// The managed TouchScreenKeyboard_InternalConstructorHelperArguments as the runtime lays it out (sequential: the
// two references, then the five 32-bit fields): 40 bytes on x86-64.
struct TouchScreenKeyboardConstructorArguments
{
    MonoString* text;
    MonoString* placeholder;
    UInt32 keyboardType;
    UInt32 autocorrection;
    UInt32 multiline;
    UInt32 secure;
    UInt32 alert;
};
static_assert(sizeof(void*) != 8 || sizeof(TouchScreenKeyboardConstructorArguments) == 40);
static_assert(offsetof(TouchScreenKeyboardConstructorArguments, keyboardType) == 2 * sizeof(void*));
