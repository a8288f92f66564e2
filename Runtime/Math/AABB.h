/*
 * Two forms of the axis-aligned box: AABB keeps the centre and half-size per axis and serializes
 * them as m_Center and then m_Extent, while MinMaxBounds keeps the corners and becomes an AABB by
 * halving their sum and their difference.
 */
#pragma once

#include "Runtime/Math/SerializeType.h"

#include "Runtime/Math/Vector3.h"

// Axis-aligned box as centre and half-size per axis.
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    VEZUD_MATH_SERIALIZE_TYPE("AABB", false)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent)
        : m_Center(center)
        , m_Extent(extent)
    {
    }
    // Centre and extent (0, 0, 0).
    static const AABB zero;
    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }

    // Centre (1, 2, 3) with extent (1, 1, 1) gives min (0, 1, 2) and max (2, 3, 4).
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
};

inline constexpr AABB AABB::zero(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));

// Axis-aligned box as corners.
class MinMaxBounds
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxBounds() = default;
    MinMaxBounds(const Vector3f& min, const Vector3f& max)
        : m_Min(min)
        , m_Max(max)
    {
    }

    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5F; }
    // A box from 0 to 4 gets extent 2 and centre 2; a min above the max gives a negative extent.
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5F; }
    AABB ToAABB() const { return AABB(GetCenter(), GetExtent()); }
};
