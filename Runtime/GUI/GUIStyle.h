#pragma once

#include "Runtime/Filters/Misc/UTF16Buffer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Font;
class Texture;
class TextMeshGenerator2;

// One state of a style: its background and text colour. A state counts when its background resolves.
struct GUIStyleState
{
    PPtr<Texture> background;
    ColorRGBAf textColor{0.0F, 0.0F, 0.0F, 1.0F};
};

// Pixels on each side of a rectangle.
struct GUIRectOffset
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    Rectf Shrink(const Rectf& r) const
    {
        return Rectf(r.x + float(left), r.y + float(top), r.width - float(left + right),
                     r.height - float(top + bottom));
    }
    Rectf Grow(const Rectf& r) const
    {
        return Rectf(r.x - float(left), r.y - float(top), r.width + float(left + right),
                     r.height + float(top + bottom));
    }
};

// What a control shows: a text, an image, both or neither.
struct GUIContent
{
    GUIContent() = default;
    // A view of the code units (they must outlive the content) and the image or null.
    GUIContent(const UInt16* units, int length, Texture* contentImage)
        : text(units, length)
        , image(contentImage)
    {
    }

    UTF16Buffer text;
    Texture* image = nullptr;
};

// The look of an immediate-mode GUI control and its drawing: the state's background, then the content (image and
// text) placed by the alignment and image position, clipped to the content rectangle when asked. Positions are in
// the GUI's space (origin at the upper left, y down) of the current projection. Main thread.
class GUIStyle
{
public:
    enum ImagePosition
    {
        kImageLeft = 0,
        kImageAbove = 1,
        kImageOnly = 2,
        kTextOnly = 3,
    };

    // Where the content lands: the content rectangle, the image's and the text's rectangles, and the text mesh
    // (null without text).
    struct ContentLayout
    {
        Rectf contentRect;
        Rectf imageRect;
        Rectf textRect;
        Vector2f totalSize;
        TextMeshGenerator2* mesh = nullptr;
    };

    void Draw(const Rectf& position, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    void DrawWithTextSelection(const Rectf& position, const GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus, bool drawAsComposition, int firstSelected, int lastSelected,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(const Rectf& position, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const;

    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;
    float GetLineHeight() const;
    Vector2f GetCursorPixelPosition(const Rectf& position, const GUIContent& content, int index) const;
    int GetCursorStringIndex(const Rectf& position, const GUIContent& content, const Vector2f& point) const;

    // The state drawn for these flags.
    const GUIStyleState& ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // The style's font, else the default font, else the built-in one; null (logged) when none exists.
    Font* GetCurrentFont() const;
    // The content placed in the position (already snapped); the mesh laid out for it.
    ContentLayout LayoutContent(const Rectf& position, const GUIContent& content) const;

    // The GUI-wide drawing state: enabled (disabled draws at half alpha in the normal states), the tints and the
    // default font (null: the built-in "Arial.ttf").
    static void SetGUIEnabled(bool enabled);
    static bool GetGUIEnabled();
    static void SetGUIColors(const ColorRGBAf& color, const ColorRGBAf& backgroundColor,
                             const ColorRGBAf& contentColor);
    static void GetGUIColors(ColorRGBAf& color, ColorRGBAf& backgroundColor, ColorRGBAf& contentColor);
    static void SetDefaultFont(Font* font);
    // The clip rectangle encoded in the clip texture's matrix.
    static void SetClipRect(const Rectf& rect);
    static const Rectf& GetClipRect();
    // Back to the start-up state (enabled, white tints, no fonts, zero clip rectangle).
    static void ResetGlobals();

    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    GUIRectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Font> m_Font;
    int m_Alignment = 0;
    bool m_WordWrap = false;
    int m_Clipping = 0;
    int m_ImagePosition = kImageLeft;
    Vector2f m_ContentOffset{0.0F, 0.0F};
    Vector2f m_ClipOffset{0.0F, 0.0F};
    float m_FixedWidth = 0.0F;
    float m_FixedHeight = 0.0F;
    int m_FontSize = 0;
    int m_FontStyle = 0;

private:
    // The cached mesh of the text for a rectangle; null for no text or image-only styles.
    TextMeshGenerator2* GetTextMesh(const Rectf& rect, const GUIContent& content) const;
    void DrawBackground(const Rectf& position, const GUIStyleState& state) const;
    void DrawContent(const Rectf& position, const GUIContent& content, const GUIStyleState& state) const;
    void DrawCaretAndSelection(const Rectf& position, const GUIContent& content, const Rectf& contentRect,
                               const GUIStyleState& state, bool drawAsComposition, int firstSelected, int lastSelected,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCaret(const Rectf& position, const GUIContent& content, int index, const ColorRGBAf& color,
                   bool moveLastInside) const;
};

// Draws a laid-out text mesh at the rectangle with the clip-text material in the colour.
void DrawGUIText(TextMeshGenerator2& mesh, const Rectf& rect, const ColorRGBAf& color);
