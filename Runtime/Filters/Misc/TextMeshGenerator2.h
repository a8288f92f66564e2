#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/UTF16Buffer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Mesh;
struct ChannelAssigns;

// One cached, laid-out GUI text: a mesh of one quad per character in pixels (y down from the top of the first
// line), the caret before every character and after the last, and the rectangle the text covers. The GUI asks
// for the same text every frame; an entry nobody asked for during 6 frames is destroyed. Main thread.
class TextMeshGenerator2
{
public:
    enum
    {
        kMaxCharacters = 16382, // 4 vertices per character and 4 for the end must fit 16-bit indices
        kFramesKept = 6,
    };

    // The cached entry for these settings, built when new; never null. A null font is the built-in one; with no
    // font at all the entry has an empty mesh and a zero rectangle.
    static TextMeshGenerator2& Acquire(const UTF16Buffer& text, Font* font, int alignment, float wrapWidth,
                                       float tabSize, int fontSize, int fontStyle);
    // Destroys the entries unused for 6 or more frames; once a frame, before scripts run.
    static void ExpireUnused();
    // Destroys every entry (a font's texture changed, levels change, shutdown).
    static void DiscardAll();
    static size_t GetCacheSize();
    // The built-in "Arial.ttf", looked up on first need and kept; tests may set it.
    static Font* GetDefaultFont();
    static void SetDefaultFontForTests(Font* font);

    Font* ResolveFont() const;
    Vector2f ComputeTextOrigin(const Rectf& rect) const;
    Vector2f CaretPosition(const Rectf& rect, int index) const;
    int CaretIndexAt(const Rectf& rect, const Vector2f& point) const;
    // Draws the mesh with the pass's channels and marks the entry used in this frame.
    void DrawMesh(const ChannelAssigns& channels);

    const Rectf& GetTextRect() const { return m_TextRect; }
    Mesh* GetMesh() const { return m_Mesh; }
    const std::vector<Vector2f>& GetCarets() const { return m_Carets; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    const UTF16Buffer& GetText() const { return m_Text; }

    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;
    ~TextMeshGenerator2();

private:
    TextMeshGenerator2(const UTF16Buffer& text, Font* font, int alignment, float wrapWidth, float tabSize, int fontSize,
                       int fontStyle);
    void Build();
    void AlignLine(float width, int first, int last);
    void ShiftGlyphs(int first, int last, float dx, float dy);

    float m_WrapWidth;
    int m_Alignment;
    float m_TabSize;
    PPtr<Font> m_Font;
    int m_FontSize;
    int m_FontStyle;
    Rectf m_TextRect;
    UTF16Buffer m_Text;
    Mesh* m_Mesh = nullptr;
    SInt32 m_MeshID = 0;
    std::vector<Vector2f> m_Carets;
    int m_LastUsedFrame = 0;
};
