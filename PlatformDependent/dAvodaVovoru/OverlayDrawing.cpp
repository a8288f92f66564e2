/*
 * Draws the device's own views over the frame with the fixed-function GLES pipeline. An
 * OverlayScope saves the state it will touch and sets a projection in view points with a top-left
 * origin. OverlayBatch gathers untextured triangles for rectangles and bitmap text, then draws
 * them in one colour. DrawOverlayTexture draws a textured quad from textures made by
 * CreateOverlayTexture and filled by UploadOverlayRows. Drawing belongs inside the scope's
 * lifetime, since its destructor restores the saved state.
 */
#include "PlatformDependent/dAvodaVovoru/OverlayDrawing.h"

#include <GLES/gl.h>

#include "Runtime/Utilities/BitUtility.h"

namespace
{
// A 3 x 5 bitmap font: upper-case letters (lower case draws as upper case), digits and some punctuation.
struct Glyph
{
    char character;
    // Five rows of three cells, top row first; '#' marks a lit font pixel.
    const char* rows[5];
};
const Glyph kGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'.', {"...", "...", "...", "...", ".#."}}, {',', {"...", "...", "...", ".#.", "#.."}},
    {'!', {".#.", ".#.", ".#.", "...", ".#."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
    {'-', {"...", "...", "###", "...", "..."}}, {'+', {"...", ".#.", "###", ".#.", "..."}},
    {':', {"...", ".#.", "...", ".#.", "..."}}, {'\'', {".#.", ".#.", "...", "...", "..."}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}}, {'@', {".#.", "#.#", "###", "#..", ".##"}},
    {'_', {"...", "...", "...", "...", "###"}}, {'=', {"...", "###", "...", "###", "..."}},
    {'(', {"..#", ".#.", ".#.", ".#.", "..#"}}, {')', {"#..", ".#.", ".#.", ".#.", "#.."}},
};
// Anything else draws as a hollow box.
const Glyph kUnknownGlyph = {'\0', {"###", "#.#", "#.#", "#.#", "###"}};

// Returns null for a space so it only advances the pen. ASCII lower case is folded to upper case,
// then a linear search runs; anything missing, including 0xFFFD, gets the hollow box.
const Glyph* FindGlyph(unsigned codePoint)
{
    if (codePoint == ' ')
        return nullptr;
    if (codePoint >= 'a' && codePoint <= 'z')
        codePoint -= 'a' - 'A';
    for (const Glyph& glyph : kGlyphs)
        if (unsigned(static_cast<unsigned char>(glyph.character)) == codePoint)
            return &glyph;
    return &kUnknownGlyph;
}

// Counts characters without decoding them: each UTF-8 lead byte gives one entry, ASCII as itself
// and any other lead as 0xFFFD. For the bytes C3 A9 21 the result is {0xFFFD, '!'}.
std::vector<unsigned> CodePoints(const std::string& text)
{
    std::vector<unsigned> points;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue; // continuation bytes belong to the character before
        points.push_back(c < 0x80 ? c : 0xFFFD);
    }
    return points;
}

// Order pairs each entry with m_Enabled; the constructor's static_assert ties the count to
// kCapabilityCount.
constexpr GLenum kCapabilities[] = {GL_DEPTH_TEST,   GL_CULL_FACE,   GL_TEXTURE_2D,   GL_BLEND,
                                    GL_LIGHTING,     GL_ALPHA_TEST,  GL_FOG,          GL_SCISSOR_TEST,
                                    GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY};

// The four vertex arrays are switched with the client-state calls rather than glEnable/glDisable,
// so saving and restoring must tell them apart.
bool IsClientState(GLenum capability)
{
    return capability == GL_VERTEX_ARRAY || capability == GL_COLOR_ARRAY || capability == GL_TEXTURE_COORD_ARRAY ||
           capability == GL_NORMAL_ARRAY;
}
} // namespace

OverlayScope::OverlayScope(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight)
{
    static_assert(sizeof(kCapabilities) / sizeof(kCapabilities[0]) == kCapabilityCount);
    // With any size zero, negative or NaN the scope stays invalid: nothing is saved or changed,
    // and the destructor does nothing.
    if (pixelWidth <= 0 || pixelHeight <= 0 || !(viewWidth > 0.0f) || !(viewHeight > 0.0f))
        return;
    m_Valid = true;
    glGetIntegerv(GL_VIEWPORT, m_Viewport);
    glGetIntegerv(GL_MATRIX_MODE, &m_MatrixMode);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &m_ActiveTexture);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &m_ClientActiveTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
    glGetIntegerv(GL_BLEND_SRC, &m_BlendSource);
    glGetIntegerv(GL_BLEND_DST, &m_BlendDestination);
    glGetFloatv(GL_CURRENT_COLOR, m_Color);
    // Unit 0 is selected before reading the 2D binding and environment mode, so those are unit 0's
    // values; the previously active units are saved just above.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_BoundTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &m_TextureEnvMode);
    for (int i = 0; i < kCapabilityCount; ++i)
        m_Enabled[i] = glIsEnabled(kCapabilities[i]);

    glViewport(0, 0, pixelWidth, pixelHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top 0 and bottom viewHeight make y grow downward; with a 320 x 480 view on a 640 x 960 frame
    // each point covers 2 x 2 pixels.
    glOrthof(0.0f, viewWidth, viewHeight, 0.0f, -1.0f, 1.0f); // view points, origin top-left
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Every server-side capability in the list is turned off; only the vertex array stays on,
    // since batches supply positions alone.
    for (GLenum capability : kCapabilities)
        if (!IsClientState(capability))
            glDisable(capability);
    // With no array buffer bound, glVertexPointer takes the client-memory pointers that the
    // batches and DrawOverlayTexture pass.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

OverlayScope::~OverlayScope()
{
    if (!m_Valid)
        return;
    // Capabilities, then unit 0's texture and env mode while unit 0 is still active, then blend,
    // colour and buffer, then both matrix pops; only after those are the saved matrix mode and
    // texture units restored.
    for (int i = 0; i < kCapabilityCount; ++i)
    {
        const GLenum capability = kCapabilities[i];
        if (IsClientState(capability))
            m_Enabled[i] ? glEnableClientState(capability) : glDisableClientState(capability);
        else
            m_Enabled[i] ? glEnable(capability) : glDisable(capability);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(m_BoundTexture));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m_TextureEnvMode);
    glBlendFunc(GLenum(m_BlendSource), GLenum(m_BlendDestination));
    glColor4f(m_Color[0], m_Color[1], m_Color[2], m_Color[3]);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_ArrayBuffer));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GLenum(m_MatrixMode));
    glActiveTexture(GLenum(m_ActiveTexture));
    glClientActiveTexture(GLenum(m_ClientActiveTexture));
    glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
}

void OverlayBatch::Rect(float x, float y, float width, float height)
{
    // Two triangles covering the rectangle, six 2D vertices as twelve floats.
    const float quad[12] = {x, y, x + width, y, x + width, y + height, x, y, x + width, y + height, x, y + height};
    m_Vertices.insert(m_Vertices.end(), quad, quad + 12);
}

float OverlayBatch::Text(const std::string& text, float x, float y, bool secure)
{
    // The pen advances 8 points per character, spaces and boxes included: "AB" from x = 10 draws A
    // over 10..16, B over 18..24, and returns 26.
    for (unsigned point : CodePoints(text))
    {
        // A secure character is a 4 x 4 point dot, 1 point in from the left and 3 down.
        if (secure)
            Rect(x + kPixel * 0.5f, y + 1.5f * kPixel, 2.0f * kPixel, 2.0f * kPixel);
        else if (const Glyph* glyph = FindGlyph(point))
        {
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                    if (glyph->rows[row][column] == '#')
                        Rect(x + column * kPixel, y + row * kPixel, kPixel, kPixel);
        }
        x += kAdvance;
    }
    return x;
}

float OverlayBatch::TextWidth(const std::string& text)
{
    const size_t count = CodePoints(text).size();
    // The trailing one-pixel gap is not counted: three characters measure 3 * 8 - 2 = 22 points;
    // empty text measures 0.
    return count == 0 ? 0.0f : float(count) * kAdvance - kPixel;
}

void OverlayBatch::Label(const std::string& label, const Rectf& rect)
{
    // In a rectangle narrower than the text, the offset goes negative and the text overhangs both
    // sides.
    Text(label, rect.x + (rect.width - TextWidth(label)) / 2.0f, rect.y + (rect.height - kGlyphHeight) / 2.0f);
}

void OverlayBatch::Draw(const OverlayColor& color)
{
    // An empty batch makes no GL calls; otherwise all gathered triangles draw in the one colour
    // and the batch is cleared for reuse.
    if (m_Vertices.empty())
        return;
    glColor4f(color.r, color.g, color.b, color.a);
    glVertexPointer(2, GL_FLOAT, 0, m_Vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_Vertices.size() / 2));
    m_Vertices.clear();
}

void DrawOverlayTexture(unsigned texture, const Rectf& rect, float u0, float v0, float u1, float v1)
{
    const float left = rect.x, right = rect.x + rect.width;
    const float top = rect.y, bottom = rect.y + rect.height;
    // Strip order bottom-left, bottom-right, top-left, top-right; v1 goes with the bottom edge and
    // v0 with the top.
    const GLfloat positions[] = {left, bottom, right, bottom, left, top, right, top};
    const GLfloat uvs[] = {u0, v1, u1, v1, u0, v0, u1, v0};
    // GL_REPLACE keeps the current colour from tinting the texels. Texturing and the coordinate
    // array are switched off afterwards for later batches; the binding and env mode are left for
    // the scope to restore.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

unsigned CreateOverlayTexture(int width, int height, int& textureWidth, int& textureHeight)
{
    // A 300 x 200 request gives a 512 x 256 texture.
    textureWidth = int(NextPowerOfTwo(UInt32(width)));
    textureHeight = int(NextPowerOfTwo(UInt32(height)));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer allocates storage without contents; the texture stays bound for
    // UploadOverlayRows.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

void UploadOverlayRows(int width, int height, const unsigned char* rows, size_t rowBytes)
{
    // Alignment 1 lets rows of any width be read tightly; each row is sent alone from rows + y *
    // rowBytes, skipping any padding. Afterwards it goes back to 4, GL's initial value.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < height; ++y)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rows + size_t(y) * rowBytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
