// JPEG bytes from downloads decoded into a texture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "fuzz/FuzzTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    LoadJPEGIntoTexture(FuzzTexture(), data, size, error);
    return 0;
}
