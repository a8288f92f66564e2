#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class Texture2D;
struct SourceFile;

// A Texture2D's pixels from a PNG under the content folder, "image data: { png: Textures/a.png }", converted to
// the described "m_TextureFormat" (1, 2, 3, 4, 5, 7 or 37) with a mip chain when "m_MipMap"; the sizes and the
// image count follow from the image. A cube map takes six square power-of-two faces of one size,
// "image data: { cube: [a.png, ...] }". False with "file:line: field 'name': reason" in message; rest gets the
// fields left for the field writer.
bool FillTexture2DFromPNG(Texture2D& texture, const SourceFile& file, const YAML::Node& entry, YAML::Node& rest,
                          std::string& message);
