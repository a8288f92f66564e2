#pragma once

#include <string>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// A clip's curves with what they animate: a transform below the animated object by path, or a property of one
// of its components. The binding hash is the animation's, computed once; it is never stored. In the data the
// curve comes before the path.
struct QuaternionCurve
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(QuaternionCurve)

    std::string path;
    AnimationCurveQuat curve;
    UInt32 hash = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

struct Vector3Curve
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(Vector3Curve)

    std::string path;
    AnimationCurveVec3 curve;
    UInt32 hash = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

struct FloatCurve
{
    DECLARE_SERIALIZE_TYPE(FloatCurve)

    std::string path;
    std::string attribute;
    int classID = 0;
    PPtr<Object> script; // the script class holding the property, when classID is a script's
    AnimationCurve curve;
    UInt32 hash = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(attribute);
        TRANSFER(path);
        TRANSFER(classID);
        transfer.TransferWithTypeString(script, "script", "PPtr<MonoScript>");
    }
};
