#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/Types.h"

class Renderer;
class Transform;

// The identity of an animated member, shared by every clip that animates it: a transform below the animated
// object by path, the class of the component holding the member, the member's attribute path and, for a script
// field, the script.
struct CurveKey
{
    std::string path;
    int classID = -1;
    std::string attribute;
    SInt32 script = 0;
    UInt32 hash = 0;
    int index = -1;

    bool operator==(const CurveKey& other) const
    {
        return hash == other.hash && classID == other.classID && script == other.script && path == other.path &&
               attribute == other.attribute;
    }
};

// The hash over a string's bytes (as signed values) the keys are spread by.
UInt32 CurveKeyHash(const std::string& text);
// The key's hash; 0 and 1 are kept for the key set's empty and erased slots.
UInt32 ComputeCurveKeyHash(const std::string& path, const std::string& attribute, int classID);

// What a bound curve writes.
enum BoundCurveKind
{
    kBoundFloat = 1,
    kBoundRotation = 2,
    kBoundPosition = 3,
    kBoundScale = 4,
    kBoundBool = 5,
    kBoundMaterialFloat = 6,
    kBoundMaterialColor = 7,
    kBoundMaterialMatrix = 8,
    kBoundMaterialScaleOffset = 9,
};

// A curve key bound to its member. Material kinds pack the property ID in bits 4-23 and the component in 28-31;
// their target is the material index (after binding in an animation, the index of its animated material).
// A script field is its script object's GC handle and the field's offset inside the object, the address formed
// when the value is written: the collector may move the object.
struct BoundCurve
{
    void* target = nullptr;
    int kind = 0;
    UInt32 stateMask = 0;
    Object* targetObject = nullptr;
    UInt32 scriptHandle = 0;

    int Kind() const { return kind & 0xF; }
    int MaterialProperty() const { return (kind >> 4) & 0xFFFFF; }
    int MaterialComponent() const { return (kind >> 28) & 0xF; }
};

// Binds the key below the root; false when the path, the component or the attribute cannot be bound.
bool BindCurveKey(const CurveKey& key, Transform& root, BoundCurve& out);
// Binds an attribute of an object of the class.
bool BindCurve(int classID, Object& object, const std::string& attribute, BoundCurve& out);
// The address of a float or bool member; null when a script object is gone.
void* BoundValueAddress(const BoundCurve& curve);
// Writes a float member, or a bool member by the value's distance from zero.
void WriteBoundValue(const BoundCurve& curve, float value);
// Writes a material kind into the renderer's own instance of its material at the index; nothing when the index is
// not below the renderer's material count.
void WriteMaterialValue(const BoundCurve& curve, Renderer& renderer, int materialIndex, float value);
// Drops the cached type trees of the classes (at the end of the engine).
void ClearBindingTypeTreeCache();
