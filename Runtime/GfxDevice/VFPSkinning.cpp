/*
 * Skinning kernels. For each vertex, one influence record picks bone matrices and weights, which
 * are blended; position, normal and tangent are then transformed while the copied words pass
 * through unchanged. Skin is the compile-time kernel, with an SSE2 path that blends whole matrix
 * columns four rows at a time and a fallback through SkinVertexPlain. Each exported VFP_Skin
 * function fixes one bone count, layout and word count, and VFP_SkinTable is made of them.
 * SkinPlain runs the same per-vertex routine with runtime parameters.
 */
#include "Runtime/GfxDevice/VFPSkinning.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Bytes per influence record: 4 for a lone index, else a weight and an index per bone, which is 16
// for two bones and 32 for four.
constexpr int InfluenceSize(int bones)
{
    return bones == 1 ? 4 : 8 * bones;
}

// The matrices and weights of one influence record.
template <int Bones> struct Influence
{
    const float* matrix[Bones];
    float weight[Bones];
};

// memcpy reads the record's floats and ints with no alignment needed, and one bone gets weight 1.
// Each index selects a bone matrix directly.
template <int Bones> inline Influence<Bones> ReadInfluence(const Matrix4x4f* boneMatrices, const UInt8* record)
{
    Influence<Bones> influence;
    SInt32 index[Bones];
    if constexpr (Bones == 1)
    {
        std::memcpy(index, record, 4);
        influence.weight[0] = 1.0F;
    }
    else
    {
        std::memcpy(influence.weight, record, 4 * Bones);
        std::memcpy(index, record + 4 * Bones, 4 * Bones);
    }
    for (int b = 0; b < Bones; ++b)
        influence.matrix[b] = boneMatrices[index[b]].m_Data;
    return influence;
}

#if defined(__SSE2__)
// Columns 0..3 of the blended matrix, rows 0..3 in lanes 0..3; lane 3 is formed but never stored.
struct Columns
{
    // c[j] is loaded from m_Data[4j .. 4j + 3], so lane i holds element 4j + i.
    __m128 c[4];
};

// The same sums as BlendBones2VFP and BlendBones4VFP, four rows at a time.
template <int Bones> inline Columns Blend(const Influence<Bones>& influence)
{
    Columns b;
    if constexpr (Bones == 1)
    {
        for (int j = 0; j < 4; ++j)
            b.c[j] = _mm_loadu_ps(influence.matrix[0] + 4 * j);
    }
    else
    {
        __m128 w[Bones];
        for (int k = 0; k < Bones; ++k)
            w[k] = _mm_set1_ps(influence.weight[k]);
        // Products are added one bone at a time in bone order, matching BlendBones4VFP's grouping;
        // one bone uses the matrix as loaded, as SkinVertexPlain does.
        for (int j = 0; j < 4; ++j)
        {
            __m128 s = _mm_mul_ps(_mm_loadu_ps(influence.matrix[0] + 4 * j), w[0]);
            for (int k = 1; k < Bones; ++k)
                s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(influence.matrix[k] + 4 * j), w[k]));
            b.c[j] = s;
        }
    }
    return b;
}

inline __m128 PositionLanes(const Columns& b, const float* p)
{
    // The translation column comes first, then the x, y and z columns scaled by the point.
    __m128 s = _mm_add_ps(b.c[3], _mm_mul_ps(b.c[0], _mm_set1_ps(p[0])));
    s = _mm_add_ps(s, _mm_mul_ps(b.c[1], _mm_set1_ps(p[1])));
    return _mm_add_ps(s, _mm_mul_ps(b.c[2], _mm_set1_ps(p[2])));
}

inline __m128 DirectionLanes(const Columns& b, const float* d)
{
    // As for a position but without the translation column, so directions are not moved.
    const __m128 s = _mm_add_ps(_mm_mul_ps(b.c[0], _mm_set1_ps(d[0])), _mm_mul_ps(b.c[1], _mm_set1_ps(d[1])));
    return _mm_add_ps(s, _mm_mul_ps(b.c[2], _mm_set1_ps(d[2])));
}
#endif

// One vertex through the plain formulas (the reference, and the kernels without SSE).
template <int Bones>
inline void SkinVertexPlain(const Influence<Bones>& influence, SkinLayout layout, int copyWords, const UInt8* in,
                            UInt8* out)
{
    // Only the twelve elements the blend writes are filled; a single bone skips the blend and uses
    // its matrix directly.
    float blended[16];
    const float* b = blended;
    if constexpr (Bones == 1)
        b = influence.matrix[0];
    else if constexpr (Bones == 2)
        BlendBones2VFP(influence.matrix[0], influence.matrix[1], influence.weight[0], influence.weight[1], blended);
    else
        BlendBones4VFP(influence.matrix[0], influence.matrix[1], influence.matrix[2], influence.matrix[3],
                       influence.weight, blended);

    float v[3], r[3];
    std::memcpy(v, in, 12);
    TransformPositionVFP(b, v, r);
    std::memcpy(out, r, 12);
    // The running byte offset: 12 after the position, 24 once the normal follows.
    int offset = 12;
    if (layout != kSkinP)
    {
        std::memcpy(v, in + offset, 12);
        TransformDirectionVFP(b, v, r);
        std::memcpy(out + offset, r, 12);
        offset += 12;
    }
    // memmove stays defined when out and in are the same bytes; each field above is read into v
    // before its output is written.
    std::memmove(out + offset, in + offset, 4 * copyWords);
    offset += 4 * copyWords;
    // Tangent xyz is transformed and its w copied: for PNT with K = 2 it starts at 12 + 12 + 8 =
    // 32, in a 48-byte vertex.
    if (layout == kSkinPNT)
    {
        std::memcpy(v, in + offset, 12);
        TransformDirectionVFP(b, v, r);
        std::memcpy(out + offset, r, 12);
        std::memcpy(out + offset + 12, in + offset + 12, 4);
    }
}

template <int Bones, SkinLayout L, int K>
void Skin(const Matrix4x4f* boneMatrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
          void* destination)
{
    // PN with K = 4 gives 12 + 12 + 16 = 40 bytes a vertex.
    constexpr int kSize = SkinVertexSize(L, K);
    const UInt8* source = static_cast<const UInt8*>(sourceBegin);
    const UInt8* const end = static_cast<const UInt8*>(sourceEnd);
    const UInt8* record = static_cast<const UInt8*>(influences);
    UInt8* out = static_cast<UInt8*>(destination);
    // Source, influence record and destination advance together, one vertex per pass, until source
    // reaches end.
    for (; source < end; source += kSize, record += InfluenceSize(Bones), out += kSize)
    {
        // A prefetch hint for 1024 bytes ahead of the vertex being read.
        __builtin_prefetch(source + 1024);
        const Influence<Bones> influence = ReadInfluence<Bones>(boneMatrices, record);
#if defined(__SSE2__)
        // The whole vertex is read before anything is written, so the destination may be the source.
        UInt8 in[kSize];
        std::memcpy(in, source, kSize);
        const Columns b = Blend<Bones>(influence);
        float v[3];
        std::memcpy(v, in, 12);
        const __m128 position = PositionLanes(b, v);
        __m128 normal = _mm_setzero_ps(), tangent = _mm_setzero_ps();
        // The offset of the copied words: 12 after position only, 24 with the normal.
        constexpr int kBlock = L == kSkinP ? 12 : 24;
        if constexpr (L != kSkinP)
        {
            std::memcpy(v, in + 12, 12);
            normal = DirectionLanes(b, v);
        }
        if constexpr (L == kSkinPNT)
        {
            std::memcpy(v, in + kBlock + 4 * K, 12);
            tangent = DirectionLanes(b, v);
        }
        // Each four-lane store runs at most four bytes into the next field, which the next store overwrites.
        _mm_storeu_ps(reinterpret_cast<float*>(out), position);
        if constexpr (L != kSkinP)
            _mm_storeu_ps(reinterpret_cast<float*>(out + 12), normal);
        // This must follow the position and normal stores, because the last of them spills its
        // lane 3 onto the first copied word, which this copy restores.
        std::memcpy(out + kBlock, in + kBlock, 4 * K);
        if constexpr (L == kSkinPNT)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out + kBlock + 4 * K), tangent);
            // This comes after the tangent store, whose lane 3 fell on w; that store ends exactly
            // at the vertex's last byte.
            std::memcpy(out + kBlock + 4 * K + 12, in + kBlock + 4 * K + 12, 4);
        }
#else
        UInt8 in[kSize];
        std::memcpy(in, source, kSize);
        // Without SSE2 the vertex is still copied first, so in-place skinning behaves the same.
        SkinVertexPlain<Bones>(influence, L, K, in, out);
#endif
    }
}

// The same traversal as Skin, but with layout and word count known only at run time and no local
// copy of the vertex.
template <int Bones>
void SkinPlainLoop(SkinLayout layout, int copyWords, const Matrix4x4f* boneMatrices, const void* sourceBegin,
                   const void* sourceEnd, const void* influences, void* destination)
{
    const int size = SkinVertexSize(layout, copyWords);
    const UInt8* source = static_cast<const UInt8*>(sourceBegin);
    const UInt8* const end = static_cast<const UInt8*>(sourceEnd);
    const UInt8* record = static_cast<const UInt8*>(influences);
    UInt8* out = static_cast<UInt8*>(destination);
    for (; source < end; source += size, record += InfluenceSize(Bones), out += size)
        SkinVertexPlain<Bones>(ReadInfluence<Bones>(boneMatrices, record), layout, copyWords, source, out);
}
} // namespace

// Each kernel is a plain function instantiating Skin for one combination, so it matches
// VFP_SkinFunc and can sit in the table.
#define VEZUD_SKIN(name, bones, layout, k)                                                                             \
    void name(const Matrix4x4f* boneMatrices, const void* sourceBegin, const void* sourceEnd, const void* influences,  \
              void* destination)                                                                                       \
    {                                                                                                                  \
        Skin<bones, layout, k>(boneMatrices, sourceBegin, sourceEnd, influences, destination);                         \
    }

VEZUD_SKIN(VFP_Skin1P2, 1, kSkinP, 2)
VEZUD_SKIN(VFP_Skin1P4, 1, kSkinP, 4)
VEZUD_SKIN(VFP_Skin1PN2, 1, kSkinPN, 2)
VEZUD_SKIN(VFP_Skin1PN4, 1, kSkinPN, 4)
VEZUD_SKIN(VFP_Skin1PNT2, 1, kSkinPNT, 2)
VEZUD_SKIN(VFP_Skin1PNT4, 1, kSkinPNT, 4)
VEZUD_SKIN(VFP_Skin2P2, 2, kSkinP, 2)
VEZUD_SKIN(VFP_Skin2P4, 2, kSkinP, 4)
VEZUD_SKIN(VFP_Skin2PN2, 2, kSkinPN, 2)
VEZUD_SKIN(VFP_Skin2PN4, 2, kSkinPN, 4)
VEZUD_SKIN(VFP_Skin2PNT2, 2, kSkinPNT, 2)
VEZUD_SKIN(VFP_Skin2PNT4, 2, kSkinPNT, 4)
VEZUD_SKIN(VFP_Skin4P2, 4, kSkinP, 2)
VEZUD_SKIN(VFP_Skin4P4, 4, kSkinP, 4)
VEZUD_SKIN(VFP_Skin4PN2, 4, kSkinPN, 2)
VEZUD_SKIN(VFP_Skin4PN4, 4, kSkinPN, 4)
VEZUD_SKIN(VFP_Skin4PNT2, 4, kSkinPNT, 2)
VEZUD_SKIN(VFP_Skin4PNT4, 4, kSkinPNT, 4)
#undef VEZUD_SKIN

const VFP_SkinFunc VFP_SkinTable[3][3][2] = {
    {{VFP_Skin1P2, VFP_Skin1P4}, {VFP_Skin1PN2, VFP_Skin1PN4}, {VFP_Skin1PNT2, VFP_Skin1PNT4}},
    {{VFP_Skin2P2, VFP_Skin2P4}, {VFP_Skin2PN2, VFP_Skin2PN4}, {VFP_Skin2PNT2, VFP_Skin2PNT4}},
    {{VFP_Skin4P2, VFP_Skin4P4}, {VFP_Skin4PN2, VFP_Skin4PN4}, {VFP_Skin4PNT2, VFP_Skin4PNT4}},
};

void SkinPlain(int bonesPerVertex, SkinLayout layout, int copyWords, const Matrix4x4f* boneMatrices,
               const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination)
{
    // Any bone count other than 1, 2 or 4 leaves the destination untouched.
    switch (bonesPerVertex)
    {
    case 1:
        SkinPlainLoop<1>(layout, copyWords, boneMatrices, sourceBegin, sourceEnd, influences, destination);
        break;
    case 2:
        SkinPlainLoop<2>(layout, copyWords, boneMatrices, sourceBegin, sourceEnd, influences, destination);
        break;
    case 4:
        SkinPlainLoop<4>(layout, copyWords, boneMatrices, sourceBegin, sourceEnd, influences, destination);
        break;
    default:
        break;
    }
}
