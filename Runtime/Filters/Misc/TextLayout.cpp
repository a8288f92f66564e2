/*
 * Measures unwrapped text held in TextLayoutSettings and builds its quads. MeasureBlock walks the
 * text one line at a time through MeasureLine to find the widest line and the line count, then
 * places the block's top-left corner from the anchor. Generate starts its pen at that corner and
 * shifts each line by its alignment. It writes degenerate quads for spaces, tabs and line feeds
 * and real quads for the rest, and returns the box BlockBounds makes from the same block.
 * ComputeBounds prepares the font before measuring; Generate leaves that to its caller.
 */
#include "Runtime/Filters/Misc/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Serialize/ResourceManager.h"

namespace
{
// Filled by the first GetDefaultFont call that finds it empty, then reused.
PPtr<Font> s_DefaultFont;

struct Block
{
    float width = 0.0F;  // the widest line
    float height = 0.0F; // line height times the lines
    float x0 = 0.0F;     // the top-left corner
    float y0 = 0.0F;
};

Block MeasureBlock(const TextLayoutSettings& settings)
{
    Block block;
    int lines = 0;
    size_t index = 0;
    const size_t length = settings.text.size();
    while (index < length)
    {
        size_t next = index;
        block.width = std::max(block.width, TextLayout::MeasureLine(settings, index, next));
        index = next;
        ++lines;
    }
    block.height = TextLayout::LineHeight(settings) * float(lines);
    const int anchor = settings.anchor;
    const int column = anchor >= 0 ? anchor % 3 : 0;
    const int row = anchor >= 0 ? anchor / 3 : 0;
    block.x0 = column == 1 ? -block.width * 0.5F : column == 2 ? -block.width : 0.0F;
    block.y0 = row == 1 ? block.height * 0.5F : row == 2 ? block.height : 0.0F;
    return block;
}

// The box runs down from the corner by the block height and right by its width, flat at z: corner
// (-5, 2), width 10 and height 4 give (-5, -2) to (5, 2).
AABB BlockBounds(const Block& block, float z)
{
    const Vector3f min(block.x0, block.y0 - block.height, z);
    const Vector3f max(block.x0 + block.width, block.y0, z);
    return MinMaxBounds(min, max).ToAABB();
}

// Rounds half up: 2.5 becomes 3 and -2.5 becomes -2.
float Snap(float value)
{
    return std::floor(value + 0.5F);
}
} // namespace

Font* TextLayout::GetDefaultFont()
{
    Font* font = s_DefaultFont;
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        s_DefaultFont = PPtr<Font>(font);
    }
    return font;
}

// The fallback is stored at once, so a null font becomes the default when set; ResolveFont falls
// back again if the field is null later.
void TextLayout::SetFont(TextLayoutSettings& settings, Font* font)
{
    settings.font = font != nullptr ? font : GetDefaultFont();
}

Font* TextLayout::ResolveFont(const TextLayoutSettings& settings)
{
    return settings.font != nullptr ? settings.font : GetDefaultFont();
}

// Generate counts per UTF-16 code unit, so a character outside the basic plane takes eight
// vertices.
void TextLayout::SetText(TextLayoutSettings& settings, const std::string& utf8)
{
    UTF8StringToUTF16(utf8, settings.text);
}

// With no font the height is zero, and the settings' default line spacing of 0 also stacks every
// line on the first. Example: a font line height of 2, spacing 1 and character size 1 give 2.
float TextLayout::LineHeight(const TextLayoutSettings& settings)
{
    Font* font = ResolveFont(settings);
    const float fontHeight = font != nullptr ? font->GetLineHeight(settings.fontSize) : 0.0F;
    return settings.lineSpacing * fontHeight * settings.characterSize;
}

// Example with width 4: x = 3 gives 4, x = 4 gives 8 and x = -1 gives 0.
float TextLayout::NextTabStop(const TextLayoutSettings& settings, float x)
{
    const float width = settings.tabWidth;
    if (width == 0.0F)
        return x;
    return width * (std::floor(x / width) + 1.0F);
}

void TextLayout::PrepareFont(TextLayoutSettings& settings)
{
    if (Font* font = ResolveFont(settings))
        font->PrepareText(settings.text.data(), int(std::min<size_t>(settings.text.size(), 0x7fffffff)),
                          settings.fontSize, settings.fontStyle);
}

// A start on a line feed or past the end is an empty line: width 0, and next is one past start.
// Otherwise tab stops are counted from the line's own start, not from the block's edge.
float TextLayout::MeasureLine(const TextLayoutSettings& settings, size_t start, size_t& next)
{
    const size_t length = settings.text.size();
    if (start >= length || settings.text[start] == '\n')
    {
        next = start + 1;
        return 0.0F;
    }
    // The pending run of spaces and tabs is in layout units, so the measure ends where the generated pen does.
    Font* font = ResolveFont(settings);
    const float size = settings.characterSize;
    float committed = 0.0F;
    float pending = 0.0F;
    size_t i = start;
    for (; i < length && settings.text[i] != '\n'; ++i)
    {
        const UInt16 c = settings.text[i];
        if (c == '\t')
            pending = NextTabStop(settings, committed + pending) - committed;
        else if (c == ' ')
            pending += (font != nullptr ? font->GetAdvance(' ', settings.fontSize, settings.fontStyle) : 0.0F) * size;
        else
        {
            const float advance = font != nullptr ? font->GetAdvance(c, settings.fontSize, settings.fontStyle) : 0.0F;
            committed += advance * size + pending;
            pending = 0.0F;
        }
    }
    // Skips the line feed; at the end of the text next is length + 1, which still stops
    // MeasureBlock's loop.
    next = i + 1;
    return committed;
}

// Settings are taken by reference only for PrepareFont; the box equals the one Generate returns
// for the same settings.
AABB TextLayout::ComputeBounds(TextLayoutSettings& settings)
{
    PrepareFont(settings);
    return BlockBounds(MeasureBlock(settings), settings.offsetZ);
}

// Counts are zeroed before the font check, so a missing font still reports zero vertices and
// indices. Indices are 16-bit, so the vertex count must stay within 65535.
AABB TextLayout::Generate(const TextLayoutSettings& settings, TextLayoutVertex* vertices, UInt16* indices,
                          int& vertexCount, int& indexCount)
{
    vertexCount = 0;
    indexCount = 0;
    Font* font = ResolveFont(settings);
    if (font == nullptr)
        return AABB::zero;
    const Block block = MeasureBlock(settings);
    // Grid fonts are never snapped, whatever the setting.
    const bool snapping = settings.pixelSnapping && !font->IsGridFont();
    const float size = settings.characterSize;
    const float z = settings.offsetZ;
    const float lineHeight = LineHeight(settings);
    const bool kerning = font->HasKerningPairs();
    const UTF16String& text = settings.text;
    float x = block.x0;
    float y = block.y0;
    bool lineStart = true;

    // Snapping rounds each corner's x and y; z and uv are kept as given.
    auto put = [&](float px, float py, float u, float v)
    {
        TextLayoutVertex& vertex = vertices[vertexCount++];
        vertex.position = snapping ? Vector3f(Snap(px), Snap(py), z) : Vector3f(px, py, z);
        vertex.uv = Vector2f(u, v);
    };
    for (size_t i = 0; i < text.size(); ++i)
    {
        const UInt16 c = text[i];
        // At the first code unit of each line the line is measured and the pen moved by its slack:
        // half for centre, all of it for right. Example: a block 10 wide with a 6-wide centred
        // line starts that line at -5 + 2 = -3. A line feed at a line's start skips this, so an
        // empty line is never measured.
        if (lineStart && c != '\n')
        {
            size_t next = i;
            const float width = MeasureLine(settings, i, next);
            if (settings.alignment == 1)
                x += (block.width - width) * 0.5F;
            else if (settings.alignment == 2)
                x += block.width - width;
            lineStart = false;
        }
        // A space gets four vertices at the pen but no indices, then the pen moves by the space
        // advance.
        if (c == ' ')
        {
            for (int k = 0; k < 4; ++k)
                put(x, y, 0.0F, 0.0F);
            x += font->GetAdvance(' ', settings.fontSize, settings.fontStyle) * size;
        }
        else if (c == '\t')
        {
            // Stops are counted from the block's left edge, and the vertices go at the stop.
            // Example: with anchor 2 and a block 6 wide, x0 is -6, and a tab after a 3-wide 'c'
            // moves the pen from x0 + 3 to x0 + 4.
            x = block.x0 + NextTabStop(settings, x - block.x0);
            for (int k = 0; k < 4; ++k)
                put(x, y, 0.0F, 0.0F);
        }
        else if (c == '\n')
        {
            // The feed's vertices sit at the start of the next line, so a final line feed still
            // writes four vertices below the block.
            y -= lineHeight;
            x = block.x0;
            for (int k = 0; k < 4; ++k)
                put(block.x0, y, 0.0F, 0.0F);
            lineStart = true;
        }
        else
        {
            Rectf vert, uv;
            bool flipped = false;
            font->LookupGlyph(c, settings.fontSize, settings.fontStyle, vert, uv, flipped);
            vert = Rectf(vert.x * size, vert.y * size, vert.width * size, vert.height * size);
            float offset = 0.0F;
            // Kerning pairs with whatever code unit came before, a space or line feed included,
            // and the offset is scaled like the glyph.
            if (kerning && i > 0 && font->FindKerning(text[i - 1], c, offset))
                x += size * offset;
            const UInt16 first = UInt16(vertexCount);
            // Corners go lower left, lower right, upper right, upper left with y up; flipped swaps
            // the uv of corners 0 and 2 and leaves 1 and 3.
            put(x + vert.x, y + vert.y, flipped ? uv.x + uv.width : uv.x, flipped ? uv.y : uv.y + uv.height);
            put(x + vert.x + vert.width, y + vert.y, uv.x + uv.width, uv.y + uv.height);
            put(x + vert.x + vert.width, y + vert.y + vert.height, flipped ? uv.x : uv.x + uv.width,
                flipped ? uv.y + uv.height : uv.y);
            put(x + vert.x, y + vert.y + vert.height, uv.x, uv.y);
            // Two triangles, (1, 2, 0) and (2, 3, 0), share the diagonal from corner 0 to corner
            // 2.
            const UInt16 quad[6] = {UInt16(first + 1), UInt16(first + 2), first,
                                    UInt16(first + 2), UInt16(first + 3), first};
            std::copy(quad, quad + 6, indices + indexCount);
            indexCount += 6;
            // The pen moves by the font's advance, not the glyph's width; with snapping it is
            // rounded after every visible character.
            x += font->GetAdvance(c, settings.fontSize, settings.fontStyle) * size;
            if (snapping)
                x = Snap(x);
        }
    }
    // The bounds come from the measured block, not from the glyph quads.
    return BlockBounds(block, z);
}
