#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

#include "Runtime/Utilities/Types.h"

class Font;
class Texture2D;
struct SourceFile;

// Where a font's "bake:" block puts the atlas it makes: "texture: { id: 10103, name: Font Texture }".
struct BakedTextureTarget
{
    SInt32 pathID = 0;
    std::string name;
};

// The atlas target of a bake block; false with "file:line: bake: reason" in message.
bool ReadBakedTextureTarget(const SourceFile& file, const YAML::Node& block, BakedTextureTarget& target,
                            std::string& message);

// A rectangle font rendered from a font file of the installed DejaVu fonts, "bake: { font: DejaVuSans.ttf, size:
// 16, characters: [[32, 126], [160, 255]], texture: {...} }": every character the font has, anti-aliased, packed
// 1 pixel apart into the smallest power-of-two Alpha8 atlas (no mip maps), with the pair kerning of the font
// file. The index of a character is its code; its quad puts the pen at the line's top. The same bytes on every
// run. False with "file:line: bake: reason" in message.
bool BakeFont(Font& font, Texture2D& atlas, const SourceFile& file, const YAML::Node& block, std::string& message);

// The folder the installed DejaVu fonts are read from.
const char* GetDejaVuFontFolder();
