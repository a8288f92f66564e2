/*
 * Stores a terrain height field and answers height queries. SetHeights copies the samples, or
 * empties the field on bad input. GetHeight clamps the indices and scales a sample to world units.
 * GetInterpolatedHeight maps 0..1 coordinates onto a cell and blends three of its corner samples.
 */
#include "Runtime/Graphics/Heightmap.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kMaxSample = 32766.0F;

// Into 0 .. size - 1 before anything becomes an integer.
float ClampCoordinate(float value, int size)
{
    // NaN and infinities become 0, because clamping a NaN would leave it NaN.
    if (!std::isfinite(value))
        return 0.0F;
    return std::clamp(value, 0.0F, float(std::max(size - 1, 0)));
}
} // namespace

void Heightmap::SetHeights(int width, int height, const std::vector<SInt16>& heights, const Vector3f& scale)
{
    m_Scale = scale;
    // Bad input empties the field, but the new scale is still kept.
    if (width <= 0 || height <= 0 || heights.size() < size_t(width) * size_t(height))
    {
        m_Heights.clear();
        m_Width = m_Height = 0;
        return;
    }
    m_Heights.assign(heights.begin(), heights.begin() + std::ptrdiff_t(size_t(width) * size_t(height)));
    m_Width = width;
    m_Height = height;
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

float Heightmap::GetHeight(int x, int y) const
{
    if (m_Heights.empty())
        return 0.0F;
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    // Column-major order: in a field 4 wide and 3 high, sample (2, 1) sits at 2 * 3 + 1 = 7.
    return float(m_Heights[size_t(x) * size_t(m_Height) + size_t(y)]) * m_Scale.y / kMaxSample;
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    if (m_Heights.empty())
        return 0.0F;
    const float fx = ClampCoordinate(float(m_Width - 1) * u, m_Width);
    const float fy = ClampCoordinate(float(m_Height - 1) * v, m_Height);
    const int ix = int(fx), iy = int(fy);
    const float tx = fx - float(ix), ty = fy - float(iy);
    const float h00 = GetHeight(ix, iy), h10 = GetHeight(ix + 1, iy);
    const float h01 = GetHeight(ix, iy + 1), h11 = GetHeight(ix + 1, iy + 1);
    // Example: with h00 = 0, h10 = 4, h11 = 8, tx = 0.5 and ty = 0.25, tx > ty, so this branch
    // gives 0 + 2 + 1 = 3.
    if (tx > ty)
        return h00 + (h10 - h00) * tx + (h11 - h10) * ty;
    return h00 + (h11 - h01) * tx + (h01 - h00) * ty;
}
