// PNG bytes from outside (launch images in a data folder) through the image reader, and what it decodes back
// through the writer's conversion.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Image image;
    std::string error;
    if (LoadPNGMemoryToImage(data, size, image, error))
        ReformatImage(image, image.GetWidth(), image.GetHeight(), kTexFormatRGB24, 0);
    return 0;
}
