#pragma once

// Scale kinds of a transform, a chain of transforms or a world matrix, as bits: the transforms compute them and
// the graphics device picks normal rescaling and the face winding from them.
enum TransformType
{
    kNoScaleTransform = 1,
    kUniformScaleTransform = 2,
    kNonUniformScaleTransform = 4,
    kOddNegativeScaleTransform = 8,
};
