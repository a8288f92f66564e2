/*
 * Fills a Texture2D, or a Cubemap passed as one, from PNG files named in a YAML description entry,
 * and hands the entry's other fields to `rest` for the field writer. `FillTexture2DFromPNG` first
 * checks the shape of "image data", then walks the fields. It refuses the size fields the image
 * decides and reads "m_TextureFormat" and "m_MipMap" over the texture's current values. Only after
 * `BuildableFormat` accepts the format does it load each PNG, initialise the texture from the
 * first one, copy every image into its face's level 0 and rebuild the mips. Each failure goes
 * through `Fail`, which writes one "file:line: field" message and returns false.
 */
#include "Tools/DataBuilder/TextureDescription.h"

#include <filesystem>

#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/FieldWriter.h"

namespace
{
const char* const kImageData = "image data";

bool Fail(const SourceFile& file, const YAML::Node& node, const std::string& field, const std::string& text,
          std::string& message)
{
    const int line = node.IsDefined() ? node.Mark().line + 1 : 0;
    message = Format("%s:%d: field '%s': %s", file.descriptionPath.c_str(), line, field.c_str(), text.c_str());
    return false;
}

// Any format not listed here is refused before any PNG is read.
bool BuildableFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
        return true;
    default:
        return false;
    }
}

// Maps, sequences and undefined nodes are refused before conversion, and a failed conversion
// returns false instead of throwing. In both cases `result` keeps its earlier value, which is why
// `format` and `mipMap` can start from the texture's own settings.
template <class T> bool Value(const YAML::Node& node, T& result)
{
    if (!node.IsScalar())
        return false;
    try
    {
        result = node.as<T>();
    }
    catch (const YAML::Exception&)
    {
        return false;
    }
    return true;
}
} // namespace

bool FillTexture2DFromPNG(Texture2D& texture, const SourceFile& file, const YAML::Node& entry, YAML::Node& rest,
                          std::string& message)
{
    const YAML::Node fields = entry["fields"];
    // When "fields" is not a map, `image` is an undefined node, so the check below reports the
    // missing image at "fields" or, if that is absent too, at the entry.
    const YAML::Node image = fields.IsMap() ? fields[kImageData] : YAML::Node();
    if (!image.IsDefined())
        return Fail(file, fields.IsDefined() ? fields : entry, kImageData,
                    "a Texture2D needs its image as { png: path }", message);
    // Decides between the six-face form and the single-PNG form; the checks below require exactly
    // one key in the image map.
    const bool cube = dynamic_cast<Cubemap*>(&texture) != nullptr;
    if (cube && (!image.IsMap() || image.size() != 1 || !image["cube"] || !image["cube"].IsSequence() ||
                 image["cube"].size() != 6))
        return Fail(file, image, kImageData, "a cube map's faces are written as { cube: [six paths] }", message);
    if (!cube && (!image.IsMap() || image.size() != 1 || !image["png"] || !image["png"].IsScalar()))
        return Fail(file, image, kImageData, "the image is written as { png: path }", message);

    // Reset to an empty map so `rest` holds only this entry's fields.
    rest = YAML::Node(YAML::NodeType::Map);
    int format = texture.GetTextureFormat();
    bool mipMap = texture.HasMipChain();
    for (YAML::const_iterator it = fields.begin(); it != fields.end(); ++it)
    {
        const std::string key = it->first.as<std::string>();
        // These values follow from the loaded image, so describing them by hand is an error rather
        // than an override.
        if (key == "m_Width" || key == "m_Height" || key == "m_CompleteImageSize" || key == "m_ImageCount")
            return Fail(file, it->first, key, "this is filled from the image", message);
        if (key == "m_TextureFormat" && !Value(it->second, format))
            return Fail(file, it->second, key, "the value has the wrong type", message);
        if (key == "m_MipMap" && !Value(it->second, mipMap))
            return Fail(file, it->second, key, "the value has the wrong type", message);
        // Only "image data" is kept out of `rest`; "m_TextureFormat" and "m_MipMap" are both read
        // here and passed on.
        if (key != kImageData)
            rest[it->first] = it->second;
    }
    // The failure points at "m_TextureFormat" when it was written, otherwise at the entry, since
    // the format then came from the texture itself.
    if (!BuildableFormat(format))
        return Fail(file, fields["m_TextureFormat"].IsDefined() ? fields["m_TextureFormat"] : entry, "m_TextureFormat",
                    Format("format %d cannot be made from a PNG (1, 2, 3, 4, 5, 7 or 37)", format), message);

    // One image, or the six faces of a cube map: square, a power of two, all of one size.
    const int count = cube ? 6 : 1;
    for (int face = 0; face < count; ++face)
    {
        const YAML::Node name = cube ? image["cube"][face] : image["png"];
        std::filesystem::path path;
        std::string reason;
        // A non-scalar face has no path to resolve, so the fixed text replaces the `reason` that
        // `ContentFilePath` would give.
        if (!name.IsScalar() || !ContentFilePath(file, name.as<std::string>(), path, reason))
            return Fail(file, name, kImageData, name.IsScalar() ? reason : "a face is written as a path", message);
        Image png;
        if (!LoadPNGFileToImage(path.string(), png, reason))
            return Fail(file, name, kImageData,
                        Format("'%s' is not a usable PNG: %s", path.string().c_str(), reason.c_str()), message);
        // Faces after the first are compared with the width `InitTexture` set from face 0. For
        // example, face 0 at 256 and face 3 at 128 fails here.
        if (cube && (png.GetWidth() != png.GetHeight() || !IsPowerOfTwo(UInt32(png.GetWidth())) ||
                     (face > 0 && png.GetWidth() != texture.GetImageWidth())))
            return Fail(file, name, kImageData,
                        Format("'%s' is %dx%d: cube map faces are square, a power of two and of one size",
                               path.string().c_str(), png.GetWidth(), png.GetHeight()),
                        message);
        ImageReference level;
        // `InitTexture` runs only for face 0, sized from the first image. Because of
        // short-circuiting, later faces only fetch their level-0 reference and blit into it, and
        // the conversion to `format` happens in the blit.
        if ((face == 0 &&
             !texture.InitTexture(png.GetWidth(), png.GetHeight(), format, mipMap ? Texture2D::kMipmapMask : 0, 1)) ||
            !texture.GetImageReference(level, face, 0) || !level.BlitImage(png, kImageBlitCopy))
            return Fail(file, name, kImageData,
                        Format("'%s' cannot be converted to format %d", path.string().c_str(), format), message);
    }
    // Must follow the loop so the mip levels are made from every face's finished level 0.
    texture.RebuildMipChain();
    return true;
}
