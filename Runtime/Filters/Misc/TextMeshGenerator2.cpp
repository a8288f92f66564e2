/*
 * Caches built text meshes keyed by text, font, alignment, wrap width, tab size, font size and
 * style. Acquire returns a matching entry or builds and stores a new one, and both Acquire and
 * DrawMesh record the current frame. ExpireUnused deletes entries idle for kFramesKept frames and
 * DiscardAll deletes all, so a reference from Acquire lasts only until one of them removes its
 * entry. Build lays the text out with y growing one line height per line, wraps at word
 * boundaries, aligns each line about x = 0 and records a caret per code unit plus one for the end.
 * ComputeTextOrigin places that layout inside a rectangle for drawing and caret queries.
 */
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr UInt32 kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
constexpr int kHideAndDontSave = 13;

// Never freed: entries left at exit stay reachable, and their meshes are not destroyed after the engine.
std::vector<TextMeshGenerator2*>& Cache()
{
    // Reached through a pointer that is never deleted, so the vector outlives static destruction.
    static std::vector<TextMeshGenerator2*>* s_Cache = new std::vector<TextMeshGenerator2*>();
    return *s_Cache;
}

PPtr<Font> s_DefaultFont;

// Rounds half up; glyph metrics, line height and kerning are all snapped to whole units through
// it.
float Round(float value)
{
    return std::floor(value + 0.5F);
}

// The next tab stop strictly right of x; a zero tab width leaves the pen where it is.
float NextTabStop(float x, float tabSize)
{
    if (tabSize == 0.0F)
        return x;
    return tabSize * (std::floor(x / tabSize) + 1.0F);
}
} // namespace

Font* TextMeshGenerator2::GetDefaultFont()
{
    Font* font = s_DefaultFont;
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        s_DefaultFont = PPtr<Font>(font);
    }
    return font;
}

// Later GetDefaultFont calls return this font until it is replaced; a null here makes the next
// call look up the built-in font again.
void TextMeshGenerator2::SetDefaultFontForTests(Font* font)
{
    s_DefaultFont = PPtr<Font>(font);
}

TextMeshGenerator2& TextMeshGenerator2::Acquire(const UTF16Buffer& text, Font* font, int alignment, float wrapWidth,
                                                float tabSize, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultFont();
    bool dropped = false;
    // Non-dynamic fonts ignore size and style, so the overrides are zeroed before the lookup and
    // such a request shares the entry of a plain one. The warning is given only when a new entry
    // is built, so a cache hit is silent.
    if (font != nullptr && !font->IsDynamic() && (fontSize != 0 || fontStyle != 0))
    {
        dropped = true;
        fontSize = 0;
        fontStyle = 0;
    }
    const SInt32 fontID = font != nullptr ? font->GetInstanceID() : 0;
    // Linear search with exact float comparison of wrap width and tab size and a full text
    // comparison.
    for (TextMeshGenerator2* entry : Cache())
        if (entry->m_Font.GetInstanceID() == fontID && entry->m_Alignment == alignment &&
            entry->m_WrapWidth == wrapWidth && entry->m_TabSize == tabSize && entry->m_Text == text &&
            entry->m_FontSize == fontSize && entry->m_FontStyle == fontStyle)
        {
            entry->m_LastUsedFrame = Font::GetCurrentFrame();
            return *entry;
        }
    if (dropped)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator2* entry = new TextMeshGenerator2(text, font, alignment, wrapWidth, tabSize, fontSize, fontStyle);
    entry->Build();
    Cache().push_back(entry);
    return *entry;
}

TextMeshGenerator2::TextMeshGenerator2(const UTF16Buffer& text, Font* font, int alignment, float wrapWidth,
                                       float tabSize, int fontSize, int fontStyle)
    : m_WrapWidth(wrapWidth)
    , m_Alignment(alignment)
    , m_TabSize(tabSize)
    , m_Font(font)
    , m_FontSize(fontSize)
    , m_FontStyle(fontStyle)
{
    m_Text.CopyFrom(text);
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    // The mesh may have gone with the objects of the engine already.
    if (m_Mesh != nullptr && InstanceIDToObject(m_MeshID) == m_Mesh)
        Object::DestroyLocked(m_Mesh);
}

// Walks backwards so erasing an entry does not skip the next one; an entry idle exactly
// kFramesKept frames is deleted.
void TextMeshGenerator2::ExpireUnused()
{
    std::vector<TextMeshGenerator2*>& cache = Cache();
    const SInt64 now = Font::GetCurrentFrame();
    for (size_t i = cache.size(); i-- > 0;)
        if (now - SInt64(cache[i]->m_LastUsedFrame) >= kFramesKept)
        {
            delete cache[i];
            cache.erase(cache.begin() + SInt64(i));
        }
}

void TextMeshGenerator2::DiscardAll()
{
    std::vector<TextMeshGenerator2*>& cache = Cache();
    while (!cache.empty())
    {
        delete cache.back();
        cache.pop_back();
    }
}

size_t TextMeshGenerator2::GetCacheSize()
{
    return Cache().size();
}

Font* TextMeshGenerator2::ResolveFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : GetDefaultFont();
}

// Lines are aligned about x = 0: column 0 leaves them, centre shifts them by floor(0.5 - width /
// 2) and right by -width. Example: a centred width of 9 shifts by -4, a width of 10 by -5. The
// range is inclusive, and an empty range does nothing.
void TextMeshGenerator2::AlignLine(float width, int first, int last)
{
    const int column = m_Alignment % 3;
    if (column == 0 || first > last)
        return;
    const float dx = column == 1 ? std::floor(0.5F - width * 0.5F) : -width;
    ShiftGlyphs(first, last, dx, 0.0F);
}

// Moves the four vertices and the caret of each index from first through last inclusive; both
// buffers must already cover that range.
void TextMeshGenerator2::ShiftGlyphs(int first, int last, float dx, float dy)
{
    StrideIterator<Vector3f> positions = m_Mesh->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelVertex);
    for (int i = first; i <= last; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            Vector3f& p = positions[size_t(i) * 4 + size_t(k)];
            p.x += dx;
            p.y += dy;
        }
        m_Carets[size_t(i)].x += dx;
        m_Carets[size_t(i)].y += dy;
    }
}

void TextMeshGenerator2::Build()
{
    // Created once per entry; cleared on every build.
    if (m_Mesh == nullptr)
    {
        m_Mesh = ProduceObject<Mesh>();
        m_Mesh->ResetToDefaults();
        m_Mesh->OnAfterLoad(kInstantiateOrCreateFromCode);
        m_Mesh->SetHideFlags(kHideAndDontSave);
        m_MeshID = m_Mesh->GetInstanceID();
    }
    m_Mesh->Clear();
    m_TextRect = Rectf();
    Font* font = ResolveFont();
    // Without a font the entry keeps an empty mesh and one caret at the origin, so caret queries
    // still find an element.
    if (font == nullptr)
    {
        m_Carets.assign(1, Vector2f(0.0F, 0.0F));
        return;
    }
    const UInt16* text = m_Text.GetUnits();
    const int length = m_Text.GetLength();
    font->PrepareText(text, length, m_FontSize, m_FontStyle);

    // n caps the code units laid out so that 4 * (n + 1) vertices fit 16-bit indices; past 65535
    // the count becomes kMaxCharacters. The extra slot at index n is the end of the text, with its
    // own caret and empty quad. Example: 10 code units give 44 vertices, 11 carets and room for 60
    // indices.
    const int n = 4 * (SInt64(length) + 1) <= 65535 ? length : int(kMaxCharacters);
    const UInt32 vertexCount = UInt32(n + 1) * 4;
    m_Mesh->ResizeVertices(vertexCount, kTextChannels);
    m_Carets.resize(size_t(n) + 1);
    std::vector<UInt16> indices(size_t(n) * 6);
    UInt16* const quadIndices = indices.data();
    size_t indexCount = 0;

    // The glyphs of the codes below 256, looked up once a build.
    struct Glyph
    {
        float x, y, width, height, advance;
        Rectf uv;
        bool flipped;
    };
    Glyph glyphs[256];
    bool known[256] = {};
    Glyph other;
    // Codes below 256 are looked up once per build and kept. Others are looked up again each time
    // into one shared slot, so that reference holds only until the next such lookup. All metrics
    // are rounded to whole units.
    auto glyphOf = [&](int c) -> const Glyph&
    {
        if (c < 256 && known[c])
            return glyphs[c];
        Glyph& glyph = c < 256 ? glyphs[c] : other;
        Rectf vert;
        font->LookupGlyph(c, m_FontSize, m_FontStyle, vert, glyph.uv, glyph.flipped);
        glyph.x = Round(vert.x);
        glyph.y = Round(vert.y);
        glyph.width = Round(vert.width);
        glyph.height = Round(vert.height);
        glyph.advance = Round(font->GetAdvance(c, m_FontSize, m_FontStyle));
        if (c < 256)
            known[c] = true;
        return glyph;
    };

    const VertexData& data = m_Mesh->GetVertexData();
    StrideIterator<Vector3f> positions = data.GetChannelBegin<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector2f> uvs = data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord0);
    // Collapses a code unit's four vertices to one point with zero uv; spaces, tabs, line feeds
    // and the end slot get no indices.
    auto placeEmpty = [&](int i, float px, float py)
    {
        for (int k = 0; k < 4; ++k)
        {
            positions[size_t(i) * 4 + size_t(k)] = Vector3f(px, py, 0.0F);
            uvs[size_t(i) * 4 + size_t(k)] = Vector2f(0.0F, 0.0F);
        }
    };

    const float h = Round(font->GetLineHeight(m_FontSize));
    // A wrap width of 0 turns wrapping off.
    const bool wrap = m_WrapWidth != 0.0F;
    const bool kerning = font->HasKerningPairs();
    const int ownSize = font->GetFontSize();
    const float spaceAdvance = font->GetAdvance(' ', m_FontSize, m_FontStyle);
    // x is the pen. lineWidth is the line's width up to its last visible character or tab stop.
    // whitespace is the advance of spaces since the last visible character, and visibleEnd is the
    // pen where that run began. wordStartX and wordWidth are the current word's start and advance.
    // lineStart and wordStart are code-unit indices.
    float x = 0.0F, y = 0.0F, lineWidth = 0.0F, widest = 0.0F, whitespace = 0.0F, visibleEnd = 0.0F;
    float wordStartX = 0.0F, wordWidth = 0.0F;
    int lineStart = 0, wordStart = 0;

    for (int i = 0; i <= n; ++i)
    {
        // Each caret is the pen before its code unit, taken before any wrap moves it.
        m_Carets[size_t(i)] = Vector2f(x, y);
        const int c = i == n ? -1 : text[i];
        // The line feed or end slot is aligned with its own line, so the caret at the line's end
        // moves with it. The line height is added for the end slot too, so y ends at the line
        // count times h.
        if (c == -1 || c == '\n')
        {
            placeEmpty(i, x, y);
            AlignLine(lineWidth, lineStart, i);
            y += h;
            x = 0.0F;
            whitespace = 0.0F;
            widest = std::max(widest, lineWidth);
            lineWidth = 0.0F;
            lineStart = wordStart = i + 1;
        }
        else if (c == ' ')
        {
            placeEmpty(i, x, y);
            const float a = spaceAdvance;
            // Only the first space of a run marks where the visible text ended.
            if (whitespace == 0.0F)
                visibleEnd = x;
            x += a;
            whitespace += a;
            wordStartX = x;
            wordWidth = 0.0F;
            wordStart = i + 1;
        }
        else if (c == '\t')
        {
            if (whitespace == 0.0F)
                visibleEnd = x;
            const float stop = NextTabStop(x, m_TabSize);
            // A tab past the wrap width breaks the line before it and lands on the first stop of
            // the new line; its caret stays where it was taken, on the old line.
            if (wrap && stop > m_WrapWidth)
            {
                AlignLine(lineWidth, lineStart, i - 1);
                widest = std::max(widest, lineWidth);
                y += h;
                x = m_TabSize;
                lineWidth = m_TabSize;
                lineStart = wordStart = i + 1;
                whitespace = 0.0F;
                placeEmpty(i, x, y);
            }
            else
            {
                // The line width runs to the stop, so spaces before a tab count, and the tab
                // starts a new word.
                x = stop;
                lineWidth = stop;
                whitespace = 0.0F;
                wordWidth = 0.0F;
                wordStartX = stop;
                placeEmpty(i, stop, y);
                wordStart = i + 1;
            }
        }
        else
        {
            const Glyph& glyph = glyphOf(c);
            const float vx = glyph.x, vy = glyph.y, vw = glyph.width, vh = glyph.height;
            const float a = glyph.advance;
            const Rectf& uv = glyph.uv;
            const bool flipped = glyph.flipped;
            float k = 0.0F;
            // Kerning values are in the font's own size and are scaled to the requested size when
            // both are set: -2 at size 16, asked for at size 24, becomes -3.
            if (kerning && i > 0 && font->MayKernInto(UInt16(c)) && font->FindKerning(text[i - 1], UInt16(c), k))
            {
                if (m_FontSize != 0 && ownSize != 0)
                    k = Round(float(m_FontSize) * k / float(ownSize));
                x += k;
            }
            const size_t v = size_t(i) * 4;
            // The quad hangs down from y by the glyph's offset and height.
            positions[v + 0] = Vector3f(x + vx, y - vy, 0.0F);
            positions[v + 1] = Vector3f(x + vx + vw, y - vy, 0.0F);
            positions[v + 2] = Vector3f(x + vx + vw, y - (vy + vh), 0.0F);
            positions[v + 3] = Vector3f(x + vx, y - (vy + vh), 0.0F);
            uvs[v + 1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
            uvs[v + 3] = Vector2f(uv.x, uv.y);
            // Corners 1 and 3 keep their uv; flipped swaps the uv of corners 0 and 2.
            uvs[flipped ? v + 2 : v + 0] = Vector2f(uv.x, uv.y + uv.height);
            uvs[flipped ? v + 0 : v + 2] = Vector2f(uv.x + uv.width, uv.y);
            const UInt16 base = UInt16(v);
            UInt16* quad = quadIndices + indexCount;
            quad[0] = UInt16(base + 1);
            quad[1] = UInt16(base + 2);
            quad[2] = base;
            quad[3] = UInt16(base + 2);
            quad[4] = UInt16(base + 3);
            quad[5] = base;
            indexCount += 6;

            // The quad is already written, so the move below includes this character. Example with
            // wrap width 10, letters advancing 2 and a space 1, "aaa aa": the second word starts
            // at 7, and its second letter at 9 would end at 11. The first line is aligned with
            // width 6 over indices 0 to 3, indices 4 and 5 move by -7 and down one line, and the
            // pen goes to 2, then to 4 after this letter.
            if (wrap && x + a > m_WrapWidth)
            {
                // A word that began the line breaks inside, before this character.
                if (wordStart == lineStart)
                {
                    // Only this character moves; the earlier ones stay, and the line left behind
                    // ends at the pen.
                    wordStart = i;
                    wordWidth = 0.0F;
                    visibleEnd = x;
                    wordStartX = x;
                }
                AlignLine(visibleEnd, lineStart, wordStart - 1);
                ShiftGlyphs(wordStart, i, -wordStartX, h);
                y += h;
                x -= wordStartX;
                whitespace = 0.0F;
                wordStartX = 0.0F;
                // The line left behind ends at its visible end; the moved word starts the next one.
                widest = std::max(widest, visibleEnd);
                lineWidth = wordWidth;
                lineStart = wordStart;
            }
            x += a;
            wordWidth += a;
            lineWidth += whitespace + a;
            whitespace = 0.0F;
        }
    }

    // The rectangle's x follows the alignment column so it covers the aligned lines; its height is
    // the accumulated y.
    const float width = Round(widest);
    const int column = m_Alignment % 3;
    m_TextRect = Rectf(column == 0 ? 0.0F : column == 1 ? -Round(widest * 0.5F) : -width, 0.0F, width, y);
    // Every quad's indices are its own four vertices, quads in text order: the range and the bounds come from
    // the quads.
    // A quad's first and third corners are opposite.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t q = 0; q < indexCount; q += 6)
    {
        // The third index of each quad is its base vertex.
        const size_t base = quadIndices[q + 2];
        const Vector3f& a = positions[base];
        const Vector3f& c = positions[base + 2];
        minX = std::min(minX, std::min(a.x, c.x));
        maxX = std::max(maxX, std::max(a.x, c.x));
        minY = std::min(minY, std::min(a.y, c.y));
        maxY = std::max(maxY, std::max(a.y, c.y));
    }
    const MinMaxBounds bounds(Vector3f(minX, minY, 0.0F), Vector3f(maxX, maxY, 0.0F));
    // Quads come in rising vertex order, so the range runs from the first quad's base to four past
    // the last quad's base, which is the index four from the end. Example: quads at bases 0 and 8
    // with a space between them use 12 vertices. Text with no visible character gets an empty
    // range and the zero box.
    const UInt32 firstVertex = indexCount != 0 ? quadIndices[2] : 0;
    const UInt32 usedVertices = indexCount != 0 ? UInt32(quadIndices[indexCount - 4]) + 4 - firstVertex : 0;
    m_Mesh->SetTriangles16WithRange(quadIndices, UInt32(indexCount), 0, firstVertex, usedVertices,
                                    indexCount != 0 ? bounds.ToAABB() : AABB::zero);
    m_Mesh->SetChannelsDirty(kTextChannels, true);
}

// x is the rectangle's left edge, centre or right edge by the alignment column, matching lines
// aligned about x = 0. y is the top, the middle less half the text height, or the bottom less the
// text height by the row; rows past 2 use the top. Example: a middle row in a rectangle from y 0,
// 100 high, holding 30 of text gives 35.
Vector2f TextMeshGenerator2::ComputeTextOrigin(const Rectf& rect) const
{
    const float height = m_TextRect.height;
    Vector2f origin;
    switch (m_Alignment % 3)
    {
    case 1:
        origin.x = Round(rect.x + rect.width * 0.5F);
        break;
    case 2:
        origin.x = Round(rect.x + rect.width);
        break;
    default:
        origin.x = Round(rect.x);
        break;
    }
    switch (m_Alignment / 3)
    {
    case 1:
        origin.y = std::floor(0.5F + (rect.y + (rect.y + rect.height) - height) * 0.5F);
        break;
    case 2:
        origin.y = Round(rect.y + rect.height - height);
        break;
    default:
        origin.y = Round(rect.y);
        break;
    }
    return origin;
}

Vector2f TextMeshGenerator2::CaretPosition(const Rectf& rect, int index) const
{
    const int last = int(m_Carets.size()) - 1;
    // Out-of-range indices clamp to the first or last caret; Build leaves at least one.
    const Vector2f caret = m_Carets[size_t(std::clamp(index, 0, std::max(last, 0)))];
    const Vector2f origin = ComputeTextOrigin(rect);
    return Vector2f(caret.x + origin.x, caret.y + origin.y);
}

// Binary search that relies on carets in text order, by line and then by x, with a caret's line
// spanning y to y + h. On the right line, the point must lie between the midpoints to the
// neighbouring carets. A neighbour on another line counts as ±10000, so a line's last caret takes
// the rest of the line. With no hit the result is max(hi, 0): a point below every line gives the
// last caret, and one above gives 0.
int TextMeshGenerator2::CaretIndexAt(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f origin = ComputeTextOrigin(rect);
    const Vector2f p(point.x - origin.x, point.y - origin.y);
    Font* font = ResolveFont();
    const float h = font != nullptr ? Round(font->GetLineHeight(m_FontSize)) : 0.0F;
    const int count = int(m_Carets.size());
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi)
    {
        const int mid = lo + (hi - lo) / 2;
        const Vector2f& caret = m_Carets[size_t(mid)];
        if (caret.y <= p.y - h)
        {
            lo = mid + 1;
            continue;
        }
        if (p.y < caret.y)
        {
            hi = mid - 1;
            continue;
        }
        const Vector2f& next = m_Carets[size_t(mid + 1 < count ? mid + 1 : mid)];
        const float right = (caret.x + (next.y == caret.y ? next.x : 10000.0F)) * 0.5F;
        if (p.x > right)
        {
            lo = mid + 1;
            continue;
        }
        const Vector2f& previous = m_Carets[size_t(mid > 0 ? mid - 1 : 0)];
        const float left = (caret.x + (previous.y == caret.y ? previous.x : -10000.0F)) * 0.5F;
        if (p.x < left)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    return std::max(hi, 0);
}

void TextMeshGenerator2::DrawMesh(const ChannelAssigns& channels)
{
    // Drawing counts as use, so an entry drawn every frame is not expired.
    m_LastUsedFrame = Font::GetCurrentFrame();
    if (m_Mesh != nullptr)
        DrawMeshSubset(channels, *m_Mesh, 0);
}
