/*
 * Checks the font's grid and rectangle lookups, case conversion, override rule, kerning, stored
 * layout and dynamic-font behaviour against a scene test setup. A fixture captures log output, and
 * TakeMessages hands over and empties it, so each comparison sees only messages since the previous
 * one. NewFont makes a font with default settings, Character builds a record with a fixed quad and
 * texture rectangle, and RoundTrip writes a font, reads it into a new object and runs its
 * after-load step as loading would.
 */
#include "Runtime/Filters/Misc/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class FontTest : public SceneTest
{
protected:
    // SetUp empties it after the scene setup, so only messages from the test itself are compared.
    LogCapture log;

    // The first line of every message so far, each ending in a line feed; the capture is emptied.
    std::string TakeMessages()
    {
        std::string messages;
        for (const LogCapture::Entry& entry : log.Entries())
            messages += entry.text.substr(0, entry.text.find('\n')) + "\n";
        log.Clear();
        return messages;
    }

    void SetUp() override
    {
        SceneTest::SetUp();
        log.Clear();
    }

    Font* NewFont()
    {
        Font* font = ProduceObject<Font>();
        // Defaults give a 16 by 16 grid font with kerning factor 1 and line spacing 0.1.
        font->ResetToDefaults();
        return font;
    }
    static CharacterInfo Character(int index, float width)
    {
        CharacterInfo info;
        info.index = index;
        info.uv = Rectf(0.1F, 0.2F, 0.3F, 0.4F);
        // Every record shares this quad, 5 wide and reaching 8 below the pen.
        info.vert = Rectf(1, -2, 5, -8);
        info.width = width;
        return info;
    }
    // Written and read back, the after-load step run.
    Font* RoundTrip(Font& font, int mode = 0)
    {
        SerializeBuffer buffer;
        WriteObjectToBuffer(font, buffer);
        Font* read = ProduceObject<Font>();
        // EXPECT keeps the test going and still returns the object read.
        EXPECT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
        // The caller picks the mode; bit 0 set keeps the after-load step from rebuilding text
        // meshes.
        read->OnAfterLoad(mode);
        return read;
    }
};

TEST_F(FontTest, GridFontMapsIndicesToCellsFromTheTopLeft)
{
    Font* font = NewFont();
    Rectf vert, uv;
    // Starts true so the test shows LookupGlyph clears it.
    bool flipped = true;
    // Index 17 in a 16-column grid: column 1, row 1, so x is 1/16 and y is 1 - 2/16 = 0.875.
    font->LookupGlyph(17, 0, 0, vert, uv, flipped);
    EXPECT_FLOAT_EQ(uv.x, 0.0625F);
    EXPECT_FLOAT_EQ(uv.y, 0.875F);
    EXPECT_FLOAT_EQ(uv.width, 0.0625F);
    EXPECT_FLOAT_EQ(uv.height, 0.0625F);
    EXPECT_EQ(vert, Rectf(0, 0, 1, -1));
    EXPECT_FALSE(flipped);
    // Every cell advances by the kerning factor; sizes and styles are ignored without a message.
    EXPECT_FLOAT_EQ(font->GetAdvance('A', 30, 1), 1.0F);
    EXPECT_FLOAT_EQ(font->GetLineHeight(0), 0.1F);
    EXPECT_EQ(TakeMessages(), "");
}

TEST_F(FontTest, GridCountsBelowOneAreLoggedAtLoadAndTakenAsOne)
{
    Font* font = NewFont();
    // A texture narrower than the column count gives a pixel scale of 1, not infinity.
    Texture2D* texture = ProduceObject<Texture2D>();
    // 8 pixels over 16 columns is 0 whole pixels per cell.
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatAlpha8, 0));
    font->SetTexture(PPtr<Texture>(texture));
    EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 1.0F);
    ASSERT_TRUE(texture->InitTexture(64, 8, kTexFormatAlpha8, 0));
    // 64 pixels over 16 columns gives 4-pixel cells.
    EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 0.25F);
    font->SetTexture(PPtr<Texture>());
    // No texture and no default material: scale 1 and one message.
    EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 1.0F);
    EXPECT_EQ(TakeMessages(), "Unable to find texture for font\n");

    // Zero columns in the data: one message at load, lookups as with one column.
    font->SetGrid(0, 16);
    // Mode 1 so no text meshes are rebuilt; the font has no name, hence '' in the message.
    Font* read = RoundTrip(*font, 1);
    EXPECT_EQ(TakeMessages(), "Font '' has a grid of 0 by 16 cells; a count below 1 is taken as 1\n");
    Rectf vert, uv;
    bool flipped = false;
    // With one column, index 3 lies in row 3, so its bottom edge is 1 - 3/16 - 1/16.
    read->LookupGlyph(3, 0, 0, vert, uv, flipped);
    EXPECT_FLOAT_EQ(uv.x, 0.0F);
    EXPECT_FLOAT_EQ(uv.width, 1.0F);
    EXPECT_FLOAT_EQ(uv.y, 1.0F - 4.0F / 16.0F);
    EXPECT_EQ(TakeMessages(), "");
}

TEST_F(FontTest, CaseConversionTouchesOnlyLettersAndStartOffsetsNeverOverflow)
{
    struct Case
    {
        int convertCase;
        int code;
        int index;
    };
    // A low-byte conversion would have sent 200 to a negative index and 321 to 'A'.
    const Case cases[] = {{1, 'a', 'A'}, {1, 'A', 'A'}, {1, 200, 200},   {1, 321, 321},
                          {2, 'Q', 'q'}, {2, 'q', 'q'}, {2, 0xC9, 0xC9}, {0, 'a', 'a'}};
    // The start offset is 0, so every index equals the converted code.
    Font* font = NewFont();
    for (const Case& c : cases)
    {
        font->SetConvertCase(c.convertCase);
        EXPECT_EQ(font->CharacterToIndex(c.code), c.index) << c.convertCase << " " << c.code;
    }
}

TEST_F(FontTest, RectangleFontLooksUpRecordsAndOverridesOnlyForDynamicFonts)
{
    Font* font = NewFont();
    Font::CharacterRects characters = {Character('A', 9), Character(300, 7)};
    characters.push_back(Character(-1, 3)); // becomes index 2
    // Line spacing 19, font size 16, ascent 15. 'A' and index 2 land in the direct table, 300 in
    // the sorted set.
    font->SetRectangleFont(characters, 19, 16, 15);
    // The first ('A','V') value, -1.5, is the one kept; two pairs remain.
    font->SetKerningValues({{{'A', 'V'}, -1.5F}, {{'A', 'A'}, 0.5F}, {{'A', 'V'}, 9.0F}});
    Rectf vert, uv;
    bool flipped = true;
    font->LookupGlyph('A', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(1, -2, 5, -8));
    EXPECT_FALSE(flipped);
    EXPECT_FLOAT_EQ(font->GetAdvance('A', 16, 0), 9.0F); // its own size counts as 0
    EXPECT_FLOAT_EQ(font->GetAdvance(300, 0, 0), 7.0F);  // from the set
    // Code 2 finds the record whose index was -1, filled with its list position.
    EXPECT_FLOAT_EQ(font->GetAdvance(2, 0, 0), 3.0F);
    // Missing characters, negative indices included: zero rectangles and advance.
    font->LookupGlyph('B', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf());
    EXPECT_EQ(uv, Rectf());
    EXPECT_FLOAT_EQ(font->GetAdvance(-5, 0, 0), 0.0F);
    EXPECT_FLOAT_EQ(font->GetTabAdvance(), 0.0F);
    EXPECT_EQ(TakeMessages(), "");

    // 12 is not the font's own size 16, so the override message is logged and the font's own glyph
    // used.
    EXPECT_FLOAT_EQ(font->GetAdvance('A', 12, 0), 9.0F);
    EXPECT_FLOAT_EQ(font->GetAdvance('A', 0, 2), 9.0F);
    EXPECT_EQ(TakeMessages(), "Font size and style overrides are only supported for dynamic fonts.\n"
                              "Font size and style overrides are only supported for dynamic fonts.\n");

    float offset = 0;
    ASSERT_TRUE(font->FindKerning('A', 'V', offset));
    EXPECT_FLOAT_EQ(offset, -1.5F); // of equal pairs the first is kept
    // Pairs are ordered; ('V','A') has no value.
    EXPECT_FALSE(font->FindKerning('V', 'A', offset));
    EXPECT_EQ(font->GetKerningValues().size(), 2u);

    // Line heights scale with a requested size only when both sizes are known.
    EXPECT_FLOAT_EQ(font->GetLineHeight(0), 19.0F);
    // 19 * 32 / 16.
    EXPECT_FLOAT_EQ(font->GetLineHeight(32), 38.0F);
    Font* unsized = NewFont();
    unsized->SetRectangleFont({}, 19, 0, 0);
    EXPECT_FLOAT_EQ(unsized->GetLineHeight(32), 19.0F);
    // Not a grid font, so no texture is looked for and nothing is logged.
    EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 1.0F);
    EXPECT_EQ(TakeMessages(), "");
}

TEST_F(FontTest, RoundTripKeepsTheFieldsUnderTheirNamesAndFillsListPositions)
{
    Font* font = NewFont();
    Font::CharacterRects characters;
    for (int i = 0; i < 7; ++i)
        characters.push_back(Character(i == 5 ? -1 : 40 + i, float(i)));
    font->SetRectangleFont(characters, 18, 16, 14.5F);
    // Given out of order; stored sorted.
    font->SetKerningValues({{{'V', 'A'}, -2}, {{'A', 'V'}, -1}});
    Texture2D* texture = ProduceObject<Texture2D>();
    font->SetTexture(PPtr<Texture>(texture));

    TypeTree tree;
    // Children are listed in transfer order; m_Name comes from the base class.
    GenerateTypeTree(*font, tree, 0);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    const std::vector<std::string> expected = {
        "m_Name",        "m_AsciiStartOffset",    "m_FontCountX",  "m_FontCountY",      "m_Kerning",
        "m_LineSpacing", "m_PerCharacterKerning", "m_ConvertCase", "m_DefaultMaterial", "m_CharacterRects",
        "m_Texture",     "m_KerningValues",       "m_GridFont",    "m_FontData",        "m_FontSize",
        "m_Ascent",      "m_DefaultStyle",        "m_FontNames"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(tree.m_Version, 3);
    EXPECT_EQ(tree.FindChildByPath("m_KerningValues")->m_Type, "map");
    // The int size is stored as a float.
    EXPECT_EQ(tree.FindChildByPath("m_FontSize")->m_Type, "float");
    EXPECT_EQ(tree.FindChildByPath("m_Texture")->m_Type, "PPtr<Texture>");
    const TypeTree* character = tree.FindChildByPath("m_CharacterRects.Array.data");
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->m_Type, "CharacterInfo");
    EXPECT_EQ(character->m_Version, 2);
    // The index is stored as an unsigned value.
    EXPECT_EQ(character->FindChildByPath("index")->m_Type, "UInt32");

    Font* read = RoundTrip(*font);
    ASSERT_EQ(read->GetCharacterRects().size(), 7u);
    // Filled with its list position before it was written.
    EXPECT_EQ(read->GetCharacterRects()[5].index, 5);
    EXPECT_EQ(read->GetCharacterRects()[6].index, 46);
    // Code 5 finds direct slot 5, whose width is 5.
    EXPECT_FLOAT_EQ(read->GetAdvance(5, 0, 0), 5.0F);
    EXPECT_FALSE(read->IsGridFont());
    EXPECT_EQ(read->GetFontSize(), 16);
    EXPECT_FLOAT_EQ(read->GetAscent(), 14.5F);
    EXPECT_FLOAT_EQ(read->GetLineHeight(0), 18.0F);
    EXPECT_EQ(read->GetTexturePPtr().GetInstanceID(), texture->GetInstanceID());
    ASSERT_EQ(read->GetKerningValues().size(), 2u);
    // Sorted by pair, ('A','V') comes before ('V','A').
    EXPECT_EQ(read->GetKerningValues()[0].first, Font::KerningPair('A', 'V'));
    EXPECT_EQ(TakeMessages(), "");
}

// The player's platform renders no glyphs: a dynamic font keeps no characters and its text draws empty quads.
TEST_F(FontTest, DynamicFontRemakesItsTextureEmptyAndDrawsEmptyQuads)
{
    Font* font = NewFont();
    font->SetRectangleFont({Character('A', 9)}, 16, 16, 12);
    // Set after SetRectangleFont, which resets the case setting to 0.
    font->SetConvertCase(Font::kDynamicFont);
    Texture2D* texture = ProduceObject<Texture2D>();
    // A 4 by 4 image of 0xff pixels, so the test can see it replaced by an empty 256 by 256 Alpha8
    // one.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0));
    std::memset(texture->GetRawImageData(), 0xff, texture->GetRawImageDataSize());
    font->SetTexture(PPtr<Texture>(texture));

    // No font names were set, so load adds one and logs both messages.
    Font* read = RoundTrip(*font);
    EXPECT_EQ(TakeMessages(),
              "Font does not contain font names!\nDynamic Font Rendering is not supported on this platform!\n");
    EXPECT_EQ(read->GetFontNames(), std::vector<std::string>{"Arial"});
    EXPECT_TRUE(read->GetCharacterRects().empty());
    EXPECT_EQ(texture->GetImageWidth(), 256);
    EXPECT_EQ(texture->GetImageHeight(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_FALSE(texture->HasMipChain());
    const UInt8* pixels = texture->GetRawImageData();
    EXPECT_TRUE(std::all_of(pixels, pixels + 256 * 256, [](UInt8 p) { return p == 0; }));
    // Overrides are the dynamic font's to take.
    EXPECT_FLOAT_EQ(read->GetAdvance('A', 30, 1), 0.0F);

    // Its character list is never stored, and names it has are kept.
    read->SetFontNames({"Sans"});
    // Names are present now, so only the rasteriser message is logged.
    Font* again = RoundTrip(*read);
    EXPECT_EQ(TakeMessages(), "Dynamic Font Rendering is not supported on this platform!\n");
    EXPECT_EQ(again->GetFontNames(), std::vector<std::string>{"Sans"});

    const UInt16 text[] = {'A', 'A'};
    TextMeshGenerator2& entry = TextMeshGenerator2::Acquire(UTF16Buffer(text, 2), again, 0, 0, 16, 0, 0);
    Mesh* mesh = entry.GetMesh();
    // Twelve vertices, four per quad.
    ASSERT_EQ(mesh->GetVertexCount(), 12u);
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    for (int quad = 0; quad < 3; ++quad)
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(positions[size_t(quad * 4 + k)], positions[size_t(quad * 4)]);
    // Dropped so later tests start with no cached text meshes.
    TextMeshGenerator2::DiscardAll();
}
} // namespace
