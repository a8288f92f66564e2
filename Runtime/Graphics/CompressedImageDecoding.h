#pragma once

#include "Runtime/Utilities/Types.h"

// Decodes one level of compressed data into RGBA32 on the CPU, for devices that cannot sample the format:
// width x height pixels, rows of width pixels in the order of the data. Only PVRTC decodes (formats 30 and 31,
// 2 bits a pixel; 32 and 33, 4 bits a pixel), and only with power-of-two sides (levels below the format's two
// blocks read the blocks that hold them). The destination holds destinationWidth x destinationHeight pixels, at
// least width x height. False, and nothing written, for every other format, size or a destination too small.
bool DecodeCompressedImage(int format, const UInt8* source, int width, int height, UInt8* destination,
                           int destinationWidth, int destinationHeight);
