#pragma once

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

// Batch vertex transforms: a run of interleaved source vertices (stride bytes apart) through one matrix into
// tightly packed output: position, normal (PN, PNT), the copied 32-bit words, tangent (PNT). The normal sits
// 12 bytes after the position; the copied words and the tangent advance by the stride from their own starts.
// Every product and sum is rounded on its own in the order of the formulas below.

// p[i] = ((m[12+i] + m[i]*x) + m[4+i]*y) + m[8+i]*z; the projective row is not used.
inline void TransformPositionVFP(const float* m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    for (int i = 0; i < 3; ++i)
        out[i] = ((m[12 + i] + m[i] * x) + m[4 + i] * y) + m[8 + i] * z;
}

// d[i] = (m[i]*x + m[4+i]*y) + m[8+i]*z; not renormalised.
inline void TransformDirectionVFP(const float* m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    for (int i = 0; i < 3; ++i)
        out[i] = (m[i] * x + m[4 + i] * y) + m[8 + i] * z;
}

void VFP_TransformBatchP0(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                          const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchP1(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                          const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchP2(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                          const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchP3(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                          const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchP4(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                          const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchP5(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                          const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPN0(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                           const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPN1(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                           const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPN2(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                           const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPN3(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                           const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPN4(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                           const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPN5(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                           const Matrix4x4f* matrix, void* out, int stride);
void VFP_TransformBatchPNT0(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                            const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);
void VFP_TransformBatchPNT1(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                            const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);
void VFP_TransformBatchPNT2(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                            const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);
void VFP_TransformBatchPNT3(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                            const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);
void VFP_TransformBatchPNT4(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                            const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);
void VFP_TransformBatchPNT5(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                            const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);

// One entry shape for the table; the P and PN rows ignore tangentSource.
typedef void (*VFP_TransformBatchFunc)(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                                       const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource);
enum VFP_TransformBatchRow
{
    kTransformBatchP = 0,
    kTransformBatchPN = 1,
    kTransformBatchPNT = 2
};
// [row][number of copied words 0..5].
extern const VFP_TransformBatchFunc VFP_TransformBatchTable[3][6];

// The plain loop over the same formulas and output order, for any row and word count: the reference of the
// kernels and the path for layouts they do not take.
void TransformBatchPlain(bool normal, bool tangent, int copyWords, const float* positionBegin, const float* positionEnd,
                         const UInt32* copySource, const Matrix4x4f* matrix, void* out, int stride,
                         const float* tangentSource);
