#pragma once

#include <string>
#include <vector>

#include "External/shaderlab/Library/ParserBindChannels.h"

namespace ShaderLab
{
// One "SubProgram" block of a "Program": its text and the bindings of its parameters to shader properties.
struct ParserSubProgram
{
    struct VectorParam
    {
        std::string name;
        int index = 0;
        int count = 0; // components
    };
    struct MatrixParam
    {
        std::string name;
        int index = 0;
        int rows = 4;
    };
    struct TextureParam
    {
        std::string name;
        int unit = 0;
        int dimension = 0;
    };
    struct ConstantBuffer
    {
        std::string name;
        int size = 0;
        std::vector<VectorParam> vectors;
        std::vector<MatrixParam> matrices;
    };
    struct ConstantBufferBinding
    {
        std::string name;
        int index = 0;
    };

    std::string text;
    ParserBindChannels channels;
    // The "Keywords" block's names; the keyword mask is made from them where programs are kept.
    std::vector<std::string> keywords;
    std::vector<VectorParam> vectors;
    std::vector<MatrixParam> matrices;
    std::vector<TextureParam> textures;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<ConstantBufferBinding> constantBufferBindings;

    // Vector and matrix parameters go into the last constant buffer once there is one.
    std::vector<VectorParam>& CurrentVectors()
    {
        return constantBuffers.empty() ? vectors : constantBuffers.back().vectors;
    }
    std::vector<MatrixParam>& CurrentMatrices()
    {
        return constantBuffers.empty() ? matrices : constantBuffers.back().matrices;
    }
};

typedef std::vector<ParserSubProgram> ParserSubProgramList;

// Whether a subprogram of that name is read for the renderer type: its name must contain the renderer's text
// ("gles " for 8; type 5 reads none, unknown types read all).
bool SubProgramMatchesRenderer(const std::string& name, int rendererType);
} // namespace ShaderLab
