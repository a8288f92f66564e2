/*
 * Implements the font asset's stored form and the character queries used to lay out text. Transfer
 * reads and writes the fields in a fixed order, passing both kerning tables through pair-shaped
 * temporaries; OnAfterLoad then rebuilds the derived tables (per-character kerning lookup, a
 * 256-slot direct table and a sorted set of other characters), sets up dynamic fonts and lays out
 * every 3-D text mesh again. Each query maps a code with CharacterToIndex and then uses either
 * grid arithmetic or FindCharacter. Anything that replaces the character list must be followed by
 * RebuildCharacterCache before lookups see it. One frame counter is shared by every font.
 */
#include "Runtime/Filters/Misc/Font.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(Font)

namespace
{
// Shared by every font; only IncrementFrameCounter and SetCurrentFrameForTests change it.
int s_FrameCounter = 0;

constexpr TransferMetaFlags kPerCharacterKerningFlags = 0x40000;
const char* const kOverrideMessage = "Font size and style overrides are only supported for dynamic fonts.";

// The serialized forms of the kerning tables.
struct SerializedKerningKey
{
    // Each of these is transferred under the type name pair with fields first and second, so a
    // vector of them takes the stored shape of a map.
    DECLARE_SERIALIZE_TYPE_NO_PPTR(pair)
    UInt16 first = 0;
    UInt16 second = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct SerializedKerningValue
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(pair)
    SerializedKerningKey first;
    float second = 0.0F;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct SerializedCharacterKerning
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(pair)
    int first = 0;
    float second = 0.0F;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Indices compare as unsigned, so a negative index sorts after every non-negative one (-1 as
// UInt32 is 4294967295); ties fall to size, then style. FindCharacter's lower_bound and
// RebuildCharacterCache's sort and unique must use this same order.
bool CharacterLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return UInt32(a.index) < UInt32(b.index);
    if (a.size != b.size)
        return a.size < b.size;
    return a.style < b.style;
}

// The font size is stored as a float; values outside int truncate to its limits, NaN to 0.
int FontSizeFromFloat(float value)
{
    // Only NaN compares unequal to itself.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31, so any value that reaches this line cannot be
    // converted to int; in range, int() truncates toward zero, so 16.7 gives 16.
    if (value >= 2147483520.0F)
        return INT_MAX;
    if (value <= -2147483648.0F)
        return INT_MIN;
    return int(value);
}

// This platform's glyph rasteriser renders nothing.
void SetUpNullGlyphRasterizer()
{
    // Logs once per call, which means once for each dynamic font load.
    ErrorString("Dynamic Font Rendering is not supported on this platform!");
}
} // namespace

Font::Font(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

Font::~Font() = default;

// The order of these transfers is the stored layout, which the tests check by name; a new field
// must go where it cannot shift the ones already read.
template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_AsciiStartOffset);
    TRANSFER(m_FontCountX);
    TRANSFER(m_FontCountY);
    TRANSFER(m_Kerning);
    TRANSFER(m_LineSpacing);

    // Empty when reading; the transfer fills it and the block below copies it into the member.
    std::vector<SerializedCharacterKerning> perCharacter;
    if (!transfer.IsReading())
        for (const std::pair<int, float>& entry : m_PerCharacterKerning)
            perCharacter.push_back({entry.first, entry.second});
    transfer.Transfer(perCharacter, "m_PerCharacterKerning", kPerCharacterKerningFlags);
    if (transfer.IsReading())
    {
        // Cleared so that reading into an object that already holds entries does not append to
        // them.
        m_PerCharacterKerning.clear();
        for (const SerializedCharacterKerning& entry : perCharacter)
            m_PerCharacterKerning.emplace_back(entry.first, entry.second);
    }

    TRANSFER(m_ConvertCase);
    TRANSFER(m_DefaultMaterial);
    // A dynamic font's character list is never stored.
    if (IsDynamic() && !transfer.IsReading())
    {
        CharacterRects none;
        transfer.Transfer(none, "m_CharacterRects", kHideInEditorMask);
    }
    else
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects", kHideInEditorMask);
        // Even when the stored data holds characters, a dynamic font starts with none.
        if (transfer.IsReading() && IsDynamic())
            m_CharacterRects.clear();
    }
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);

    std::vector<SerializedKerningValue> kerning;
    if (!transfer.IsReading())
        for (const std::pair<KerningPair, float>& entry : m_KerningValues)
            kerning.push_back({{entry.first.first, entry.first.second}, entry.second});
    // Stored under the type string map, although the temporary is a vector of pairs.
    transfer.TransferWithTypeString(kerning, "m_KerningValues", "map", kHideInEditorMask);
    if (transfer.IsReading())
    {
        KerningValues values;
        for (const SerializedKerningValue& entry : kerning)
            values.emplace_back(KerningPair(entry.first.first, entry.first.second), entry.second);
        // Goes through SetKerningValues so the table is sorted and without duplicate pairs and
        // m_KernedSeconds is rebuilt; FindKerning's binary search and MayKernInto depend on both.
        SetKerningValues(values);
    }

    transfer.Transfer(m_GridFont, "m_GridFont", kHideInEditorMask);
    transfer.Align();
    // m_FontData is transferred unchanged; nothing else in this file reads it.
    transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
    // The size is an int in memory but a float in the stream; reading converts back with clamping.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    if (transfer.IsReading())
        m_FontSize = FontSizeFromFloat(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
    transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
}
IMPLEMENT_OBJECT_SERIALIZE(Font)

void Font::ResetToDefaults()
{
    // These match the header's initialisers; m_GridFont, the character list and the kerning table
    // are left as they are.
    m_Kerning = 1.0F;
    m_LineSpacing = 0.1F;
    m_AsciiStartOffset = 0;
    m_FontCountX = 16;
    m_FontCountY = 16;
    m_ConvertCase = 0;
}

void Font::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Logged once at load; every lookup goes through GridColumns and GridRows, which treat a count
    // below 1 as 1.
    if (m_GridFont && (m_FontCountX <= 0 || m_FontCountY <= 0))
        VEZUD_LOG_AT(Format("Font '%s' has a grid of %d by %d cells; a count below 1 is taken as 1", GetName().c_str(),
                            m_FontCountX, m_FontCountY),
                     LogMode::kError, GetInstanceID());
    // The lookup tables are rebuilt before SetUpDynamicFont and the mesh rebuild, since both
    // (through ClearGlyphTexture and the text meshes) read them.
    RebuildPerCharacterKerning();
    RebuildCharacterCache();
    if (IsDynamic())
        SetUpDynamicFont();
    // A mode with bit 0 set skips the mesh rebuild.
    if ((mode & 1) == 0)
        RebuildAllTextMeshes();
}

void Font::SetUpDynamicFont()
{
    if (m_FontNames.empty())
    {
        ErrorString("Font does not contain font names!");
        // Added so a dynamic font always has at least one name after load.
        m_FontNames.push_back("Arial");
    }
    SetUpNullGlyphRasterizer();
    // The result is not checked: a dynamic font with no Texture2D still loses its characters but
    // keeps no texture.
    ClearGlyphTexture();
}

void Font::RebuildPerCharacterKerning()
{
    // Sorted by index; a later duplicate does not replace an earlier one.
    m_PerCharacterKerningLookup.clear();
    m_PerCharacterKerningLookup.reserve(m_PerCharacterKerning.size());
    for (const std::pair<int, float>& entry : m_PerCharacterKerning)
    {
        // The subtraction is done in 64 bits and clamped, the same way as CharacterToIndex, so
        // code -2147483648 with offset 1 gives INT_MIN instead of overflowing; code 65 with offset
        // 32 gives index 33.
        const SInt64 wide = SInt64(entry.first) - m_AsciiStartOffset;
        m_PerCharacterKerningLookup.emplace_back(int(std::clamp<SInt64>(wide, INT_MIN, INT_MAX)), entry.second);
    }
    auto byIndex = [](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.first < b.first; };
    // Stable, so among equal indices the order in m_PerCharacterKerning survives and unique below
    // keeps the first one.
    std::stable_sort(m_PerCharacterKerningLookup.begin(), m_PerCharacterKerningLookup.end(), byIndex);
    m_PerCharacterKerningLookup.erase(
        std::unique(m_PerCharacterKerningLookup.begin(), m_PerCharacterKerningLookup.end(),
                    [](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.first == b.first; }),
        m_PerCharacterKerningLookup.end());
}

void Font::RebuildCharacterCache()
{
    // Every slot returns to a default record (index -1, zero rectangles, width 0), so a code with
    // no record still finds a slot, which gives zero quads and advance.
    for (CharacterInfo& slot : m_DirectTable)
        slot = CharacterInfo();
    m_CharacterSet.clear();
    for (size_t position = 0; position < m_CharacterRects.size(); ++position)
    {
        CharacterInfo& info = m_CharacterRects[position];
        if (info.index == -1)
            info.index = int(std::min<size_t>(position, INT_MAX));
        // A later record for the same direct slot overwrites; in the set the first one stays.
        if (UInt32(info.index) < UInt32(kDirectTableSize) && info.size == 0 && info.style == 0)
            m_DirectTable[info.index] = info;
        else
            m_CharacterSet.push_back(info);
    }
    // Stable, so that among records equal under CharacterLess the one earliest in the list is the
    // one unique keeps.
    std::stable_sort(m_CharacterSet.begin(), m_CharacterSet.end(), CharacterLess);
    m_CharacterSet.erase(std::unique(m_CharacterSet.begin(), m_CharacterSet.end(),
                                     [](const CharacterInfo& a, const CharacterInfo& b)
                                     { return !CharacterLess(a, b) && !CharacterLess(b, a); }),
                         m_CharacterSet.end());
}

// Also turns the font into a non-grid, non-dynamic one with no case change and offset 0; the
// per-character kerning lookup is not rebuilt, since only grid fonts read it.
void Font::SetRectangleFont(const CharacterRects& characters, float lineSpacing, int fontSize, float ascent)
{
    m_GridFont = false;
    m_ConvertCase = 0;
    m_AsciiStartOffset = 0;
    m_CharacterRects = characters;
    m_LineSpacing = lineSpacing;
    m_FontSize = fontSize;
    m_Ascent = ascent;
    RebuildCharacterCache();
}

void Font::SetKerningValues(const KerningValues& values)
{
    // Sorted for the binary search; of equal pairs the first is kept.
    m_KerningValues = values;
    std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(),
                     [](const std::pair<KerningPair, float>& a, const std::pair<KerningPair, float>& b)
                     { return a.first < b.first; });
    m_KerningValues.erase(std::unique(m_KerningValues.begin(), m_KerningValues.end(),
                                      [](const std::pair<KerningPair, float>& a, const std::pair<KerningPair, float>& b)
                                      { return a.first == b.first; }),
                          m_KerningValues.end());
    // One bit per low byte of the second character, 256 bits in eight words: 'V' (86) sets bit 22
    // of word 2. Codes that share a low byte, such as 0x56 and 0x156, share a bit, which is why
    // MayKernInto can say true for a character no pair ends in.
    std::fill(std::begin(m_KernedSeconds), std::end(m_KernedSeconds), 0u);
    for (const std::pair<KerningPair, float>& entry : m_KerningValues)
        m_KernedSeconds[(entry.first.second & 255) >> 5] |= 1u << (entry.first.second & 31);
}

bool Font::FindKerning(UInt16 previous, UInt16 character, float& offset) const
{
    const KerningPair key(previous, character);
    // Relies on the sort SetKerningValues made; on false, offset is left untouched.
    KerningValues::const_iterator at =
        std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key,
                         [](const std::pair<KerningPair, float>& a, const KerningPair& k) { return a.first < k; });
    if (at == m_KerningValues.end() || at->first != key)
        return false;
    offset = at->second;
    return true;
}

int Font::CharacterToIndex(int code) const
{
    // Case changes only touch the letters; every other code is used whole.
    if (m_ConvertCase == kUpperCase && code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    else if (m_ConvertCase == kLowerCase && code >= 'A' && code <= 'Z')
        code += 'a' - 'A';
    // With upper case and offset 32, code 'a' becomes 'A' (65) and index 33; the 64-bit
    // subtraction and clamp keep extreme codes from overflowing.
    return int(std::clamp<SInt64>(SInt64(code) - m_AsciiStartOffset, INT_MIN, INT_MAX));
}

void Font::ApplyOverrideRule(int& size, int& style) const
{
    // A request for the font's own size counts as the default, so it can be served from the direct
    // table; when m_FontSize is 0, size 0 stays 0.
    if (size == m_FontSize)
        size = 0;
    // Grid fonts never reach this, since their lookups return before FindCharacter; for other
    // non-dynamic fonts each call with an override logs once and falls back to the font's own
    // glyph.
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString(kOverrideMessage);
        size = 0;
        style = 0;
    }
}

const CharacterInfo* Font::FindCharacter(int code, int& size, int& style) const
{
    ApplyOverrideRule(size, style);
    const int index = CharacterToIndex(code);
    // The unsigned compare sends negative indices to the set. A slot here is returned even when no
    // record filled it, so this branch never gives null.
    if (UInt32(index) < UInt32(kDirectTableSize) && size == 0 && style == 0)
        return &m_DirectTable[index];
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    CharacterRects::const_iterator at =
        std::lower_bound(m_CharacterSet.begin(), m_CharacterSet.end(), key, CharacterLess);
    // lower_bound already ensures the found record is not less than the key, so only the other
    // direction decides equality.
    if (at == m_CharacterSet.end() || CharacterLess(key, *at))
        return nullptr;
    return &*at;
}

void Font::LookupGlyph(int code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    flipped = false;
    if (m_GridFont)
    {
        const int index = CharacterToIndex(code);
        const int columns = GridColumns();
        const int rows = GridRows();
        // With 16 by 16 cells, index 17 gives column 1 and row 1: uv.x = 1/16, top = 15/16, uv.y =
        // 14/16 = 0.875, uv.height = 1/16.
        const SInt16 column = SInt16(index % columns);
        const SInt16 row = SInt16(index / columns);
        // One unit cell reaching down from the pen, y up.
        vert = Rectf(0.0F, 0.0F, 1.0F, -1.0F);
        uv.x = float(column) / float(columns);
        const float top = 1.0F - float(row) / float(rows);
        uv.y = top - 1.0F / float(rows);
        uv.height = top - uv.y;
        // Taken as right edge minus left edge.
        uv.width = (1.0F / float(columns) + uv.x) - uv.x;
        return;
    }
    const CharacterInfo* info = FindCharacter(code, size, style);
    if (info == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

float Font::GetAdvance(int code, int size, int style) const
{
    // Grid fonts ignore size and style and log nothing for them.
    if (m_GridFont)
    {
        const int index = CharacterToIndex(code);
        PerCharacterKerning::const_iterator at =
            std::lower_bound(m_PerCharacterKerningLookup.begin(), m_PerCharacterKerningLookup.end(), index,
                             [](const std::pair<int, float>& a, int key) { return a.first < key; });
        // A per-character entry scales the kerning factor: entry 0.5 with factor 2 advances 1.
        if (at != m_PerCharacterKerningLookup.end() && at->first == index)
            return at->second * m_Kerning;
        return m_Kerning;
    }
    const CharacterInfo* info = FindCharacter(code, size, style);
    // An empty direct slot has width 0, so it also advances by 0.
    return info != nullptr ? info->width * m_Kerning : 0.0F;
}

float Font::GetTabAdvance() const
{
    // Grid fonts measure the tab by the cell of code 9, other fonts by the space, at the font's
    // own size and style.
    return GetAdvance(m_GridFont ? 9 : 32, 0, 0);
}

float Font::GetLineHeight(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetGridPixelScale() const
{
    if (!m_GridFont)
        return 1.0F;
    Texture* texture = m_Texture;
    // Falls back to the _MainTex texture of the default material.
    if (texture == nullptr)
        if (Vezud::Material* material = m_DefaultMaterial)
            texture = material->GetTexture(ShaderLab::PropertyNameToID("_MainTex"));
    if (texture == nullptr)
    {
        // Logged on every call that finds no texture.
        VEZUD_LOG_AT("Unable to find texture for font", LogMode::kError, GetInstanceID());
        return 1.0F;
    }
    // Integer division: a 64-pixel texture with 16 columns gives 4 pixels per cell and a scale of
    // 0.25; an 8-pixel one gives 0, which returns 1 instead of dividing by zero.
    const int cell = texture->GetImageWidth() / GridColumns();
    return cell != 0 ? 1.0F / float(cell) : 1.0F;
}

bool Font::PrepareText(const UInt16* /*text*/, int /*length*/, int /*size*/, int /*style*/)
{
    if (!IsDynamic())
        return true;
    // Creates the glyph texture's pixels on first use; false when the font has no Texture2D or it
    // cannot be initialised.
    if (m_Texture.Get() == nullptr && !ClearGlyphTexture())
        return false;
    // The null rasteriser has no glyph for any character: nothing is added.
    return true;
}

bool Font::ClearGlyphTexture()
{
    // The characters are dropped before the texture is checked, so they are gone even when this
    // returns false.
    m_CharacterRects.clear();
    RebuildCharacterCache();
    Texture2D* texture = dynamic_cast<Texture2D*>(m_Texture.Get());
    if (texture == nullptr)
        return false;
    // Re-initialised only when size, format or pixels differ from the wanted m_TextureWidth by
    // m_TextureHeight Alpha8 image.
    if (texture->GetImageWidth() != m_TextureWidth || texture->GetImageHeight() != m_TextureHeight ||
        texture->GetTextureFormat() != kTexFormatAlpha8 || texture->GetRawImageData() == nullptr)
    {
        if (!texture->InitTexture(m_TextureWidth, m_TextureHeight, kTexFormatAlpha8, 0))
            return false;
    }
    std::memset(texture->GetRawImageData(), 0, texture->GetRawImageDataSize());
    texture->Reupload();
    m_UsedRects.clear();
    m_FreeCorners.clear();
    // Packing starts again from a single free corner at the texture's origin.
    m_FreeCorners.emplace_back(0, 0);
    m_CornerCursor = 0;
    // So no cached text mesh keeps quads laid out against the characters just dropped.
    TextMeshGenerator2::DiscardAll();
    return true;
}

void Font::RebuildAllTextMeshes()
{
    std::vector<Object*> meshes;
    Object::FindAllDerivedObjectPointers(TextMesh::GetClassIDStatic(), &meshes, false);
    for (Object* object : meshes)
        if (TextMesh* text = dynamic_cast<TextMesh*>(object))
            text->RebuildMesh();
}

int Font::GetCurrentFrame()
{
    return s_FrameCounter;
}

void Font::IncrementFrameCounter()
{
    // Raised once at the end of every frame; cached text meshes are stamped with this number.
    ++s_FrameCounter;
}

void Font::SetCurrentFrameForTests(int frame)
{
    s_FrameCounter = frame;
}
