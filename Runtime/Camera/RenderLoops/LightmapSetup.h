#pragma once

#include "Runtime/Math/Vector4.h"

class LightmapSettings;

// The device texture IDs of one lightmap index: the lightmap, the indirect and the third lightmap; zeros past
// the scene's lightmaps.
struct LightmapRecord
{
    int lightmap = 0;
    int indirect = 0;
    int third = 0;
};

LightmapRecord GetLightmapRecord(const LightmapSettings* settings, int lightmapIndex);

// Makes an object's lightmap state current before its pass is set: the lightmap keywords and, when the object
// is lightmapped, the device's lightmap textures, scale and offset and, when asked, the lightmap matrix. True
// when the object is lightmapped. scaleOffset: x scale, y scale, x offset, y offset.
bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset,
                          bool setMatrix);
