#pragma once

#include "Runtime/GfxDevice/VFPTransformBatch.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

// Skinning kernels: each vertex moved by a blend of 1, 2 or 4 bone matrices. Source and destination share one
// tightly packed layout: position, normal (PN, PNT), K copied 32-bit words (K = 2 or 4), tangent (PNT).
// Influence records, one per vertex: {index} for 1 bone; {w0, w1, i0, i1} for 2; {w0..w3, i0..i3} for 4.
// Indices are not checked here: callers pass only records whose indices were checked against the bone count
// (SkinMeshInfo::CheckBoneIndices). Weights are used as stored.
//
// The blended matrix keeps only rows 0..2 (elements 0,1,2, 4,5,6, 8,9,10, 12,13,14); it is applied with the
// batch transforms' TransformPositionVFP and TransformDirectionVFP, the tangent's w copied as a word. Every
// product and sum is rounded on its own in the order below, so any routine built on these functions gives the
// kernels' results bit for bit.

inline constexpr int kSkinBlendedElements[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

// b[e] = m0[e]*w0 + m1[e]*w1.
inline void BlendBones2VFP(const float* m0, const float* m1, float w0, float w1, float* b)
{
    for (int e : kSkinBlendedElements)
        b[e] = m0[e] * w0 + m1[e] * w1;
}

// b[e] = ((m0[e]*w0 + m1[e]*w1) + m2[e]*w2) + m3[e]*w3.
inline void BlendBones4VFP(const float* m0, const float* m1, const float* m2, const float* m3, const float* w, float* b)
{
    for (int e : kSkinBlendedElements)
        b[e] = ((m0[e] * w[0] + m1[e] * w[1]) + m2[e] * w[2]) + m3[e] * w[3];
}

enum SkinLayout
{
    kSkinP = 0,
    kSkinPN = 1,
    kSkinPNT = 2
};

constexpr int SkinVertexSize(SkinLayout layout, int copyWords)
{
    return 12 + (layout != kSkinP ? 12 : 0) + 4 * copyWords + (layout == kSkinPNT ? 16 : 0);
}

typedef void (*VFP_SkinFunc)(const Matrix4x4f* boneMatrices, const void* sourceBegin, const void* sourceEnd,
                             const void* influences, void* destination);

#define VEZUD_DECLARE_SKIN(name)                                                                                       \
    void name(const Matrix4x4f* boneMatrices, const void* sourceBegin, const void* sourceEnd, const void* influences,  \
              void* destination);
VEZUD_DECLARE_SKIN(VFP_Skin1P2)
VEZUD_DECLARE_SKIN(VFP_Skin1P4)
VEZUD_DECLARE_SKIN(VFP_Skin1PN2)
VEZUD_DECLARE_SKIN(VFP_Skin1PN4)
VEZUD_DECLARE_SKIN(VFP_Skin1PNT2)
VEZUD_DECLARE_SKIN(VFP_Skin1PNT4)
VEZUD_DECLARE_SKIN(VFP_Skin2P2)
VEZUD_DECLARE_SKIN(VFP_Skin2P4)
VEZUD_DECLARE_SKIN(VFP_Skin2PN2)
VEZUD_DECLARE_SKIN(VFP_Skin2PN4)
VEZUD_DECLARE_SKIN(VFP_Skin2PNT2)
VEZUD_DECLARE_SKIN(VFP_Skin2PNT4)
VEZUD_DECLARE_SKIN(VFP_Skin4P2)
VEZUD_DECLARE_SKIN(VFP_Skin4P4)
VEZUD_DECLARE_SKIN(VFP_Skin4PN2)
VEZUD_DECLARE_SKIN(VFP_Skin4PN4)
VEZUD_DECLARE_SKIN(VFP_Skin4PNT2)
VEZUD_DECLARE_SKIN(VFP_Skin4PNT4)
#undef VEZUD_DECLARE_SKIN

// [bones 1, 2, 4][layout][K 2, 4].
extern const VFP_SkinFunc VFP_SkinTable[3][3][2];

// The plain loop over the same formulas and layout, for any bone count (1, 2, 4) and copied-word count: the
// reference of the kernels.
void SkinPlain(int bonesPerVertex, SkinLayout layout, int copyWords, const Matrix4x4f* boneMatrices,
               const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
