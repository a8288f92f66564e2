/*
 * Draws and measures GUI styles: it picks the style state for a control's hover, active, on and
 * focus flags, lays out text and image inside the padded rect, and draws background, content,
 * caret and selection with the GUI clip materials. Shared settings (GUI enabled, three tint
 * colors, the default font and the current clip rect) live in one function-local struct that each
 * draw reads. Text goes through TextMeshGenerator2 meshes from GetTextMesh, which layout, the size
 * queries and the caret queries all share. DrawGUIText renders such a mesh under a temporary view
 * matrix and restores the device's matrices afterwards.
 */
#include "Runtime/GUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIStyleResources.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Process-wide draw settings; ResetGlobals restores these defaults.
struct GUIStyleGlobals
{
    bool enabled = true;
    ColorRGBAf color{1.0F, 1.0F, 1.0F, 1.0F};
    ColorRGBAf backgroundColor{1.0F, 1.0F, 1.0F, 1.0F};
    ColorRGBAf contentColor{1.0F, 1.0F, 1.0F, 1.0F};
    PPtr<Font> defaultFont;
    Rectf clipRect;
};

GUIStyleGlobals& Globals()
{
    static GUIStyleGlobals s_Globals;
    return s_Globals;
}

constexpr float kTabSize = 16.0F;

// Rounds to the nearest whole pixel, halves upward: 2.5 gives 3, -2.5 gives -2.
float Snap(float value)
{
    return std::floor(value + 0.5F);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Disabled GUI draws at half alpha.
ColorRGBAf Faded(ColorRGBAf color)
{
    if (!Globals().enabled)
        color.a *= 0.5F;
    return color;
}

// A state takes part in the choice only when it has a background texture; a state with only a text
// color is passed over.
bool Counts(const GUIStyleState& state)
{
    return state.background.Get() != nullptr;
}

// Unscaled image size; zero without an image or for text-only styles.
Vector2f ImageSize(const GUIContent& content, int imagePosition)
{
    if (content.image == nullptr || imagePosition == GUIStyle::kTextOnly)
        return Vector2f(0.0F, 0.0F);
    return Vector2f(float(content.image->GetImageWidth()), float(content.image->GetImageHeight()));
}

// The fit of an image into the space left: clamped to [0, 1]; no image gives 0.
float FitScale(float width, float height, float imageWidth, float imageHeight)
{
    if (imageWidth <= 0.0F || imageHeight <= 0.0F)
        return 0.0F;
    // Example: 50 by 40 left for a 100 by 20 image gives min(0.5, 2) = 0.5, so 50 by 10; the clamp
    // never enlarges an image.
    return std::clamp(std::min(width / imageWidth, height / imageHeight), 0.0F, 1.0F);
}

// Looked up at each use: an ordinary name gets a new ID with every engine start.
int MainTexID()
{
    return ShaderLab::PropertyNameToID("_MainTex");
}

int ColorID()
{
    return ShaderLab::PropertyNameToID("_Color");
}

void DrawSolid(const Rectf& rect, const ColorRGBAf& color)
{
    // Solid fills are the white texture stretched and tinted; nothing is drawn without it.
    Texture2D* white = GetWhiteTexture();
    if (white != nullptr)
        DrawGUITexture(rect, white, ColorRGBAToColor32(color), GetGUIClipMaterial());
}
} // namespace

void GUIStyle::SetGUIEnabled(bool enabled)
{
    Globals().enabled = enabled;
}

bool GUIStyle::GetGUIEnabled()
{
    return Globals().enabled;
}

void GUIStyle::SetGUIColors(const ColorRGBAf& color, const ColorRGBAf& backgroundColor, const ColorRGBAf& contentColor)
{
    GUIStyleGlobals& globals = Globals();
    globals.color = color;
    globals.backgroundColor = backgroundColor;
    globals.contentColor = contentColor;
}

void GUIStyle::GetGUIColors(ColorRGBAf& color, ColorRGBAf& backgroundColor, ColorRGBAf& contentColor)
{
    const GUIStyleGlobals& globals = Globals();
    color = globals.color;
    backgroundColor = globals.backgroundColor;
    contentColor = globals.contentColor;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    Globals().defaultFont = PPtr<Font>(font);
}

void GUIStyle::SetClipRect(const Rectf& rect)
{
    Globals().clipRect = rect;
    // Rect and clip matrix change together, so restoring a saved rect through here restores both.
    ApplyGUIClipTextureMatrix(rect);
}

const Rectf& GUIStyle::GetClipRect()
{
    return Globals().clipRect;
}

void GUIStyle::ResetGlobals()
{
    Globals() = GUIStyleGlobals();
}

// Fallback order: the style's font, the global default, then the text generator's default; null,
// with a log line, only when all three are missing.
Font* GUIStyle::GetCurrentFont() const
{
    if (Font* font = m_Font)
        return font;
    if (Font* font = Globals().defaultFont)
        return font;
    if (Font* font = TextMeshGenerator2::GetDefaultFont())
        return font;
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

// Hover counts only under the mouse; keyboard focus prefers the focused state, else hover even
// without the mouse; a hovered active state wins over both. Disabled GUI drops the candidate. Off,
// a candidate with a background is used, else normal. On, the candidate also needs enabled GUI,
// else on-normal if it has a background, else normal: hovering an on control whose on-hover state
// has no background gives on-normal.
const GUIStyleState& GUIStyle::ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState* candidate = isHover && Counts(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        if (Counts(focused))
            candidate = &focused;
        else if (Counts(hover))
            candidate = &hover;
    }
    if (isActive && isHover && Counts(active))
        candidate = &active;
    const bool enabled = Globals().enabled;
    if (!enabled)
        candidate = &m_Normal;
    if (!on)
        return candidate != nullptr && Counts(*candidate) ? *candidate : m_Normal;
    if (candidate != nullptr && Counts(*candidate) && enabled)
        return *candidate;
    return Counts(m_OnNormal) ? m_OnNormal : m_Normal;
}

// Null for image-only styles or empty text, and every caller treats no mesh as zero-sized text.
TextMeshGenerator2* GUIStyle::GetTextMesh(const Rectf& rect, const GUIContent& content) const
{
    if (m_ImagePosition == kImageOnly || content.text.GetLength() == 0)
        return nullptr;
    Font* font = GetCurrentFont();
    float wrapWidth = 0.0F;
    int fontSize = m_FontSize;
    int fontStyle = m_FontStyle;
    // Example: rect width 200, padding 4 and 4, a 64 by 64 image on the left and content height 40
    // give scale min(3, 0.625) = 0.625, so 40 px of image and a wrap width of 152. While wrapping,
    // size and style are passed only when the style has its own font, else 0.
    if (m_WordWrap)
    {
        wrapWidth = rect.width - float(m_Padding.left + m_Padding.right);
        const Vector2f image = ImageSize(content, m_ImagePosition);
        if (m_ImagePosition == kImageLeft && image.x > 0.0F)
        {
            const float contentHeight = rect.height - float(m_Padding.top + m_Padding.bottom);
            const float s = FitScale(wrapWidth, contentHeight, image.x, image.y);
            wrapWidth -= std::floor(0.5F + s * image.x);
        }
        const bool ownFont = m_Font.Get() != nullptr;
        fontSize = ownFont ? m_FontSize : 0;
        fontStyle = ownFont ? m_FontStyle : 0;
    }
    return &TextMeshGenerator2::Acquire(content.text, font, m_Alignment, wrapWidth, kTabSize, fontSize, fontStyle);
}

GUIStyle::ContentLayout GUIStyle::LayoutContent(const Rectf& position, const GUIContent& content) const
{
    ContentLayout layout;
    // Padding shrinks the rect first; the image is then scaled to the space the text leaves and
    // never enlarged.
    const Rectf c = m_Padding.Shrink(position);
    layout.contentRect = c;
    layout.mesh = GetTextMesh(position, content);
    const Vector2f text = layout.mesh != nullptr
                              ? Vector2f(layout.mesh->GetTextRect().width, layout.mesh->GetTextRect().height)
                              : Vector2f(0.0F, 0.0F);
    const Vector2f original = ImageSize(content, m_ImagePosition);
    Vector2f image = original;
    Vector2f total = text;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        if (original.x > 0.0F)
        {
            const float s = FitScale(c.width - text.x, c.height, original.x, original.y);
            image = Vector2f(Snap(s * original.x), Snap(s * original.y));
        }
        total = Vector2f(image.x + text.x, std::max(image.y, text.y));
        break;
    case kImageAbove:
        if (original.x > 0.0F)
        {
            const float s = FitScale(c.width, c.height - text.y, original.x, original.y);
            image = Vector2f(Snap(s * original.x), Snap(s * original.y));
        }
        total = Vector2f(std::max(image.x, text.x), image.y + text.y);
        break;
    case kImageOnly:
        if (original.x > 0.0F && original.y > 0.0F)
        {
            // The same fit as FitScale but over the whole content rect, skipped unless both image
            // sides are positive.
            const float s = std::clamp(std::min(c.width / original.x, c.height / original.y), 0.0F, 1.0F);
            image = Vector2f(Snap(s * original.x), Snap(s * original.y));
        }
        total = image;
        break;
    default:
        image = Vector2f(0.0F, 0.0F);
        total = text;
        break;
    }
    layout.totalSize = total;

    // Alignment 0 to 8 reads as row alignment/3 and column alignment%3, each a fraction 0, 0.5 or
    // 1 of the free space. Example: alignment 4, a content rect of 100 by 20 at (10, 10) and total
    // 40 by 12 give origin (40, 14) before the content offset.
    const int alignment = std::clamp(m_Alignment, 0, 8);
    const float fx = 0.5F * float(alignment % 3);
    const float fy = 0.5F * float(alignment / 3);
    const Vector2f origin(Snap(c.x + (c.width - total.x) * fx + m_ContentOffset.x),
                          Snap(c.y + (c.height - total.y) * fy + m_ContentOffset.y));
    Vector2f imageAt = origin;
    Vector2f textAt = origin;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        // Image left: both parts centred vertically in the total height, the text one pixel right
        // of a non-empty image.
        imageAt = Vector2f(origin.x, origin.y + (total.y - image.y) * 0.5F);
        textAt = Vector2f(image.x > 0.0F ? origin.x + image.x + 1.0F : origin.x, origin.y + (total.y - text.y) * 0.5F);
        break;
    case kImageAbove:
        // Image above: both centred across the total width, the text starting under the image.
        imageAt = Vector2f(Snap(origin.x + (total.x - image.x) * 0.5F), origin.y);
        textAt = Vector2f(Snap(origin.x + (total.x - text.x) * 0.5F), origin.y + image.y);
        break;
    case kImageOnly:
        imageAt = Vector2f(Snap(origin.x + (total.x - image.x) * 0.5F), origin.y);
        break;
    default:
        break;
    }
    // A zero-width image rect makes DrawContent skip the image.
    layout.imageRect = Rectf(imageAt.x, imageAt.y, image.x, image.y);
    layout.textRect = Rectf(textAt.x, textAt.y, text.x, text.y);
    return layout;
}

void GUIStyle::DrawBackground(const Rectf& position, const GUIStyleState& state) const
{
    Texture* background = state.background;
    if (background == nullptr)
        return;
    const GUIStyleGlobals& globals = Globals();
    // Tint is global color times background color, alpha halved when GUI is disabled; the texture
    // covers the overflow-grown rect with the style's border widths.
    const ColorRGBAf color = Faded(Multiply(globals.color, globals.backgroundColor));
    DrawGUITexture(m_Overflow.Grow(position), background, m_Border.left, m_Border.right, m_Border.top, m_Border.bottom,
                   ColorRGBAToColor32(color), GetGUIClipMaterial());
}

void GUIStyle::DrawContent(const Rectf& position, const GUIContent& content, const GUIStyleState& state) const
{
    const ContentLayout layout = LayoutContent(position, content);
    const GUIStyleGlobals& globals = Globals();
    // Text takes the state's text color times both globals; the image ignores the state.
    const ColorRGBAf textColor = Faded(Multiply(Multiply(state.textColor, globals.color), globals.contentColor));
    const ColorRGBAf imageColor = Faded(Multiply(globals.color, globals.contentColor));

    const Rectf& c = layout.contentRect;
    // Clipping applies only when the content overflows the content rect; the clip rect is shifted
    // by both offsets, has negative sizes raised to 0 and is clamped inside the current clip,
    // which is put back afterwards.
    const bool clip = m_Clipping != 0 && (layout.totalSize.x > c.width || layout.totalSize.y > c.height);
    const Rectf previous = globals.clipRect;
    if (clip)
    {
        Rectf clipRect(c.x + m_ContentOffset.x + m_ClipOffset.x, c.y + m_ContentOffset.y + m_ClipOffset.y,
                       std::max(c.width, 0.0F), std::max(c.height, 0.0F));
        clipRect.Clamp(previous);
        SetClipRect(clipRect);
    }
    if (layout.mesh != nullptr && layout.mesh->GetTextRect().width != 0.0F)
        DrawGUIText(*layout.mesh, layout.textRect, textColor);
    if (layout.imageRect.width != 0.0F)
        DrawGUITexture(layout.imageRect, content.image, ColorRGBAToColor32(imageColor), GetGUIClipMaterial());
    if (clip)
        SetClipRect(previous);
}

void GUIStyle::Draw(const Rectf& position, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    Rectf r = position;
    // Fixed sizes override the given ones; then edges, not sizes, are snapped so both sides land
    // on whole pixels: x 10.4 and width 20.4 become x 10 and width 21.
    if (m_FixedWidth != 0.0F)
        r.width = m_FixedWidth;
    if (m_FixedHeight != 0.0F)
        r.height = m_FixedHeight;
    const float x = Snap(r.x), y = Snap(r.y);
    r = Rectf(x, y, Snap(r.x + r.width) - x, Snap(r.y + r.height) - y);
    const GUIStyleState& state = ChooseState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(r, state);
    DrawContent(r, content, state);
}

void GUIStyle::DrawWithTextSelection(const Rectf& position, const GUIContent& content, bool isHover, bool isActive,
                                     bool on, bool hasKeyboardFocus, bool drawAsComposition, int firstSelected,
                                     int lastSelected, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    const Rectf r(Snap(position.x), Snap(position.y), Snap(position.width), Snap(position.height));
    const GUIStyleState& state = ChooseState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(r, state);
    // Caret and selection only for the focused control with GUI enabled, drawn before the content
    // so the text stays on top; with clipping, the padded rect is clamped to the current clip
    // before the offsets are added, and the clip is restored after.
    if (hasKeyboardFocus && Globals().enabled)
    {
        Rectf c = m_Padding.Shrink(r);
        const Rectf previous = Globals().clipRect;
        if (m_Clipping != 0)
        {
            c.Clamp(previous);
            c.x += m_ContentOffset.x + m_ClipOffset.x;
            c.y += m_ContentOffset.y + m_ClipOffset.y;
            SetClipRect(c);
        }
        DrawCaretAndSelection(r, content, c, state, drawAsComposition, firstSelected, lastSelected, cursorColor,
                              selectionColor);
        if (m_Clipping != 0)
            SetClipRect(previous);
    }
    DrawContent(r, content, state);
}

void GUIStyle::DrawCaretAndSelection(const Rectf& position, const GUIContent& content, const Rectf& c,
                                     const GUIStyleState& state, bool drawAsComposition, int firstSelected,
                                     int lastSelected, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    const float lineHeight = GetLineHeight();
    const int first = std::min(firstSelected, lastSelected);
    const int last = std::max(firstSelected, lastSelected);
    // Composition: an underline on each line from p1 to p2, 3% of the line height thick but at
    // least 1 px, its bottom at 95% of the line; the first line starts at p1.x, the last ends at
    // p2.x, the others span the content rect. A zero line height stops the loop before it starts.
    if (drawAsComposition)
    {
        // GetCursorPixelPosition adds the clip offset; taking it off leaves only the content
        // offset.
        const Vector2f p1 = GetCursorPixelPosition(position, content, first) - m_ClipOffset;
        const Vector2f p2 = GetCursorPixelPosition(position, content, last) - m_ClipOffset;
        const float thickness = std::max(lineHeight * 0.03F, 1.0F);
        const ColorRGBAf color = Multiply(state.textColor, Globals().color);
        for (float top = p1.y; top <= p2.y && lineHeight > 0.0F; top += lineHeight)
        {
            const float left = top == p1.y ? p1.x : c.x;
            const float right = top + lineHeight > p2.y ? p2.x : c.x + c.width;
            DrawSolid(Rectf(left, top + lineHeight * 0.95F - thickness, right - left, thickness), color);
        }
        // The caret goes at lastSelected itself, not at the ordered end.
        DrawCaret(position, content, lastSelected, cursorColor, true);
        return;
    }
    if (first == last)
    {
        DrawCaret(position, content, first, cursorColor, true);
        return;
    }
    const Vector2f p1 = GetCursorPixelPosition(position, content, first) - m_ClipOffset;
    const Vector2f p2 = GetCursorPixelPosition(position, content, last) - m_ClipOffset;
    const ColorRGBAf color = Multiply(selectionColor, Globals().color);
    // One line: a block from p1 to p2, one pixel wider than the gap.
    if (p1.y == p2.y)
    {
        DrawSolid(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0F, lineHeight), color);
        return;
    }
    // Several lines: p1 to the right edge, full-width middle lines, then left edge to p2 unless p2
    // sits on the left edge. Example: line height 16, p1 (40, 10), p2 (30, 42), content x 5 and
    // width 100 give (40,10,65,16), (5,26,100,16) and (5,42,26,16).
    DrawSolid(Rectf(p1.x, p1.y, c.x + c.width - p1.x, lineHeight), color);
    DrawSolid(Rectf(c.x, p1.y + lineHeight, c.width, p2.y - p1.y - lineHeight), color);
    if (p2.x != c.x)
        DrawSolid(Rectf(c.x, p2.y, p2.x - c.x + 1.0F, lineHeight), color);
}

void GUIStyle::DrawCaret(const Rectf& position, const GUIContent& content, int index, const ColorRGBAf& color,
                         bool moveLastInside) const
{
    Vector2f p = GetCursorPixelPosition(position, content, index) - m_ClipOffset;
    // A caret after the last character that lands on or past the right edge moves one pixel left
    // to stay inside the rect.
    if (moveLastInside && index == content.text.GetLength() && p.x >= position.x + position.width)
        p.x -= 1.0F;
    DrawSolid(Rectf(p.x, p.y, 1.0F, GetLineHeight()), Multiply(color, Globals().color));
}

void GUIStyle::DrawCursor(const Rectf& position, const GUIContent& content, int index,
                          const ColorRGBAf& cursorColor) const
{
    // Disabled GUI draws no cursor, and here an end caret is not pulled inside.
    if (Globals().enabled)
        DrawCaret(position, content, index, cursorColor, false);
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    // 0 without any font, which keeps the composition underline loop from running.
    return font != nullptr ? font->GetLineHeight(m_FontSize) : 0.0F;
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    if (m_FixedWidth != 0.0F && m_FixedHeight != 0.0F)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const TextMeshGenerator2* mesh = GetTextMesh(Rectf(), content);
    const Vector2f text =
        mesh != nullptr ? Vector2f(mesh->GetTextRect().width, mesh->GetTextRect().height) : Vector2f(0.0F, 0.0F);
    const Vector2f image = ImageSize(content, m_ImagePosition);
    Vector2f size;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        size = Vector2f(image.x + text.x, std::max(image.y, text.y));
        break;
    case kImageAbove:
        size = Vector2f(std::max(image.x, text.x), image.y + text.y);
        break;
    case kImageOnly:
        size = image;
        break;
    default:
        size = text;
        break;
    }
    // No text and no image, except for image-only styles, still measure one line tall.
    if (mesh == nullptr && image.x == 0.0F && image.y == 0.0F && m_ImagePosition != kImageOnly)
        size.y = GetLineHeight();
    return Vector2f(m_FixedWidth != 0.0F ? m_FixedWidth : float(m_Padding.left + m_Padding.right) + size.x,
                    m_FixedHeight != 0.0F ? m_FixedHeight : float(m_Padding.top + m_Padding.bottom) + size.y);
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0F)
        return m_FixedHeight;
    // The given width drives word wrap; the 1000 height only bounds the image fit used for the
    // wrap width.
    const TextMeshGenerator2* mesh = GetTextMesh(Rectf(0.0F, 0.0F, width, 1000.0F), content);
    const float text = mesh != nullptr ? mesh->GetTextRect().height : 0.0F;
    const float image = ImageSize(content, m_ImagePosition).y;
    float height = text;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(image, text);
        break;
    case kImageAbove:
        height = image + text;
        break;
    case kImageOnly:
        height = image;
        break;
    default:
        break;
    }
    return height + float(m_Padding.top + m_Padding.bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0F)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    float widest = 0.0F;
    // Measured unwrapped with the style's own size and style. With word wrap the minimum is capped
    // at 32: 120 px of text gives 32 to 120, and a 20 px image on the left makes that 52 to 140,
    // before padding.
    if (m_ImagePosition != kImageOnly && content.text.GetLength() != 0)
        widest = TextMeshGenerator2::Acquire(content.text, GetCurrentFont(), m_Alignment, 0.0F, kTabSize, m_FontSize,
                                             m_FontStyle)
                     .GetTextRect()
                     .width;
    maxWidth = widest;
    minWidth = m_WordWrap ? std::min(widest, 32.0F) : widest;
    const float image = ImageSize(content, m_ImagePosition).x;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        minWidth += image;
        maxWidth += image;
        break;
    case kImageAbove:
        minWidth = std::max(minWidth, image);
        maxWidth = std::max(maxWidth, image);
        break;
    case kImageOnly:
        minWidth = maxWidth = image;
        break;
    default:
        break;
    }
    const float padding = float(m_Padding.left + m_Padding.right);
    minWidth += padding;
    maxWidth += padding;
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, const GUIContent& content, int index) const
{
    const TextMeshGenerator2* mesh = GetTextMesh(position, content);
    if (mesh == nullptr)
        return Vector2f(0.0F, 0.0F);
    // The mesh places the caret in the padded rect, then the content and clip offsets shift it;
    // GetCursorStringIndex takes the same offsets off the point before its lookup.
    return mesh->CaretPosition(m_Padding.Shrink(position), index) + m_ContentOffset + m_ClipOffset;
}

int GUIStyle::GetCursorStringIndex(const Rectf& position, const GUIContent& content, const Vector2f& point) const
{
    const TextMeshGenerator2* mesh = GetTextMesh(position, content);
    if (mesh == nullptr)
        return 0;
    return mesh->CaretIndexAt(m_Padding.Shrink(position), point - m_ContentOffset - m_ClipOffset);
}

void DrawGUIText(TextMeshGenerator2& mesh, const Rectf& rect, const ColorRGBAf& color)
{
    Vezud::Material* material = GetGUIClipTextMaterial();
    Font* font = mesh.ResolveFont();
    GfxDevice* device = GfxDeviceInstance();
    if (material == nullptr || font == nullptr || device == nullptr)
        return;
    // Properties are built on first use and the material marked dirty before its color and texture
    // are rewritten for this call.
    if (!material->HasBuiltProperties())
        material->BuildProperties();
    material->MarkDirty();
    ShaderLab::PropertySheet& sheet = material->GetProperties();
    sheet.SetVector(ColorID(), Vector4f(color.r, color.g, color.b, color.a));
    Texture* texture = font->GetTexturePPtr();
    // A font without its own texture falls back to its default material's main texture; the result
    // may still be null.
    if (texture == nullptr)
        if (Vezud::Material* fontMaterial = font->GetDefaultMaterialPPtr())
            texture = fontMaterial->GetTexture(MainTexID());
    sheet.SetTexture(MainTexID(), texture);

    // Both matrices are saved and put back after the passes, leaving the device's view and world
    // transforms as they were.
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Vector2f origin = mesh.ComputeTextOrigin(rect);
    // The view is the origin translation times a 1/grid-pixel-scale scale, so vertices shrink
    // before moving: with scale 4, a vertex at (40, 8) lands 10, 2 pixels from the origin.
    const float k = 1.0F / font->GetGridPixelScale();
    Matrix4x4f translation, scale, view;
    translation.SetTranslate(Vector3f(origin.x, origin.y, 0.0F));
    scale.SetScale(Vector3f(k, k, 1.0F));
    view = translation;
    view *= scale;
    device->SetViewMatrix(view);
    const int passes = material->GetPassCount();
    // Each pass draws the mesh; a pass whose SetPass returns null is skipped.
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            mesh.DrawMesh(*channels);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}
