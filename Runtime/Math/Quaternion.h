#pragma once

#include "Runtime/Math/SerializeType.h"

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

// Rotation quaternion (x, y, z, w), w last. The product a * b rotates by b first, then by a.
class Quaternionf
{
public:
    float x, y, z, w;

    VEZUD_MATH_SERIALIZE_TYPE("Quaternionf", true)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    constexpr Quaternionf()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
        , w(1.0F)
    {
    }
    constexpr Quaternionf(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    static constexpr Quaternionf identity() { return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F); }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    // Divided by its 4D length; no zero guard (see QuaternionNormalizeSafe).
    Quaternionf& Normalize();
};

inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
inline Quaternionf& Quaternionf::Normalize()
{
    *this = ::Normalize(*this);
    return *this;
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// The inverse of a rotation.
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}

// Identity when the 4D length is below the vector epsilon.
Quaternionf QuaternionNormalizeSafe(const Quaternionf& q);
// (axis * sin(angle / 2), cos(angle / 2)); the axis is not normalised.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);
// (axis * sin(angle / 2) / |axis|, cos(angle / 2)); the identity when the axis is not longer than 1e-6.
Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle);
// Normalised lerp along the shorter arc; t is not clamped.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);

// q is not normalised first.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// Quaternion of a rotation matrix, normalised.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);

// Euler angles in radians: turned about z, then x, then y.
Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
// False at the two gimbal poles, where usable angles are still written.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
// Each angle wrapped once into about [-0.0001, 2 pi - 0.0001].
void MakePositive(Vector3f& euler);

// Unit inputs expected.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// Identity when either vector is shorter than the vector epsilon; both normalised otherwise.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);

// False (output untouched) when the rotation is undefined.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);
