#pragma once

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "fuzz/FuzzedClasses.h"

// One texture the image fuzzers decode into, run after run (as a download reuses its texture); the console is
// dropped.
inline Texture2D& FuzzTexture()
{
    static Texture2D* s_Texture = []
    {
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        RegisterFuzzedClasses();
        Texture2D* texture = ProduceObject<Texture2D>();
        texture->ResetToDefaults();
        return texture;
    }();
    return *s_Texture;
}
