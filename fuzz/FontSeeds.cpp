// Seeds of the font fuzzer: a grid font, a rectangle font with kerning pairs and a dynamic font, each followed
// by settings and a text of letters, spaces, tabs and line feeds.
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/PlayerClasses.h"

namespace
{
// The seed layout is a two-byte little-endian length, the font's stored bytes, six settings bytes,
// then the text as little-endian UTF-16.
void Write(const std::string& folder, const char* name, Font& font, const std::u16string& text)
{
    SerializeBuffer bytes;
    WriteObjectToBuffer(font, bytes);
    std::vector<char> seed = {char(bytes.size() & 0xff), char(bytes.size() >> 8)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    // In the font fuzzer these settings give alignment 4 and anchor 0, a wrap of 100 and layout
    // alignment 2, font size 0 and character size 1, style 0 and tab width 4, no pixel snapping,
    // and a 100 by 40 rectangle.
    const char settings[6] = {4, 50, 0, 16, 100, 40};
    seed.insert(seed.end(), settings, settings + 6);
    for (char16_t unit : text)
    {
        seed.push_back(char(unit & 0xff));
        seed.push_back(char(unit >> 8));
    }
    std::ofstream(folder + "/" + name, std::ios::binary).write(seed.data(), std::streamsize(seed.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    RegisterPlayerClassesOnce();
    // The text mixes tabs, a line feed, double spaces, a long word, a non-ASCII letter and the AVA
    // pair that the kerning values cover.
    const std::u16string text = u"Vezud Ag\tAVA\nab  cd\t\tlong wordwordword \u00e9";
    Font* grid = ProduceObject<Font>();
    grid->ResetToDefaults();
    Write(argv[1], "grid", *grid, text);

    Font* rectangle = ProduceObject<Font>();
    rectangle->ResetToDefaults();
    Font::CharacterRects characters;
    // Codes 32 to 127 each get one 1/16 cell of a 16 by 16 grid, with row code / 16. The code 'x'
    // gets index -1.
    for (int code = 32; code < 128; ++code)
    {
        CharacterInfo info;
        info.index = code == 'x' ? -1 : code;
        info.uv = Rectf(float(code % 16) / 16.0F, float(code / 16) / 16.0F, 0.0625F, 0.0625F);
        info.vert = Rectf(1, -1, 7, -10);
        info.width = 8;
        characters.push_back(info);
    }
    rectangle->SetRectangleFont(characters, 16, 16, 12);
    rectangle->SetKerningValues({{{'A', 'V'}, -1.0F}, {{'V', 'A'}, -1.0F}});
    Write(argv[1], "rectangle", *rectangle, text);

    // The third seed is the same rectangle font after SetConvertCase(Font::kDynamicFont).
    rectangle->SetConvertCase(Font::kDynamicFont);
    Write(argv[1], "dynamic", *rectangle, text);
    return 0;
}
