#pragma once

#include <vector>

#include "Runtime/Graphics/Heightmap.h"
#include "Runtime/Math/Vector3.h"

// A height map placed in the world for the navigation's height query: the world position of its origin corner
// and the height map, null when its asset cannot be found.
struct HeightmapData
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    const Heightmap* heightmap = nullptr;
};

typedef std::vector<HeightmapData> HeightmapDataVector;
