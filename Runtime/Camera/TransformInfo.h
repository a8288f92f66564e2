#pragma once

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

// What drawing and culling read of a renderer's placement: the culler copies it into each visible entry.
struct TransformInfo
{
    // Local-to-world of the render transform, without its scale when the transform is scaled.
    Matrix4x4f worldMatrix;
    // The local bounds through the full local-to-world, scale included.
    AABB worldAABB;
    AABB localAABB;
    // 1 / the transform's uniform scale; 1 without scale.
    float invScale = 1.0f;
    // The transform's scale-kind bits.
    int transformType = 0;
};
