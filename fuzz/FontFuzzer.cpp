// A font's stored bytes through the binary read and its after-load step, then the rest of the input as UTF-16
// text through the cached GUI text meshes, their caret queries and the screen-space and 3-D text layout.
// Input: two bytes giving the length of the font's bytes, the font's bytes, six bytes of settings, the text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/PlayerClasses.h"

namespace
{
void Quiet(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The console is silenced and the player classes are registered once, through a static
    // initialised by a lambda.
    static const bool s_Ready = []
    {
        SetConsoleHook(&Quiet, nullptr);
        RegisterPlayerClassesOnce();
        return true;
    }();
    (void)s_Ready;
    // Eight bytes is the minimum: two length bytes and six settings bytes.
    if (size < 8)
        return 0;
    // The little-endian length is clamped so that the six settings always fit after it. For
    // example, with size 20 and length bytes FF 00, 255 is clamped to 12, the settings start at 14
    // and no text is left.
    const size_t fontLength = std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 8);
    const uint8_t* settings = data + 2 + fontLength;
    const uint8_t* rest = settings + 6;
    const size_t restSize = size - 8 - fontLength;

    Font* font = ProduceObject<Font>();
    font->ResetToDefaults();
    ReadObjectFromBuffer(*font, data + 2, fontLength);
    font->OnAfterLoad(0);

    // The text is read as little-endian UTF-16 units, and an odd trailing byte is dropped.
    std::vector<UInt16> text(restSize / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = UInt16(rest[2 * i] | rest[2 * i + 1] << 8);
    // Ranges: alignment 0 to 8, wrap 0 to 510 in steps of 2, font size 0 to 31, style 0 to 3.
    const int alignment = settings[0] % 9;
    const float wrap = float(settings[1]) * 2.0F;
    const int fontSize = settings[2] & 0x1f;
    const int fontStyle = settings[3] & 3;

    TextMeshGenerator2& entry = TextMeshGenerator2::Acquire(UTF16Buffer(text.data(), int(text.size())), font, alignment,
                                                            wrap, 16.0F, fontSize, fontStyle);
    const Rectf rect(3.0F, 5.0F, float(settings[4]), float(settings[5]));
    entry.ComputeTextOrigin(rect);
    const int carets = int(entry.GetCarets().size());
    // Caret indices run from -1 up in steps of carets / 7, with at least 1. For example, 20 carets
    // give -1, 1, …, 19.
    for (int i = -1; i <= carets; i += std::max(1, carets / 7))
        entry.CaretPosition(rect, i);
    for (int i = 0; i < 8; ++i)
        entry.CaretIndexAt(rect, Vector2f(float(settings[i % 6]) * float(i) - 20.0F, float(settings[(i + 3) % 6])));

    TextLayoutSettings layout;
    TextLayout::SetFont(layout, font);
    layout.text.assign(text.begin(), text.end());
    // Each layout field takes bits the fields above do not use. Anchor is settings[0] / 9 % 9;
    // character size is 1 to 8, from the top three bits of settings[2]; tab width is 0 to 63, from
    // settings[3] >> 2.
    layout.anchor = SInt16(settings[0] / 9 % 9);
    layout.alignment = SInt16(settings[1] % 3);
    layout.characterSize = 1.0F + float(settings[2] >> 5);
    layout.lineSpacing = 1.0F;
    layout.tabWidth = float(settings[3] >> 2);
    layout.pixelSnapping = (settings[4] & 1) != 0;
    layout.fontSize = fontSize;
    layout.fontStyle = fontStyle;
    TextLayout::ComputeBounds(layout);
    // Room for 4 vertices and 6 indices per UTF-16 unit.
    std::vector<TextLayoutVertex> vertices(text.size() * 4);
    std::vector<UInt16> indices(text.size() * 6);
    int vertexCount = 0;
    int indexCount = 0;
    TextLayout::Generate(layout, vertices.data(), indices.data(), vertexCount, indexCount);

    // The text mesh cache is emptied and the font destroyed, so nothing carries over into the next
    // run.
    TextMeshGenerator2::ExpireUnused();
    TextMeshGenerator2::DiscardAll();
    Object::DestroyLocked(font);
    return 0;
}
