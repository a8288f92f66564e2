/*
 * Transforms runs of interleaved vertices through one matrix into packed output. TransformBatch,
 * specialised on normal, tangent and copied-word count, is exposed both as named entry points and
 * as VFP_TransformBatchTable. Each vertex goes in the same order: read the position (and normal),
 * write 12 bytes each, copy K words, transform the tangent xyz and copy its w, then advance every
 * source pointer by the stride. With SSE2 the per-vertex math uses column registers, with every
 * multiply and add a separately rounded step in the scalar formulas' order; otherwise it calls
 * those scalar formulas directly. TransformBatchPlain walks the same layout with runtime flags.
 */
#include "Runtime/GfxDevice/VFPTransformBatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Steps in bytes, so stride counts bytes whatever the pointer type.
inline const UInt8* Advance(const void* p, int stride)
{
    return static_cast<const UInt8*>(p) + stride;
}

// Copies 32-bit words unchanged and moves out past them; 0 words copies nothing.
void CopyVertexWords(const void* source, UInt8*& out, int words)
{
    std::memcpy(out, source, 4 * words);
    out += 4 * words;
}

// Tangent: xyz as a direction, w copied as a word so any bit pattern survives.
void TransformTangentPlain(const float* m, const void* source, UInt8*& out)
{
    float t[3], r[3];
    std::memcpy(t, source, sizeof(t));
    TransformDirectionVFP(m, t, r);
    std::memcpy(out, r, sizeof(r));
    std::memcpy(out + 12, static_cast<const UInt8*>(source) + 12, 4);
    out += 16;
}

#if defined(__SSE2__)
struct Columns
{
    // The four 4-float columns of m_Data; c3 holds the translation m[12..14] in lanes 0..2.
    __m128 c0, c1, c2, c3;
};

inline __m128 Broadcast(float v)
{
    return _mm_set1_ps(v);
}

// Lanes 0..2 follow TransformPositionVFP and TransformDirectionVFP exactly; lane 3 is never stored.
inline __m128 PositionLanes(const Columns& m, const float* p)
{
    // Translation first, then the x, y and z products, so lane i is ((m[12+i] + m[i]*x) +
    // m[4+i]*y) + m[8+i]*z.
    __m128 s = _mm_add_ps(m.c3, _mm_mul_ps(m.c0, Broadcast(p[0])));
    s = _mm_add_ps(s, _mm_mul_ps(m.c1, Broadcast(p[1])));
    return _mm_add_ps(s, _mm_mul_ps(m.c2, Broadcast(p[2])));
}

inline __m128 DirectionLanes(const Columns& m, const float* d)
{
    // Same grouping as TransformDirectionVFP: the x and y products are added first, then z.
    __m128 s = _mm_add_ps(_mm_mul_ps(m.c0, Broadcast(d[0])), _mm_mul_ps(m.c1, Broadcast(d[1])));
    return _mm_add_ps(s, _mm_mul_ps(m.c2, Broadcast(d[2])));
}

inline void Store3(UInt8*& out, __m128 v)
{
    // All four lanes go to a stack array and only 12 bytes are copied, so lane 3 never lands in
    // out and the last vertex's output can end exactly at the buffer's end.
    float lanes[4];
    _mm_storeu_ps(lanes, v);
    std::memcpy(out, lanes, 12);
    out += 12;
}
#endif

template <bool Normal, bool Tangent, int K>
void TransformBatch(const float* positionBegin, const float* positionEnd, const UInt32* copySource,
                    const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource)
{
    // Byte pointers, each advanced by stride; copy and tangent move only when used, so copySource
    // with K 0 and tangentSource without Tangent are never read.
    const UInt8* pos = reinterpret_cast<const UInt8*>(positionBegin);
    const UInt8* const end = reinterpret_cast<const UInt8*>(positionEnd);
    const UInt8* copy = reinterpret_cast<const UInt8*>(copySource);
    const UInt8* tangent = reinterpret_cast<const UInt8*>(tangentSource);
    UInt8* dst = static_cast<UInt8*>(out);
    const float* m = matrix->m_Data;
#if defined(__SSE2__)
    // The columns are loaded once per batch, outside the vertex loop.
    const Columns columns = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
#endif
    // Handles each vertex that starts before end: a range of 3 strides gives 3 vertices, and equal
    // pointers give none.
    while (pos < end)
    {
        // A read-ahead hint only; it doesn't change what is written.
        __builtin_prefetch(pos + 512);
        float v[6];
        // Reads 24 bytes only when Normal, since the normal sits in the 12 bytes right after the
        // position.
        std::memcpy(v, pos, (Normal ? 6 : 3) * sizeof(float));
#if defined(__SSE2__)
        Store3(dst, PositionLanes(columns, v));
        if constexpr (Normal)
            Store3(dst, DirectionLanes(columns, v + 3));
#else
        float p[3];
        TransformPositionVFP(m, v, p);
        std::memcpy(dst, p, 12);
        dst += 12;
        if constexpr (Normal)
        {
            float n[3];
            TransformDirectionVFP(m, v + 3, n);
            std::memcpy(dst, n, 12);
            dst += 12;
        }
#endif
        if constexpr (K > 0)
        {
            CopyVertexWords(copy, dst, K);
            copy = Advance(copy, stride);
        }
        if constexpr (Tangent)
        {
#if defined(__SSE2__)
            float t[3];
            std::memcpy(t, tangent, sizeof(t));
            Store3(dst, DirectionLanes(columns, t));
            // Tangent w is the 4 bytes at tangent + 12, copied rather than computed.
            std::memcpy(dst, tangent + 12, 4);
            dst += 4;
#else
            TransformTangentPlain(m, tangent, dst);
#endif
            tangent = Advance(tangent, stride);
        }
        pos = Advance(pos, stride);
    }
}
} // namespace

// Named entry points with the header's six-parameter shape; they pass a null tangent source, which
// the P and PN paths never read.
#define VEZUD_TRANSFORM_BATCH(name, normal, k)                                                                         \
    void name(const float* positionBegin, const float* positionEnd, const UInt32* copySource,                          \
              const Matrix4x4f* matrix, void* out, int stride)                                                         \
    {                                                                                                                  \
        TransformBatch<normal, false, k>(positionBegin, positionEnd, copySource, matrix, out, stride, nullptr);        \
    }
#define VEZUD_TRANSFORM_BATCH_TANGENT(name, k)                                                                         \
    void name(const float* positionBegin, const float* positionEnd, const UInt32* copySource,                          \
              const Matrix4x4f* matrix, void* out, int stride, const float* tangentSource)                             \
    {                                                                                                                  \
        TransformBatch<true, true, k>(positionBegin, positionEnd, copySource, matrix, out, stride, tangentSource);     \
    }

VEZUD_TRANSFORM_BATCH(VFP_TransformBatchP0, false, 0)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchP1, false, 1)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchP2, false, 2)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchP3, false, 3)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchP4, false, 4)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchP5, false, 5)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchPN0, true, 0)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchPN1, true, 1)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchPN2, true, 2)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchPN3, true, 3)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchPN4, true, 4)
VEZUD_TRANSFORM_BATCH(VFP_TransformBatchPN5, true, 5)
VEZUD_TRANSFORM_BATCH_TANGENT(VFP_TransformBatchPNT0, 0)
VEZUD_TRANSFORM_BATCH_TANGENT(VFP_TransformBatchPNT1, 1)
VEZUD_TRANSFORM_BATCH_TANGENT(VFP_TransformBatchPNT2, 2)
VEZUD_TRANSFORM_BATCH_TANGENT(VFP_TransformBatchPNT3, 3)
VEZUD_TRANSFORM_BATCH_TANGENT(VFP_TransformBatchPNT4, 4)
VEZUD_TRANSFORM_BATCH_TANGENT(VFP_TransformBatchPNT5, 5)

const VFP_TransformBatchFunc VFP_TransformBatchTable[3][6] = {
    {TransformBatch<false, false, 0>, TransformBatch<false, false, 1>, TransformBatch<false, false, 2>,
     TransformBatch<false, false, 3>, TransformBatch<false, false, 4>, TransformBatch<false, false, 5>},
    {TransformBatch<true, false, 0>, TransformBatch<true, false, 1>, TransformBatch<true, false, 2>,
     TransformBatch<true, false, 3>, TransformBatch<true, false, 4>, TransformBatch<true, false, 5>},
    {TransformBatch<true, true, 0>, TransformBatch<true, true, 1>, TransformBatch<true, true, 2>,
     TransformBatch<true, true, 3>, TransformBatch<true, true, 4>, TransformBatch<true, true, 5>},
};

// Same output order and per-step formulas as TransformBatch, but with runtime flags and any
// copyWords, not just 0..5.
void TransformBatchPlain(bool normal, bool tangent, int copyWords, const float* positionBegin, const float* positionEnd,
                         const UInt32* copySource, const Matrix4x4f* matrix, void* out, int stride,
                         const float* tangentSource)
{
    const float* m = matrix->m_Data;
    const UInt8* pos = reinterpret_cast<const UInt8*>(positionBegin);
    const UInt8* const end = reinterpret_cast<const UInt8*>(positionEnd);
    const UInt8* copy = reinterpret_cast<const UInt8*>(copySource);
    const UInt8* tan = reinterpret_cast<const UInt8*>(tangentSource);
    UInt8* dst = static_cast<UInt8*>(out);
    for (; pos < end; pos += stride)
    {
        float p[3], r[3];
        std::memcpy(p, pos, sizeof(p));
        // Always the scalar formulas, whatever path the kernels take, so comparing against this
        // checks the SSE2 lanes.
        TransformPositionVFP(m, p, r);
        std::memcpy(dst, r, sizeof(r));
        dst += 12;
        if (normal)
        {
            // The normal is read 12 bytes after the position, as in the kernels.
            std::memcpy(p, pos + 12, sizeof(p));
            TransformDirectionVFP(m, p, r);
            std::memcpy(dst, r, sizeof(r));
            dst += 12;
        }
        if (copyWords > 0)
        {
            CopyVertexWords(copy, dst, copyWords);
            copy += stride;
        }
        if (tangent)
        {
            TransformTangentPlain(m, tan, dst);
            tan += stride;
        }
    }
}
