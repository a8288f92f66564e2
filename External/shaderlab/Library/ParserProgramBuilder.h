#pragma once

#include "External/shaderlab/Library/ParserSubProgram.h"

class ShaderErrors;

namespace ShaderLab
{
class Program;
class SubProgram;

// The program of a "Program" block: each parsed subprogram made and offered in order (the program keeps only
// those the device supports). One reference for the caller.
Program* CreateProgram(const ParserSubProgramList& subPrograms, ShaderErrors& errors);
// Null for a text with a program header the device knows (none runs here); else the device's program with the
// subprogram's channels and parameters.
SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors);
} // namespace ShaderLab
