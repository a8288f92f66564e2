#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/Types.h"

// Where a decoder writes its pixels: called once the size is known, with the format the decoder produces; fills
// destination with memory of exactly that size and format (row 0 the bottom row) or returns false to refuse.
typedef bool (*ImageDestinationFunction)(void* userData, int width, int height, int format,
                                         ImageReference& destination);

// Neither decoder takes images wider or taller than this (the largest texture side).
constexpr int kMaxDecodedImageSide = 10000;
// The image-level readers' former name for the limit.
constexpr int kMaxPNGImageSize = kMaxDecodedImageSide;

// PNG bytes decoded into the destination, the file's first row into the destination's last. format is ARGB32
// (colour without alpha gets 255 before it) or RGBA32 (255 after it). Every depth and colour type becomes 8-bit
// colour with alpha; a gAMA chunk is honoured for a screen gamma of 2.0. False with the reason for anything that
// is not a whole PNG image: bad signature, library errors, data that end early, sides above the limit.
bool DecodePNG(const void* bytes, size_t size, int format, ImageDestinationFunction destination, void* userData,
               std::string& error);

// Into an image of its own (RGBA32).
bool LoadPNGMemoryToImage(const void* bytes, size_t size, Image& image, std::string& error);
bool LoadPNGFileToImage(const std::string& path, Image& image, std::string& error);

// 8-bit PNG at zlib level 1, the image's last row first: RGB for RGB24 and RGB565 sources, RGBA for every
// other format the converter knows. Appends to buffer; false on any library or conversion failure.
bool EncodeImageToPNG(const ImageReference& image, std::vector<UInt8>& buffer);
// Encodes, then writes the bytes to a new file at path.
bool EncodeImageToPNGFile(const ImageReference& image, const std::string& path);
inline bool SaveImageToPNGFile(const ImageReference& image, const std::string& path)
{
    return EncodeImageToPNGFile(image, path);
}
