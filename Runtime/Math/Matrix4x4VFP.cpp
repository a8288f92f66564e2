#include "Runtime/Math/Matrix4x4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each lane computes one row with the order and rounding of MultiplyMatrices4x4Plain: packed SSE rounds every
// lane like the scalar unit, and the build forbids contraction into fused multiply-adds.
void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* out)
{
#if defined(__SSE2__)
    const __m128 a0 = _mm_loadu_ps(a);
    const __m128 a1 = _mm_loadu_ps(a + 4);
    const __m128 a2 = _mm_loadu_ps(a + 8);
    const __m128 a3 = _mm_loadu_ps(a + 12);
    __m128 bc[4];
    for (int c = 0; c < 4; ++c)
        bc[c] = _mm_loadu_ps(b + 4 * c);
    __m128 result[4];
    for (int c = 0; c < 4; ++c)
    {
        const __m128 column = bc[c];
        __m128 s = _mm_mul_ps(a0, _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 0, 0, 0)));
        s = _mm_add_ps(s, _mm_mul_ps(a1, _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 1, 1, 1))));
        s = _mm_add_ps(s, _mm_mul_ps(a2, _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 2, 2, 2))));
        s = _mm_add_ps(s, _mm_mul_ps(a3, _mm_shuffle_ps(column, column, _MM_SHUFFLE(3, 3, 3, 3))));
        result[c] = s;
    }
    // Stored only after every input was read, so out may be a or b.
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out + 4 * c, result[c]);
#else
    MultiplyMatrices4x4Plain(a, b, out);
#endif
}
