#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

// Base of components, game objects and named assets.
class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object, 18, false)
public:
    EditorExtension(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }

    // False in every class of the player; game-object activation refuses prefab assets.
    virtual bool IsPrefabAsset() const { return false; }
};
