/*
 * Turns parsed subprograms into device programs. CreateProgram sizes a program to the list and
 * offers it each built subprogram in order. CreateSubProgram returns null for a text with a known
 * program header. Otherwise it builds a subprogram from the text and copies the parsed channel
 * bindings when the text set none. It then registers the vector, matrix and texture parameters in
 * parameter set 0 before marking that set ready.
 */
#include "External/shaderlab/Library/ParserProgramBuilder.h"

#include "External/shaderlab/Library/Program.h"
#include "External/shaderlab/Library/SubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace ShaderLab
{
namespace
{
void AddValueParams(GpuProgramParameters& parameters, const std::vector<ParserSubProgram::VectorParam>& vectors,
                    const std::vector<ParserSubProgram::MatrixParam>& matrices)
{
    for (const ParserSubProgram::VectorParam& param : vectors)
        parameters.AddVectorParam(param.index, param.count, param.name.c_str());
    for (const ParserSubProgram::MatrixParam& param : matrices)
        parameters.AddMatrixParam(param.index, param.name.c_str(), param.rows, 4);
}
} // namespace

SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors)
{
    if (FindGpuProgramHeader(parsed.text.c_str()) != nullptr)
    {
        // The result is ignored and the call stays only for its note; null is returned either way.
        IsGpuProgramUsable(parsed.text.c_str()); // the console note of the retired kinds
        return nullptr;
    }
    SubProgram* subProgram = new SubProgram(parsed.text.c_str(), errors);
    ChannelAssigns& channels = subProgram->GetChannels();
    // Parsed bindings are copied only when the text set none; a target whose mask bit is set but
    // whose source is -1 is skipped.
    if (channels.IsEmpty())
        for (int target = 0; target < kChannelTargetCount; ++target)
            if ((parsed.channels.targetMask & (1u << target)) && parsed.channels.sourceForTarget[target] >= 0)
                channels.Bind(static_cast<ShaderChannel>(parsed.channels.sourceForTarget[target]),
                              static_cast<VertexComponent>(target));

    GpuProgramParameters& parameters = subProgram->GetParameters(0);
    AddValueParams(parameters, parsed.vectors, parsed.matrices);
    // Only the first constant buffer's parameters join parameter set 0; later buffers are not read
    // here.
    if (!parsed.constantBuffers.empty())
        AddValueParams(parameters, parsed.constantBuffers[0].vectors, parsed.constantBuffers[0].matrices);
    for (const ParserSubProgram::TextureParam& param : parsed.textures)
        parameters.AddTextureParam(param.name.c_str(), param.unit, param.dimension);
    parameters.MakeReady();
    // A program with more textures than units cannot run; this device makes no programs to mark.
    return subProgram;
}

Program* CreateProgram(const ParserSubProgramList& subPrograms, ShaderErrors& errors)
{
    Program* program = new Program(static_cast<int>(subPrograms.size()));
    // The keyword masks come with the keyword table; no subprogram survives on this device to carry one.
    for (const ParserSubProgram& parsed : subPrograms)
        program->AddSubProgram(CreateSubProgram(parsed, errors), 0, 0);
    return program;
}
} // namespace ShaderLab
