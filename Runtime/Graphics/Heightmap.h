#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

// A terrain height field for height queries (navigation asks it): int16 samples stored column by column, sample
// (x, y) at x * height + y; scale x and z are the world size of one sample step, y the world height of the full
// sample range (32766).
class Heightmap
{
public:
    // heights holds width x height samples; fewer leave the heightmap empty.
    void SetHeights(int width, int height, const std::vector<SInt16>& heights, const Vector3f& scale);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // (scale.x (width - 1), scale.y, scale.z (height - 1)).
    Vector3f GetSize() const;
    // The sample at (x, y), each clamped to the field, in world units; 0 for an empty heightmap.
    float GetHeight(int x, int y) const;
    // u and v from 0 to 1 over the field, clamped (non-finite as 0); each cell is two triangles split along
    // its diagonal.
    float GetInterpolatedHeight(float u, float v) const;

private:
    std::vector<SInt16> m_Heights;
    int m_Width = 0;
    int m_Height = 0;
    Vector3f m_Scale = Vector3f(1.0F, 1.0F, 1.0F);
};
