// PNG bytes from outside (downloads, launch images in a data folder) decoded into a texture, and what it decodes
// back through the encoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "fuzz/FuzzTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Texture2D& texture = FuzzTexture();
    std::string error;
    if (LoadPNGIntoTexture(texture, data, size, error))
    {
        std::vector<UInt8> png;
        texture.EncodeToPNG(png);
    }
    return 0;
}
