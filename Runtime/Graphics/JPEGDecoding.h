#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Graphics/PNGCoding.h"

// JPEG bytes decoded into the destination as RGB24, the first scanline into the destination's last row; grey
// images become (Y, Y, Y). Data that end early decode to the end of what there is. False with the library's
// reason for anything else: not a JPEG, components other than 1 or 3 (CMYK), sides above the limit, no rows.
bool DecodeJPEG(const void* bytes, size_t size, ImageDestinationFunction destination, void* userData,
                std::string& error);
