#pragma once

#include <vector>

#include "Runtime/Utilities/Types.h"

// PNG and JPEG files made with the libraries' own writers, for the decoder tests, the benchmark and the fuzzers'
// seeds. Pixels follow FixtureSample, so a test can say what each decodes to.
struct PNGFixture
{
    int width = 4;
    int height = 3;
    int colorType = 2; // PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0;        // a gAMA chunk with this file gamma when above 0
    bool transparency = false; // palette images: a tRNS chunk, alpha FixturePaletteAlpha(index)
};

// The sample of channel c at (x, y), counted from the top row, in bitDepth bits.
int FixtureSample(int x, int y, int channel, int bitDepth);
// Palette entry i: (16 i, 255 - 16 i, 7 i); with transparency its alpha is 255 - 15 i.
void FixturePaletteColor(int index, UInt8 rgb[3]);
int FixturePaletteAlpha(int index);
std::vector<UInt8> MakePNG(const PNGFixture& fixture);

// A JPEG of 1 (grey), 3 (colour) or 4 (CMYK) components at quality 95: the top half is colour top (or its
// first byte for grey), the bottom half bottom.
std::vector<UInt8> MakeJPEG(int width, int height, int components, const UInt8 top[4], const UInt8 bottom[4]);
