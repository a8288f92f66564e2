/*
 * Registers the class callbacks once per process: the base object chain down to the 2-D texture,
 * then the serialize test classes, and only after all of these is the class registry initialised.
 * A static flag makes every later call return at once.
 */
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/SerializeTestClasses.h"

// The serialize test classes and the 2-D texture with its bases, for the file-reading fuzzers and their seeder.
inline void RegisterFuzzedClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // The flag is set before registering, so a call made during registration also returns at once.
    registered = true;
    RegisterPlayerMaximumClassID();
    RegisterClassLifecycleCallbacks(Object::GetClassIDStatic(), &Object::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(EditorExtension::GetClassIDStatic(), &EditorExtension::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(NamedObject::GetClassIDStatic(), &NamedObject::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Texture::GetClassIDStatic(), &Texture::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Texture2D::GetClassIDStatic(), &Texture2D::RegisterClass, nullptr, nullptr);
    RegisterSerializeTestClassCallbacks();
    // The registry is initialised after every callback has been registered.
    InitializeClassRegistry();
}
