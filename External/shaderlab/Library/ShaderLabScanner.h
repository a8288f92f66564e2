#pragma once

#include <string>

class ShaderErrors;

namespace ShaderLab
{
// Token codes of shader text. Single characters that start no other token are their own code; 0 ends the input.
enum ShaderToken
{
    kTokEnd = 0,
    kTokShader = 258,
    kTokPass,
    kTokUsePass,
    kTokGrabPass,
    kTokMatrix,
    kTokZTest,
    kTokAlphaTest,
    kTokCull,
    kTokBlend,
    kTokBlendOp,
    kTokColorMask,
    kTokSeparateSpecular,
    kTokCombine,
    kTokTexOne,
    kTokLerp,
    kTokDot3,
    kTokDot3rgba,
    kTokSetTexture,
    kTokSubShader,
    kTokTexGen,
    kTokLightmapMode,
    kTokColor,
    kTokConstantColor,
    kTokLighting,
    kTokAlphaToMask,
    kTokMaterial,
    kTokAmbient,
    kTokDiffuse,
    kTokSpecular,
    kTokEmission,
    kTokShininess,
    kTokProperties,
    kTokFloat,
    kTokRange,
    kTokVector,
    kTokColorMaterial,
    kTokZWrite,
    kTokQuad,
    kTokDouble,
    kTokBindChannels,
    kTokBind,
    kTokTags,
    kTokFog,
    kTokOffset,
    kTokName,
    kTokKeywords,
    kTokProgram,
    kTokCategory,
    kTokFallback,
    kTokDependency,
    kTokLOD,
    kTokSubProgram,
    kTokConstBuffer,
    kTokBindCB,
    kTokDensity,
    kTokMode,
    kTokOn,
    kTokOff,
    kTokIdentifier,
    kTokString,
    kTokBracketed,
    kTokNumber,
    kTokCullMode,
    kTokBlendFactor,
    kTokBlendOperation,
    kTokCompare,
    kTokTexGenMode,
    kTokColorMaskValue,
    kTokChannel,
    kTokFogMode,
    kTokSource,
    kTokTexDimension,
    kTokColorMaterialMode
};
static_assert(kTokBindCB == 311 && kTokNumber == 319 && kTokColorMaterialMode == 330, "token codes");

// The value of the last token: the text of identifiers, strings and bracketed names, the number, or the value of
// a valued keyword.
struct ShaderTokenValue
{
    std::string text;
    float number = 0.0F;
    int value = 0;
};

// The hand-written scanner of shader text: longest match over eight contexts, keywords without case, nested
// block comments and the #line, #warning and #error directives. Works on its own copy of the text, which ends at
// the first zero byte. Messages go to the errors given.
class ShaderLabScanner
{
public:
    enum Context
    {
        kContextMain,
        kContextComparison,
        kContextColorMask,
        kContextTexture,
        kContextFog,
        kContextColorMaterial,
        kContextTexGen,
        kContextBind
    };

    ShaderLabScanner(const char* text, size_t length, ShaderErrors& errors);

    // The next token's code; its value in value.
    int Next(ShaderTokenValue& value);
    int GetLine() const { return m_Line; }
    Context GetContext() const { return m_Context; }
    // Appends "Parse error: <message>" as an error at the current line.
    void ReportError(const char* message);

private:
    char Peek(size_t ahead = 0) const;
    // The line counter saturates.
    void NextLine() { m_Line += m_Line < 2147483647 ? 1 : 0; }
    bool SkipBlockComment();
    bool SkipLineBreak();
    void ReadLineDirective();
    bool ReadMessageDirective(bool warning);
    int ScanColorMaterial(ShaderTokenValue& value);
    int ScanWord(ShaderTokenValue& value);
    size_t MatchNumber(size_t start) const;
    size_t MatchIdentifier(size_t start) const;

    std::string m_Text;
    size_t m_Pos = 0;
    int m_Line = 1;
    Context m_Context = kContextMain;
    ShaderErrors& m_Errors;
};
} // namespace ShaderLab
