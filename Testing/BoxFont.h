#pragma once

#include "Runtime/Filters/Misc/Font.h"

// A rectangle font for text tests: printable ASCII; letters advance 10 with an 8 x 12 glyph box one unit in, a
// space 4 with no glyph; line height 16, font size 16, ascent 12. Made through the class registry (engine started).
inline Font* MakeBoxFont()
{
    Font* font = ProduceObject<Font>();
    font->ResetToDefaults();
    Font::CharacterRects characters;
    for (int code = 32; code < 127; ++code)
    {
        CharacterInfo info;
        info.index = code;
        info.uv = Rectf(0.25F, 0.5F, 0.125F, 0.25F);
        info.vert = code == ' ' ? Rectf() : Rectf(1, 0, 8, -12);
        info.width = code == ' ' ? 4.0F : 10.0F;
        characters.push_back(info);
    }
    font->SetRectangleFont(characters, 16, 16, 12);
    return font;
}
