// Drawing the device's own views over the finished frame, before it is presented: solid rectangles, textured
// rectangles and one line of text in a small bitmap font, in view points with the origin at the top left.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Math/Rect.h"

struct OverlayColor
{
    float r, g, b, a;
};

// Sets up the view's projection and plain state for the frame's pixel size, and puts back what it changed (so the
// graphics device's cached state stays true) when it goes. Draws nothing when IsValid is false.
class OverlayScope
{
public:
    OverlayScope(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight);
    ~OverlayScope();
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;

    bool IsValid() const { return m_Valid; }

private:
    static constexpr int kCapabilityCount = 12;
    bool m_Valid = false;
    int m_Viewport[4] = {};
    int m_MatrixMode = 0;
    int m_ActiveTexture = 0;
    int m_ClientActiveTexture = 0;
    int m_ArrayBuffer = 0;
    int m_BoundTexture = 0;
    int m_TextureEnvMode = 0;
    int m_BlendSource = 0;
    int m_BlendDestination = 0;
    float m_Color[4] = {1, 1, 1, 1};
    bool m_Enabled[kCapabilityCount] = {};
};

// Triangles of one colour; text in the bitmap font (upper case, digits and some punctuation).
class OverlayBatch
{
public:
    void Rect(float x, float y, float width, float height);
    void Rect(const Rectf& rect) { Rect(rect.x, rect.y, rect.width, rect.height); }
    // One line from (x, y) at its top-left; a secure text draws one dot per character. Returns the end x.
    float Text(const std::string& text, float x, float y, bool secure = false);
    // The label centred in the rectangle.
    void Label(const std::string& label, const Rectf& rect);
    void Draw(const OverlayColor& color);

    static float TextWidth(const std::string& text);
    static constexpr float kPixel = 2.0f;               // one font pixel in view points
    static constexpr float kAdvance = 4.0f * kPixel;    // glyph width plus a gap
    static constexpr float kLineHeight = 7.0f * kPixel; // glyph height plus a gap
    static constexpr float kGlyphHeight = 5.0f * kPixel;

private:
    std::vector<float> m_Vertices;
};

// A texture's region (texture coordinates u0, v0 at the rectangle's top-left to u1, v1) drawn over the rectangle,
// the texels as they are (inside an OverlayScope).
void DrawOverlayTexture(unsigned texture, const Rectf& rect, float u0, float v0, float u1, float v1);

// A new RGBA texture, linear and clamped, of the powers of two that hold width x height (their sizes returned),
// left bound and empty.
unsigned CreateOverlayTexture(int width, int height, int& textureWidth, int& textureHeight);

// Rows of RGBA pixels into the bound texture's lower-left corner, as they lie in memory.
void UploadOverlayRows(int width, int height, const unsigned char* rows, size_t rowBytes);
