#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Utilities/Types.h"

class Texture2D;

// Decoded images go into mip 0 of image 0; a texture of another size or format is made again first (ARGB32 for
// PNG, RGB24 for JPEG, keeping its mip-chain flag). Afterwards the texture has exactly the image's size and
// format, or the call fails with the reason.
bool LoadPNGIntoTexture(Texture2D& texture, const UInt8* bytes, size_t size, std::string& error);
bool LoadJPEGIntoTexture(Texture2D& texture, const UInt8* bytes, size_t size, std::string& error);

// JPEG, else PNG, else the 8x8 RGB24 error image (a red question mark on white, logged with the reasons); then
// the mip chain is rebuilt and the texture uploaded. The compression request has no effect on this device; with
// makeUnreadable the pixels go after the upload. True unless not even the error image could be made.
bool LoadImageIntoTexture(Texture2D& texture, const UInt8* bytes, size_t size, int compressRequest,
                          bool makeUnreadable);

// The error image's 192 bytes, bottom row first.
const UInt8* GetErrorImageRGB24();
