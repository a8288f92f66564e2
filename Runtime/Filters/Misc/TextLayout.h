#pragma once

#include <string>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/UTF8.h"

class Font;

// What one layout of screen-space or 3-D text needs, filled by its caller.
struct TextLayoutSettings
{
    float offsetZ = 0.0F;
    SInt16 alignment = 0;       // 0 left, 1 center, 2 right: each line inside the block
    SInt16 anchor = 0;          // 0..8, upper left to lower right: the point of the block placed at the origin
    float characterSize = 1.0F; // font units to layout units
    float lineSpacing = 0.0F;   // times the font's line height
    float tabWidth = 0.0F;      // layout units between tab stops
    bool pixelSnapping = false; // whole units; rectangle fonts only
    int fontSize = 0;
    int fontStyle = 0;
    UTF16String text;
    Font* font = nullptr;
};

// One vertex of laid-out text: position and texture coordinates.
struct TextLayoutVertex
{
    Vector3f position;
    Vector2f uv;
};

// Text laid out in layout units with y up: the block anchored at one of nine points, lines aligned inside it,
// no wrapping. Four vertices per code unit in text order, six indices per visible character.
namespace TextLayout
{
// A null font is the built-in "Arial.ttf".
void SetFont(TextLayoutSettings& settings, Font* font);
Font* ResolveFont(const TextLayoutSettings& settings);
Font* GetDefaultFont();
void SetText(TextLayoutSettings& settings, const std::string& utf8);
float LineHeight(const TextLayoutSettings& settings);
// The next stop strictly right of x; a zero tab width leaves x where it is.
float NextTabStop(const TextLayoutSettings& settings, float x);
void PrepareFont(TextLayoutSettings& settings);
// The width of the line from start (trailing spaces and tabs uncounted) and the index after it.
float MeasureLine(const TextLayoutSettings& settings, size_t start, size_t& next);
AABB ComputeBounds(TextLayoutSettings& settings);
// Room for 4 vertices and 6 indices per code unit; answers the bounds. Without a font nothing is written.
AABB Generate(const TextLayoutSettings& settings, TextLayoutVertex* vertices, UInt16* indices, int& vertexCount,
              int& indexCount);
} // namespace TextLayout
