// Writes seed files of GUI texts and textures for the GUI serialized-file fuzzer into the folder given: sound ones
// and ones with hostile borders, insets, offsets and a 20,000-unit text.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/PlayerClasses.h"

namespace
{
// Serializes the object through WriteObjectToBuffer and copies the resulting SerializeBuffer into
// a plain byte vector, which is the form the file writer takes.
template <class T> std::vector<UInt8> Bytes(T& object)
{
    SerializeBuffer bytes;
    WriteObjectToBuffer(object, bytes);
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

// Each seed file holds two objects of the same class: object 1 with the full bytes and object 2
// cut to the first half, so a 7-byte object gives a 3-byte copy. If the file cannot be opened,
// that seed is skipped without any message.
void Save(const std::string& folder, const std::string& name, SInt16 classID, const std::vector<UInt8>& bytes)
{
    SerializedFileWriter builder;
    builder.AddObject(1, classID, bytes);
    builder.AddObject(2, classID, std::vector<UInt8>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    const std::vector<UInt8> file = builder.Build();
    if (FILE* out = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Without a destination folder nothing is written and the exit code is 1.
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    // Classes must be registered before ProduceObject can create GUIText or GUITexture.
    RegisterPlayerClassesOnce();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The class IDs are narrowed to SInt16 because that is the type AddObject takes.
    const SInt16 textClass = SInt16(GUIText::GetClassIDStatic());
    const SInt16 textureClass = SInt16(GUITexture::GetClassIDStatic());

    struct TextCase
    {
        const char* name;
        std::string text;
        SInt16 anchor, alignment;
        float lineSpacing, tabSize;
        Vector2f offset;
        bool pixelCorrect;
    };
    // The first case is an ordinary text. The others push the layout: 20,000 characters on one
    // line, an anchor of -7 and alignment of 300 with NaN line spacing and negative infinite tab
    // size, and 5,000 newlines spaced 1e30 apart.
    const TextCase texts[] = {
        {"text", "Vezud\tBoot\nline", 4, 1, 1.0F, 4.0F, Vector2f(0.4F, 0.6F), true},
        {"text_long", std::string(20000, 'W'), 8, 2, 1.0F, 4.0F, Vector2f(0, 0), true},
        {"text_hostile", "a\n\n\tb", -7, 300, nan, -inf, Vector2f(inf, -1e30F), false},
        {"text_lines", std::string(5000, '\n'), 0, 0, 1e30F, 0.0F, Vector2f(nan, 0), true},
    };
    for (const TextCase& c : texts)
    {
        GUIText* text = ProduceObject<GUIText>();
        // Resetting first gives every field the setters don't touch a defined default before
        // serialization.
        text->ResetToDefaults();
        text->SetText(c.text);
        text->SetAnchor(c.anchor);
        text->SetAlignment(c.alignment);
        text->SetLineSpacing(c.lineSpacing);
        text->SetTabSize(c.tabSize);
        text->SetPixelOffset(c.offset);
        text->SetPixelCorrect(c.pixelCorrect);
        // The object is serialized before DestroyLocked frees it, so the saved bytes come from a
        // live object.
        Save(folder, c.name, textClass, Bytes(*text));
        Object::DestroyLocked(text);
    }

    struct TextureCase
    {
        const char* name;
        int left, right, top, bottom;
        Rectf inset;
    };
    // The extremes of int go into the borders, where adding or subtracting them can overflow.
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const TextureCase textures[] = {
        {"texture", 4, 4, 4, 4, Rectf(0, 0, 96, 64)},
        {"texture_borders", least, most, -5, 1000000000, Rectf(10, 10, 2, 2)},
        {"texture_insets", 1, 2, 3, 4, Rectf(nan, inf, -inf, -1e30F)},
        {"texture_negative", -64, -64, most, least, Rectf(0, 0, -100, -100)},
    };
    for (const TextureCase& c : textures)
    {
        GUITexture* texture = ProduceObject<GUITexture>();
        texture->ResetToDefaults();
        texture->SetBorders(c.left, c.right, c.top, c.bottom);
        texture->SetPixelInset(c.inset);
        // Every texture gets the same colour: NaN red, green above 1 and blue below 0.
        texture->SetColor(ColorRGBAf(nan, 2.0F, -1.0F, 0.5F));
        Save(folder, c.name, textureClass, Bytes(*texture));
        Object::DestroyLocked(texture);
    }
    return 0;
}
