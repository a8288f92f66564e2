// Feeds arbitrary text to the shader scanner and grammar. The text sits in a buffer of its exact size, so any
// read past its end is caught; every parse record is freed when the parse ends.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "External/shaderlab/Library/ShaderLabScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> text(data, data + size);
    const char* bytes = text.empty() ? nullptr : text.data();

    // The scanner alone: every token up to the end, with a bound on the count.
    {
        ShaderErrors errors;
        ShaderLab::ShaderLabScanner scanner(bytes, text.size(), errors);
        ShaderLab::ShaderTokenValue value;
        for (size_t i = 0; i <= text.size() + 1; ++i)
            if (scanner.Next(value) == ShaderLab::kTokEnd)
                break;
    }

    ShaderErrors errors;
    std::unique_ptr<ShaderLab::ParserShader> shader =
        ShaderLab::ParseShaderText(bytes, text.size(), ShaderLab::kShaderRendererGLES, errors);
    if (shader == nullptr && !errors.HasErrors())
        abort(); // a refused text always says why
    return 0;
}
