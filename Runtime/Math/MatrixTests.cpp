/*
 * Unit tests for the 4x4 float matrix: the multiply kernels, the construction helpers, inversion
 * and the batch and strided transforms. Random inputs come from std::mt19937 generators with fixed
 * seeds, so every run sees the same matrices. Results are checked in two ways. Approximate
 * comparisons are used against a double-precision product or an algebraic identity. Byte-exact
 * memcmp checks are used where two code paths must round identically, such as aliased outputs, the
 * fast kernel against the plain one, and the order of the summation terms.
 */
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Copies the float's bytes into an integer so a test can compare an exact bit pattern, down to the
// lowest mantissa bit; memcpy avoids the aliasing rules a pointer cast would break.
UInt32 Bits(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Fills every entry of m_Data uniformly from [-4, 4); the generator is passed by reference, so
// each call continues its sequence and successive matrices differ.
Matrix4x4f RandomMatrix(std::mt19937& random)
{
    std::uniform_real_distribution<float> distribution(-4.0F, 4.0F);
    Matrix4x4f m;
    for (float& value : m.m_Data)
        value = distribution(random);
    return m;
}

// Textbook product in double, the reference for the kernel.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Sums in double and rounds to float only once, at the store, so the reference is
            // close to the exact product but not bit-equal to the float kernel; hence the
            // tolerance in the comparison.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.Get(r, k)) * double(b.Get(k, c));
            out.Get(r, c) = static_cast<float>(sum);
        }
    return out;
}
} // namespace

TEST(Matrix4x4, ProductMatchesTheReferenceAndAllowsAliasing)
{
    // A fixed seed makes the 50 random pairs the same on every run.
    std::mt19937 random(42);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f a = RandomMatrix(random);
        const Matrix4x4f b = RandomMatrix(random);
        Matrix4x4f separate;
        MultiplyMatrices4x4_VFP(a.m_Data, b.m_Data, separate.m_Data);
        EXPECT_TRUE(CompareApproximately(separate, ReferenceProduct(a, b), 1e-4F));

        Matrix4x4f intoA = a;
        // The output buffer is also the first input; the result must still match the separate
        // product bit for bit, so the kernel may not overwrite an entry of a that it still needs.
        MultiplyMatrices4x4_VFP(intoA.m_Data, b.m_Data, intoA.m_Data);
        Matrix4x4f intoB = b;
        // Same check with the output buffer being the second input.
        MultiplyMatrices4x4_VFP(a.m_Data, intoB.m_Data, intoB.m_Data);
        Matrix4x4f compound = a;
        // operator*= is expected to give exactly the kernel's bits for a * b, not just a close
        // value.
        compound *= b;
        EXPECT_EQ(std::memcmp(intoA.m_Data, separate.m_Data, sizeof(separate.m_Data)), 0);
        EXPECT_EQ(std::memcmp(intoB.m_Data, separate.m_Data, sizeof(separate.m_Data)), 0);
        EXPECT_EQ(std::memcmp(compound.m_Data, separate.m_Data, sizeof(separate.m_Data)), 0);
    }
}

TEST(Matrix4x4, KernelMatchesThePlainProductBitForBit)
{
    std::mt19937 random(7);
    // A wider range than RandomMatrix gives larger products, so a change in the summation order or
    // a fused operation would show up in the low bits.
    std::uniform_real_distribution<float> value(-1000.0F, 1000.0F);
    for (int i = 0; i < 200; ++i)
    {
        Matrix4x4f a, b;
        for (int k = 0; k < 16; ++k)
        {
            a.m_Data[k] = value(random);
            b.m_Data[k] = value(random);
        }
        Matrix4x4f fast, plain;
        // The fast kernel takes matrix pointers and the plain one takes float arrays; byte
        // equality requires the same term order and the same rounding in both, and ASSERT stops at
        // the first mismatching iteration, which is streamed out.
        VFP_Matrix4x4Multiply(&a, &b, &fast);
        MultiplyMatrices4x4Plain(a.m_Data, b.m_Data, plain.m_Data);
        ASSERT_EQ(std::memcmp(fast.m_Data, plain.m_Data, sizeof(fast.m_Data)), 0) << i;

        Matrix4x4f fromIdentity;
        // With the identity on the left, each entry is 1 * a plus products with zero, which add
        // nothing, so the copy of a must be exact.
        VFP_Matrix4x4Multiply(&Matrix4x4f::identity, &a, &fromIdentity);
        ASSERT_EQ(std::memcmp(fromIdentity.m_Data, a.m_Data, sizeof(a.m_Data)), 0) << i;
    }
}

TEST(Matrix4x4, RoundingFollowsTheFixedOrderWithoutFusedMultiplyAdd)
{
    // Product terms 1e8, -1e8, 1 in order give exactly 1.
    Matrix4x4f a, b;
    // Row 0 of a is (1e8, -1e8, 1, 0) and column 0 of b is (1, 1, 1, 0); summed left to right, 1e8
    // - 1e8 = 0 and then + 1 = 1. Adding the 1 to 1e8 first would lose it, because floats near 1e8
    // are spaced 8 apart.
    a.SetZero();
    b.SetZero();
    a.Get(0, 0) = 1e8F;
    a.Get(0, 1) = -1e8F;
    a.Get(0, 2) = 1.0F;
    b.Get(0, 0) = b.Get(1, 0) = b.Get(2, 0) = 1.0F;
    Matrix4x4f out;
    MultiplyMatrices4x4_VFP(a.m_Data, b.m_Data, out.m_Data);
    EXPECT_EQ(out.Get(0, 0), 1.0F);

    // A fused multiply-add would keep the low bits of x * x: 2^-11 + 2^-24 instead of 2^-11.
    Matrix4x4f m;
    // x = 1 + 2^-12, so the exact square is 1 + 2^-11 + 2^-24. As a separate float multiply, that
    // tie rounds to even, 1 + 2^-11, and adding the -1 translation leaves exactly 2^-11.
    const float x = 1.0F + 1.0F / 4096.0F;
    m.m_Data[0] = x;
    m.m_Data[12] = -1.0F;
    EXPECT_EQ(Bits(m.MultiplyPoint3(Vector3f(x, 0.0F, 0.0F)).x), 0x3A000000u);

    // The translation is the first term: 1e8 + -1e8 + 1 is 1; the translation last would give 0.
    Matrix4x4f order;
    // Output x is m_Data[12] + m_Data[0] * x + m_Data[4] * y = 1e8 + -1e8 + 1.
    order.m_Data[0] = -1.0F;
    order.m_Data[4] = 1.0F;
    order.m_Data[12] = 1e8F;
    EXPECT_EQ(order.MultiplyPoint3(Vector3f(1e8F, 1.0F, 0.0F)).x, 1.0F);
}

TEST(Matrix4x4, ConstructionHelpersFollowTheConventions)
{
    const Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1.0F, 2.0F, 3.0F)), 0.7F);
    const Vector3f pos(1.0F, -2.0F, 3.0F);
    const Vector3f scale(2.0F, 3.0F, 4.0F);
    Matrix4x4f t, r, s, trs;
    t.SetTranslate(pos);
    QuaternionToMatrix(q, r);
    s.SetScale(scale);
    // SetTRS must equal t * r * s built with *=, which multiplies on the right, so a point is
    // scaled, then rotated, then translated.
    trs.SetTRS(pos, q, scale);
    Matrix4x4f composed = t;
    composed *= r;
    composed *= s;
    EXPECT_TRUE(CompareApproximately(trs, composed, 1e-5F));

    Matrix4x4f inverse, product;
    // The inverse of a translate-rotate is checked by multiplying it back onto SetTR with the same
    // inputs.
    inverse.SetTRInverse(pos, q);
    Matrix4x4f tr;
    tr.SetTR(pos, q);
    MultiplyMatrices4x4_VFP(inverse.m_Data, tr.m_Data, product.m_Data);
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-5F));

    Matrix4x4f translated = r;
    // Translate and Scale multiply on the right, as r * t and r * s, which is what the expected
    // matrices rebuild.
    translated.Translate(pos);
    Matrix4x4f expected = r;
    expected *= t;
    EXPECT_TRUE(CompareApproximately(translated, expected, 1e-5F));
    Matrix4x4f scaled = r;
    scaled.Scale(scale);
    expected = r;
    expected *= s;
    EXPECT_TRUE(CompareApproximately(scaled, expected, 1e-6F));

    Matrix4x4f perspective;
    // Vertical field of view of 60 degrees, aspect 1.5, near 0.3, far 1000. Entry (1, 1) is 1 /
    // tan(30 degrees) = sqrt(3), and entry (0, 0) divides that by the aspect. Row 3 is (.., -1,
    // 0), so w = -z. Entry (2, 3) is 2nf / (n - f).
    perspective.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    EXPECT_NEAR(perspective.Get(1, 1), 1.7320508F, 1e-6F);
    EXPECT_FLOAT_EQ(perspective.Get(0, 0), perspective.Get(1, 1) / 1.5F);
    EXPECT_EQ(perspective.Get(3, 2), -1.0F);
    EXPECT_EQ(perspective.Get(3, 3), 0.0F);
    EXPECT_FLOAT_EQ(perspective.Get(2, 3), 2.0F * 0.3F * 1000.0F / (0.3F - 1000.0F));

    Matrix4x4f ortho;
    // Left -2, right 2, bottom -1, top 1, near 0, far 10. The corner (2, 1) on the far plane z =
    // -10 maps to (1, 1, 1).
    ortho.SetOrtho(-2.0F, 2.0F, -1.0F, 1.0F, 0.0F, 10.0F);
    Vector3f projected;
    EXPECT_TRUE(ortho.PerspectiveMultiplyPoint3(Vector3f(2.0F, 1.0F, -10.0F), projected));
    EXPECT_TRUE(CompareApproximately(projected, Vector3f(1.0F, 1.0F, 1.0F)));
    // A point with z = 0 gets w = -z = 0 under the perspective, so the projection fails, and the
    // test expects the output set to the zero vector.
    EXPECT_FALSE(perspective.PerspectiveMultiplyPoint3(Vector3f(1.0F, 1.0F, 0.0F), projected));
    EXPECT_EQ(projected, Vector3f(0.0F, 0.0F, 0.0F));
}

TEST(Matrix4x4, Inversion)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i)
    {
        const Matrix4x4f m = RandomMatrix(random);
        Matrix4x4f inverse = m;
        // Input and output are the same matrix, so the in-place path is covered; the loose 1e-3
        // tolerance allows for random matrices far from well conditioned.
        ASSERT_TRUE(InvertMatrix4x4Full(inverse, inverse)); // in place
        Matrix4x4f product = m;
        product *= inverse;
        EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-3F));
    }

    // A zero leading element is fine thanks to pivoting.
    Matrix4x4f permutation;
    permutation.SetZero();
    // Swaps axes 0 with 1 and 2 with 3; its (0, 0) entry is zero, so the inversion must pivot. The
    // inverse of a permutation is its transpose.
    permutation.Get(0, 1) = permutation.Get(1, 0) = permutation.Get(2, 3) = permutation.Get(3, 2) = 1.0F;
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(permutation, inverse));
    Matrix4x4f transposed = permutation;
    EXPECT_TRUE(CompareApproximately(inverse, transposed.Transpose(), 0.0F + 1e-7F));

    // Zeroing column 2 makes the determinant zero, so inversion must fail and leave the output all
    // zeros.
    Matrix4x4f singular = RandomMatrix(random);
    for (int r = 0; r < 4; ++r)
        singular.Get(r, 2) = 0.0F;
    EXPECT_FALSE(InvertMatrix4x4Full(singular, inverse));
    for (float value : inverse.m_Data)
        EXPECT_EQ(value, 0.0F);

    // Affine: det^2 below 1e-25 fails.
    Matrix4x4f tiny, result;
    // Scale 1e-5 per axis gives det = 1e-15 and det^2 = 1e-30, below the 1e-25 limit. Scale 0.1 in
    // the next case gives det^2 = 1e-6, which passes.
    tiny.SetScale(Vector3f(1e-5F, 1e-5F, 1e-5F));
    EXPECT_FALSE(InvertMatrix4x4Affine(tiny, result));
    for (float value : result.m_Data)
        EXPECT_EQ(value, 0.0F);
    Matrix4x4f affine;
    affine.SetTRS(Vector3f(1.0F, 2.0F, 3.0F), AxisAngleToQuaternion(Vector3f::yAxis, 0.3F), Vector3f(0.1F, 0.1F, 0.1F));
    ASSERT_TRUE(InvertMatrix4x4Affine(affine, result));
    Matrix4x4f full;
    ASSERT_TRUE(InvertMatrix4x4Full(affine, full));
    EXPECT_TRUE(CompareApproximately(result, full, 1e-4F));

    Matrix3x3f m3;
    // The inverse of a diagonal scale is the reciprocal per axis, so entry (1, 1) becomes 1 / 4.
    m3.SetScale(Vector3f(2.0F, 4.0F, 8.0F));
    ASSERT_TRUE(m3.Invert());
    EXPECT_FLOAT_EQ(m3.Get(1, 1), 0.25F);
    Matrix3x3f zero;
    zero.SetZero();
    EXPECT_FALSE(zero.InvertTranspose());
    for (float value : zero.m_Data)
        EXPECT_EQ(value, 0.0F);
}

TEST(Matrix4x4, AffineProductsAndStridedTransforms)
{
    std::mt19937 random(3);
    Matrix4x4f a = RandomMatrix(random);
    Matrix4x4f b = RandomMatrix(random);
    for (Matrix4x4f* m : {&a, &b})
    {
        // Row 3 forced to (0, 0, 0, 1) makes both matrices affine, the case MultiplyMatrices3x4 is
        // compared on against the full product.
        m->Get(3, 0) = m->Get(3, 1) = m->Get(3, 2) = 0.0F;
        m->Get(3, 3) = 1.0F;
    }
    Matrix4x4f affine, full = a;
    MultiplyMatrices3x4(a, b, affine);
    full *= b;
    EXPECT_TRUE(CompareApproximately(affine, full, 1e-4F));

    Matrix4x4f base = RandomMatrix(random);
    Matrix4x4f outs[2];
    Matrix4x4f as[2] = {a, b};
    Matrix4x4f bs[2] = {b, a};
    // Each outs[i] is base * as[i] * bs[i]; for i = 1 that is base * b * a, which the expected
    // matrix rebuilds.
    MultiplyMatrixArrayWithBase(base, as, bs, outs, 2);
    Matrix4x4f expected = base;
    expected *= b;
    expected *= a;
    EXPECT_TRUE(CompareApproximately(outs[1], expected, 1e-3F));
    Matrix4x4f inPlace[2] = {a, b};
    // The output array is also the first input array; the results must be byte-identical to the
    // separate outputs.
    MultiplyMatrixArrayWithBase(base, inPlace, bs, inPlace, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(0, std::memcmp(inPlace[i].m_Data, outs[i].m_Data, sizeof(outs[i].m_Data))) << "in place: the same";

    // Interleaved records: a position followed by one unrelated float that must stay untouched.
    struct Record
    {
        Vector3f p;
        float tag;
    };
    Record in[3] = {{Vector3f(1, 2, 3), 7.0F}, {Vector3f(-1, 0, 2), 8.0F}, {Vector3f(0, 5, -2), 9.0F}};
    Record out[3] = {};
    // Both strides are sizeof(Record), so the transform reads and writes only the three floats of
    // each p. Each tag in out stays at the zero it was initialised with.
    TransformPoints3x4(a, &in[0].p, sizeof(Record), &out[0].p, sizeof(Record), 3);
    Vector3f directions[3];
    Vector3f plain[3] = {in[0].p, in[1].p, in[2].p};
    // The 3x3 form applies no translation and must equal MultiplyVector3 exactly; the 3x4 results
    // must equal MultiplyPoint3 exactly.
    TransformPoints3x3(a, plain, directions, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(out[i].p, a.MultiplyPoint3(in[i].p));
        EXPECT_EQ(out[i].tag, 0.0F);
        EXPECT_EQ(directions[i], a.MultiplyVector3(in[i].p));
    }
}
