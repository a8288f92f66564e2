#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "External/shaderlab/Library/ParserShaderState.h"
#include "External/shaderlab/Library/ParserSubProgram.h"
#include "External/shaderlab/Library/ShaderValue.h"
#include "Runtime/Utilities/Types.h"

namespace ShaderLab
{
// The texture options of a texture property.
struct ParserTexEnv
{
    std::string matrixName; // empty: none
    std::string defaultTextureName;
    int dimension = 5; // any
    int texGen = 0;    // none
};

struct ParserProperty
{
    enum Kind
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4
    };
    std::string name;
    std::string description;
    int kind = kColor;
    float defaultValue[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    float rangeMin = 0.0F;
    float rangeMax = 0.0F;
    ParserTexEnv texEnv; // textures only
};

// One "SetTexture" of a pass.
struct ParserTextureStage
{
    int textureID = -1;
    int matrixID = -1;
    UInt32 colorCombiner = 0x01010000u; // texture
    UInt32 alphaCombiner = 0x01050004u; // texture alpha
    ShaderVector constantColor{0.0F, 0.0F, 0.0F, 0.0F};
    bool hasConstantColor = false;
};

struct ParserBasePass
{
    enum Kind
    {
        kNormal = 0,
        kUse = 1,
        kGrab = 2
    };
    explicit ParserBasePass(int passKind)
        : kind(passKind)
    {
    }
    virtual ~ParserBasePass() = default;
    int kind;
};

struct ParserPass : ParserBasePass
{
    enum
    {
        kProgramSlotCount = 3 // 0 unused, 1 vertex, 2 fragment
    };
    ParserPass()
        : ParserBasePass(kNormal)
    {
    }
    ParserShaderState state;
    std::vector<ParserTextureStage> stages;
    std::unique_ptr<ParserSubProgramList> programs[kProgramSlotCount];
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass()
        : ParserBasePass(kUse)
    {
    }
    std::string path; // shader name, a slash, pass name
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass()
        : ParserBasePass(kGrab)
    {
    }
    std::string name;        // upper-case
    std::string textureName; // as written; empty: the shared grab texture
    ShaderTagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int lod = 0;
};

// What one shader text parses into, Categories flattened.
struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<ParserSubShader> subShaders;
    std::string name;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};
} // namespace ShaderLab
