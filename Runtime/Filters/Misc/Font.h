#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/Types.h"

class Texture;
namespace Vezud
{
class Material;
}

// One character of a rectangle or dynamic font. Only index, uv, vert and width are saved.
struct CharacterInfo
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(CharacterInfo)
    int index = -1;     // code minus the font's start offset; -1 stands for the record's position in the list
    Rectf uv;           // in the texture, 0..1
    Rectf vert;         // the quad relative to the pen, y up (a glyph below the pen has a negative height)
    float width = 0.0F; // the advance, before the font's kerning factor
    int size = 0;       // the size and style this glyph was rendered for (0: the font's own)
    int style = 0;
    int lastUsedFrame = 0;
    bool flipped = false; // the image lies in the texture with its axes swapped

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        UInt32 stored = UInt32(index);
        transfer.Transfer(stored, "index");
        index = int(stored);
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
    }
};

// The font asset: where each character lies in the font texture, its quad and advance, line spacing and the
// kerning between pairs. A grid font is a regular grid of cells in character order from the top left; a
// rectangle font lists its characters; a dynamic font (convert case -2) would render glyphs at run time, which
// this platform does not, so its text draws as empty quads. Main thread.
class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject, 128, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::pair<UInt16, UInt16> KerningPair;                    // (previous character, character)
    typedef std::vector<std::pair<KerningPair, float>> KerningValues; // sorted by pair, unique
    typedef std::vector<std::pair<int, float>> PerCharacterKerning;
    typedef std::vector<CharacterInfo> CharacterRects;

    enum
    {
        kDynamicFont = -2,
        kUpperCase = 1,
        kLowerCase = 2,
        kDirectTableSize = 256,
    };

    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    int CharacterToIndex(int code) const;
    // The quad relative to the pen and the texture rectangle; a missing character gives zero rectangles.
    void LookupGlyph(int code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const;
    // The advance in font units, the kerning factor applied; 0 for a missing character.
    float GetAdvance(int code, int size, int style) const;
    float GetTabAdvance() const;
    float GetLineHeight(int size) const;
    // Grid fonts: 1 / the pixel width of a cell, for pixel-exact placement; 1 for other fonts. The texture is the
    // font's own, else the "_MainTex" of its default material.
    float GetGridPixelScale() const;
    // Before every layout of text in this font.
    bool PrepareText(const UInt16* text, int length, int size, int style);
    // Dynamic fonts: the characters forgotten, the texture re-made empty, every cached text mesh discarded.
    bool ClearGlyphTexture();
    // The extra offset between two characters; false when the pair has none.
    bool FindKerning(UInt16 previous, UInt16 character, float& offset) const;
    bool HasKerningPairs() const { return !m_KerningValues.empty(); }
    // False when no pair ends in the character (true may still find none).
    bool MayKernInto(UInt16 character) const
    {
        return (m_KernedSeconds[(character & 255) >> 5] >> (character & 31)) & 1u;
    }

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    bool IsGridFont() const { return m_GridFont; }
    int GetFontSize() const { return m_FontSize; }
    int GetConvertCase() const { return m_ConvertCase; }
    float GetAscent() const { return m_Ascent; }
    float GetKerning() const { return m_Kerning; }
    const CharacterRects& GetCharacterRects() const { return m_CharacterRects; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    PPtr<Texture> GetTexturePPtr() const { return m_Texture; }
    PPtr<Vezud::Material> GetDefaultMaterialPPtr() const { return m_DefaultMaterial; }

    // The data builder's bake and tests fill a font through these; RebuildCharacterCache makes them take effect.
    void SetRectangleFont(const CharacterRects& characters, float lineSpacing, int fontSize, float ascent);
    void SetKerningValues(const KerningValues& values);
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    void SetDefaultMaterial(PPtr<Vezud::Material> material) { m_DefaultMaterial = material; }
    void SetGrid(int columns, int rows)
    {
        m_GridFont = true;
        m_FontCountX = columns;
        m_FontCountY = rows;
    }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    void SetFontNames(const std::vector<std::string>& names) { m_FontNames = names; }
    void RebuildCharacterCache();

    // Every 3-D text mesh laid out again (none where its class is not registered).
    static void RebuildAllTextMeshes();

    // The frame number cached text meshes are stamped with, raised once at the end of every frame.
    static int GetCurrentFrame();
    static void IncrementFrameCounter();
    static void SetCurrentFrameForTests(int frame);

private:
    // The record for (index, size, style) after the override rule; null when missing.
    const CharacterInfo* FindCharacter(int code, int& size, int& style) const;
    void ApplyOverrideRule(int& size, int& style) const;
    int GridColumns() const { return m_FontCountX > 0 ? m_FontCountX : 1; }
    int GridRows() const { return m_FontCountY > 0 ? m_FontCountY : 1; }
    void RebuildPerCharacterKerning();
    void SetUpDynamicFont();

    KerningValues m_KerningValues;
    UInt32 m_KernedSeconds[8] = {}; // the low bytes of the pairs' second characters, one bit each
    PerCharacterKerning m_PerCharacterKerning;
    PerCharacterKerning m_PerCharacterKerningLookup; // by index, sorted
    float m_Kerning = 1.0F;
    float m_LineSpacing = 0.1F;
    int m_AsciiStartOffset = 0;
    int m_FontCountX = 16;
    int m_FontCountY = 16;
    int m_FontSize = 0;
    int m_ConvertCase = 0;
    PPtr<Vezud::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    bool m_GridFont = true;
    CharacterRects m_CharacterRects;
    CharacterInfo m_DirectTable[kDirectTableSize];
    CharacterRects m_CharacterSet; // every other (index, size, style), sorted
    std::vector<char> m_FontData;
    std::vector<std::string> m_FontNames;
    // The glyph texture of a dynamic font (glyphs 1 pixel apart, were any rendered).
    std::vector<Rectf> m_UsedRects;
    std::vector<std::pair<int, int>> m_FreeCorners;
    size_t m_CornerCursor = 0;
    int m_TextureWidth = 256;
    int m_TextureHeight = 256;
    UInt32 m_DefaultStyle = 0;
    float m_Ascent = 0.0F;
};
