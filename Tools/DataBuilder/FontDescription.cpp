/*
 * Turns a YAML bake block into a rectangle font and its Alpha8 atlas by rendering the listed
 * character codes with FreeType from the DejaVu font folder. BakeFont checks the block, collects
 * the codes sorted and unique, and renders each glyph the font has into a Glyph. It then
 * shelf-packs the glyphs, tallest first, into the smallest power-of-two atlas that holds them, and
 * copies them in flipped upright. Last it fills the font with quads, advances and pair kerning and
 * points it at the atlas. Every failure returns false through Fail, which leaves "file:line: bake:
 * reason" in message.
 */
#include "Tools/DataBuilder/FontDescription.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/FieldWriter.h"

namespace
{
constexpr int kPadding = 1;
constexpr int kMaxAtlasSide = 4096;

bool Fail(const SourceFile& file, const YAML::Node& node, const std::string& text, std::string& message)
{
    const int line = node.IsDefined() ? node.Mark().line + 1 : 0;
    message = Format("%s:%d: bake: %s", file.descriptionPath.c_str(), line, text.c_str());
    return false;
}

// True only for a scalar that converts to long and lies in [minimum, maximum]; a non-numeric
// scalar makes as<long> throw, which becomes false, and an out-of-range number is still stored in
// value.
bool ReadInt(const YAML::Node& node, long minimum, long maximum, long& value)
{
    if (!node.IsDefined() || !node.IsScalar())
        return false;
    try
    {
        value = node.as<long>();
    }
    catch (const YAML::Exception&)
    {
        return false;
    }
    return value >= minimum && value <= maximum;
}

// One rendered glyph: the bitmap size, its offsets from the pen, the advance in pixels, its grey
// bytes and, once Pack has run, its place in the atlas.
struct Glyph
{
    int code = 0;
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    float advance = 0.0F;
    std::vector<UInt8> pixels; // rows from the top, width bytes each
    int x = 0;                 // in the atlas
    int y = 0;
};

// Shelves of glyphs, tallest first, in rows from the atlas's first data row; false when they do not fit.
bool Pack(std::vector<Glyph*>& order, int width, int height)
{
    int x = kPadding, y = kPadding, shelf = 0;
    for (Glyph* glyph : order)
    {
        // A glyph wider than the atlas can never fit on any shelf, so this size fails at once.
        if (glyph->width + 2 * kPadding > width)
            return false;
        if (x + glyph->width + kPadding > width)
        {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        if (y + glyph->rows + kPadding > height)
            return false;
        glyph->x = x;
        glyph->y = y;
        x += glyph->width + kPadding;
        shelf = std::max(shelf, glyph->rows);
    }
    return true;
}

// Frees the face before the library, because the face belongs to it; the early returns of BakeFont
// then leak neither.
struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};
} // namespace

// A fixed system folder; BakeFont only joins bare file names onto it.
const char* GetDejaVuFontFolder()
{
    return "/usr/share/fonts/truetype/dejavu";
}

bool ReadBakedTextureTarget(const SourceFile& file, const YAML::Node& block, BakedTextureTarget& target,
                            std::string& message)
{
    if (!block.IsDefined() || !block.IsMap())
        return Fail(file, block, "a map { font, size, characters, texture } is expected", message);
    const YAML::Node texture = block["texture"];
    long id = 0;
    // The id must be 1 to 0x7fffffff, so the cast to SInt32 below cannot overflow.
    if (!texture.IsDefined() || !texture.IsMap() || !ReadInt(texture["id"], 1, 0x7fffffff, id) ||
        !texture["name"].IsDefined() || !texture["name"].IsScalar())
        return Fail(file, texture.IsDefined() ? texture : block, "'texture' is { id: positive number, name: text }",
                    message);
    target.pathID = SInt32(id);
    target.name = texture["name"].as<std::string>();
    return true;
}

bool BakeFont(Font& font, Texture2D& atlas, const SourceFile& file, const YAML::Node& block, std::string& message)
{
    // Any key other than the four known ones fails, so a misspelt key is reported instead of being
    // ignored.
    for (YAML::const_iterator it = block.begin(); it != block.end(); ++it)
    {
        const std::string key = it->first.as<std::string>();
        if (key != "font" && key != "size" && key != "characters" && key != "texture")
            return Fail(file, it->first, Format("unknown key '%s'", key.c_str()), message);
    }
    const YAML::Node fontName = block["font"];
    if (!fontName.IsDefined() || !fontName.IsScalar())
        return Fail(file, block, "'font' names a file of the installed DejaVu fonts", message);
    const std::string name = fontName.as<std::string>();
    // A name with '/' or ".." is rejected, so the path built below stays inside the font folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return Fail(file, fontName, "'font' is a file name in " + std::string(GetDejaVuFontFolder()), message);
    long size = 0;
    if (!ReadInt(block["size"], 1, 256, size))
        return Fail(file, block["size"].IsDefined() ? block["size"] : block, "'size' is a pixel size from 1 to 256",
                    message);

    // Codes in order, each once.
    std::vector<int> codes;
    const YAML::Node characters = block["characters"];
    if (!characters.IsDefined() || !characters.IsSequence() || characters.size() == 0)
        return Fail(file, characters.IsDefined() ? characters : block,
                    "'characters' lists codes and [first, last] ranges", message);
    for (const YAML::Node& item : characters)
    {
        long first = 0, last = 0;
        // A [first, last] pair needs last >= first, so [32, 126] adds 95 codes; a pair that fails
        // this falls through to the scalar read, which also fails, and the item is reported.
        if (item.IsSequence() && item.size() == 2 && ReadInt(item[0], 0, 0xffff, first) &&
            ReadInt(item[1], first, 0xffff, last))
            for (long code = first; code <= last; ++code)
                codes.push_back(int(code));
        else if (ReadInt(item, 0, 0xffff, first))
            codes.push_back(int(first));
        else
            return Fail(file, item, "a character is a code or a [first, last] range from 0 to 65535", message);
    }
    // Sorting and removing duplicates lets ranges overlap: [65, [60, 70]] yields 60 to 70, each
    // once, and fixes the order of glyphs and kerning pairs.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

    const std::string path = std::string(GetDejaVuFontFolder()) + "/" + name;
    FreeTypeFace freeType;
    if (FT_Init_FreeType(&freeType.library) != 0)
        return Fail(file, fontName, "the font engine does not start", message);
    if (FT_New_Face(freeType.library, path.c_str(), 0, &freeType.face) != 0)
        return Fail(file, fontName, "cannot read the font '" + path + "'", message);
    FT_Face face = freeType.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
        return Fail(file, block["size"], "the font has no such size", message);
    // FreeType size metrics are 26.6 fixed point, so dividing by 64 gives pixels: an ascender of
    // 768 becomes 12.
    const float ascender = std::round(float(face->size->metrics.ascender) / 64.0F);
    const float lineHeight = std::round(float(face->size->metrics.height) / 64.0F);

    std::vector<Glyph> glyphs;
    std::vector<FT_UInt> glyphIndices;
    for (int code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        // Glyph index 0 means the font has no glyph for the code; such codes are left out, except
        // the space, which is kept with glyph 0.
        if (index == 0 && code != ' ')
            continue; // the font lacks it
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            return Fail(file, characters, Format("character %d does not render", code), message);
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A glyph with no rows, such as a space, is accepted whatever its pixel mode, since it
        // adds no bytes.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0)
            return Fail(file, characters, Format("character %d is not rendered in grey levels", code), message);
        Glyph glyph;
        glyph.code = code;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = float(slot->advance.x) / 64.0F;
        glyph.pixels.resize(size_t(glyph.width) * size_t(glyph.rows));
        // Rows are copied one at a time because the bitmap pitch can differ from the width; the
        // Glyph keeps them packed, width bytes each.
        for (int row = 0; row < glyph.rows; ++row)
            std::memcpy(glyph.pixels.data() + size_t(row) * size_t(glyph.width),
                        bitmap.buffer + ptrdiff_t(row) * bitmap.pitch, size_t(glyph.width));
        glyphs.push_back(std::move(glyph));
        glyphIndices.push_back(index);
    }

    // The smallest power-of-two atlas, by area, then the wider one.
    std::vector<Glyph*> order;
    for (Glyph& glyph : glyphs)
        order.push_back(&glyph);
    // Stable sort by height, tallest first, so each shelf's height is set by its first glyph and
    // equal heights keep code order.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->rows > b->rows; });
    int width = 0, height = 0;
    // Sizes are tried by rising area: 16 x 8, 16 x 16, 32 x 16, 32 x 32 and so on up to 4096 x
    // 4096, the half-height one first at each width.
    for (int side = 16; side <= kMaxAtlasSide && width == 0; side *= 2)
    {
        if (Pack(order, side, side / 2))
            width = side, height = side / 2;
        else if (Pack(order, side, side))
            width = side, height = side;
    }
    if (width == 0)
        return Fail(file, characters, "the glyphs do not fit a 4096 x 4096 atlas", message);
    // Packs once more at the chosen size, so every glyph's x and y match that size.
    Pack(order, width, height);

    if (!atlas.InitTexture(width, height, kTexFormatAlpha8, 0))
        return Fail(file, block, "the atlas cannot be made", message);
    UInt8* pixels = atlas.GetRawImageData();
    // Starting from zero keeps the padding between glyphs and the unused area transparent.
    std::memset(pixels, 0, size_t(width) * size_t(height));
    Font::CharacterRects rects;
    for (const Glyph& glyph : glyphs)
    {
        // The glyph's top row goes to the highest data row, so it stands upright where v grows upwards.
        for (int row = 0; row < glyph.rows; ++row)
            std::memcpy(pixels + size_t(glyph.y + glyph.rows - 1 - row) * size_t(width) + size_t(glyph.x),
                        glyph.pixels.data() + size_t(row) * size_t(glyph.width), size_t(glyph.width));
        CharacterInfo info;
        info.index = glyph.code;
        info.uv = Rectf(float(glyph.x) / float(width), float(glyph.y) / float(height),
                        float(glyph.width) / float(width), float(glyph.rows) / float(height));
        // The quad starts at the line's top: a glyph top of 10 with an ascender of 12 gives y =
        // -2, and the negative height makes it extend downwards by its rows.
        info.vert = Rectf(float(glyph.left), float(glyph.top) - ascender, float(glyph.width), -float(glyph.rows));
        info.width = glyph.advance;
        rects.push_back(info);
    }

    Font::KerningValues kerning;
    // Every ordered pair of rendered glyphs is asked for its kerning; only non-zero offsets are
    // kept, converted from 26.6 to pixels.
    if (FT_HAS_KERNING(face))
        for (size_t a = 0; a < glyphs.size(); ++a)
            for (size_t b = 0; b < glyphs.size(); ++b)
            {
                FT_Vector delta = {0, 0};
                if (FT_Get_Kerning(face, glyphIndices[a], glyphIndices[b], FT_KERNING_DEFAULT, &delta) == 0 &&
                    delta.x != 0)
                    kerning.emplace_back(Font::KerningPair(UInt16(glyphs[a].code), UInt16(glyphs[b].code)),
                                         float(delta.x) / 64.0F);
            }

    font.SetRectangleFont(rects, lineHeight, int(size), ascender);
    font.SetKerningValues(kerning);
    font.SetTexture(PPtr<Texture>(&atlas));
    return true;
}
