#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "External/shaderlab/Library/ParserShader.h"

class ShaderErrors;

namespace ShaderLab
{
// The renderer type of this device: subprograms whose name contains "gles " are read.
enum
{
    kShaderRendererGLES = 8
};

// Parses shader text into its records; null after the first syntax error (recorded in errors as
// "Parse error: syntax error" at its line). Messages of actions (programs, channel bindings) and directives are
// recorded without stopping the parse. One parse at a time.
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int rendererType, ShaderErrors& errors);

// The name declared by the last parsed text (set as soon as the parse reads it).
const std::string& GetCurrentShaderName();
} // namespace ShaderLab
