/*
 * Turns shader text into a ParserShader tree of properties, subshaders with their passes, a
 * fallback and dependencies. A recursive-descent Parser pulls tokens from ShaderLabScanner and
 * keeps a stack of ParserShaderState values. Each Category, SubShader, Pass, Material and Fog
 * block pushes a copy of the enclosing state, its commands write into that copy, and closing the
 * block pops it, so settings pass inward but not outward. Programs read inside a pass gather in
 * per-slot lists that the pass takes over when it closes. ParseShaderText returns null on any
 * syntax or stack error.
 */
#include "External/shaderlab/Library/ShaderLabParser.h"

#include <climits>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabScanner.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
namespace
{
// Holds the name of the shader being parsed, or of the last one parsed. It stays empty until the
// name token is read.
std::string g_CurrentShaderName;

// A generated parser's stacks hold at most 10,000 entries: the shader's opening takes 8, each nested Category 5.
// Deeper text ends with "memory exhausted".
constexpr int kParserStackLimit = 10000;
constexpr int kShaderStackEntries = 8;
constexpr int kCategoryStackEntries = 5;

// Numbers of the text become integers towards zero; out-of-range values saturate.
int NumberToInt(float number)
{
    // NaN compares unequal to itself, so it maps to 0.
    if (!(number == number))
        return 0;
    // 2147483648 is the first float above INT_MAX. For example, 3e9 gives INT_MAX and -3e9 gives
    // INT_MIN, while 2.9 gives 2 and -2.9 gives -2.
    if (number >= 2147483648.0F)
        return INT_MAX;
    if (number <= -2147483648.0F)
        return INT_MIN;
    return static_cast<int>(number);
}

std::string ToUpperASCII(std::string text)
{
    for (char& c : text)
        c = ToUpper(c);
    return text;
}

// The recursive-descent parser of shader text: one token of look-ahead, read only when a decision needs it, so
// actions see the line of the last token they consumed. Every function returns false after a syntax error.
class Parser
{
public:
    // The state stack starts with one default state, from which every pushed block state is
    // copied, directly or through another copy. Each push is matched by a pop on the success
    // paths, so this base stays at the bottom.
    Parser(const char* text, size_t length, int rendererType, ShaderErrors& errors)
        : m_Scanner(text, length, errors)
        , m_Errors(errors)
        , m_RendererType(rendererType)
    {
        m_States.push_back(ParserShaderState::MakeDefault());
    }

    // 0 accepted, 1 syntax error, 2 stacks exhausted.
    int Run(ParserShader& shader)
    {
        // A failed parse returns the code recorded in m_Result: 1 from SyntaxError, or 2 from the
        // Category depth check.
        m_Shader = &shader;
        return ParseShader() ? 0 : m_Result;
    }

private:
    // Reads a token only when none is buffered, so repeated Peek calls see the same token, and
    // m_Value holds its text or number until the next read.
    int Peek()
    {
        if (!m_HasToken)
        {
            m_Token = m_Scanner.Next(m_Value);
            m_HasToken = true;
        }
        return m_Token;
    }
    // Peeks first so that a token never looked at is still taken from the scanner; the next Peek
    // then reads a fresh token.
    void Advance()
    {
        Peek();
        m_HasToken = false;
    }
    // Only the first error is reported and recorded. Later failures while unwinding keep that
    // message and code, including a 2 from the stack check.
    bool SyntaxError()
    {
        if (m_Result == 0)
        {
            m_Scanner.ReportError("syntax error");
            m_Result = 1;
        }
        return false;
    }
    bool Expect(int token)
    {
        if (Peek() != token)
            return SyntaxError();
        Advance();
        return true;
    }
    // The text is copied before the next Peek, because that Peek overwrites m_Value.
    bool ExpectText(int token, std::string& text)
    {
        if (Peek() != token)
            return SyntaxError();
        text = m_Value.text;
        Advance();
        return true;
    }
    bool ExpectNumber(float& number)
    {
        if (Peek() != kTokNumber)
            return SyntaxError();
        number = m_Value.number;
        Advance();
        return true;
    }
    bool ExpectValue(int token, int& value)
    {
        if (Peek() != token)
            return SyntaxError();
        value = m_Value.value;
        Advance();
        return true;
    }

    ParserShaderState& Top() { return m_States.back(); }
    void PushState()
    {
        // Copies the top into a local first, because push_back may reallocate the vector and
        // invalidate a reference to its back element.
        ParserShaderState copy = m_States.back();
        m_States.push_back(std::move(copy));
    }
    void PopState() { m_States.pop_back(); }

    bool ParseShader();
    bool ParseProperties();
    bool ParseProperty();
    bool ParseDefault(float out[4]);
    bool ParseBody();
    bool ParseFallback();
    bool ParseSubShader();
    bool ParsePass(std::vector<std::unique_ptr<ParserBasePass>>& passes);
    bool ParseGrabPass(ParserGrabPass& pass);
    bool ParseCommands();
    bool ParseCommand();
    bool ParseTags(ShaderTagMap& tags);
    bool ParseBindChannels();
    bool ParseMaterial();
    bool ParseFog();
    bool ParseProgram();
    bool ParseSubPrograms(ParserSubProgramList& list);
    bool ParseProgramItems(ParserSubProgram* program);
    bool ParseStage(ParserTextureStage& stage);
    bool ParseCombiner(UInt32& combiner);
    bool ParseSource(int& source);
    bool ParseValue(ShaderValue& value);
    bool ParseColor(ShaderVector& color);
    bool ParseOnOff(UInt8& flag);

    static bool IsCommandStart(int token);

    ShaderLabScanner m_Scanner;
    ShaderErrors& m_Errors;
    int m_RendererType;
    ParserShader* m_Shader = nullptr;
    std::vector<ParserShaderState> m_States;
    // Holds one pending program list per slot for the pass being parsed. Slot 1 holds the vertex
    // program and slot 2 the fragment program; slot 0 is never filled.
    std::unique_ptr<ParserSubProgramList> m_Programs[ParserPass::kProgramSlotCount];
    ShaderTokenValue m_Value;
    int m_Token = 0;
    bool m_HasToken = false;
    // This is 0 until the first error, then 1 or 2.
    int m_Result = 0;
};

bool Parser::ParseShader()
{
    // The name is stored before the body is parsed, so it is set even when the body later fails.
    if (!Expect(kTokShader) || !ExpectText(kTokString, m_Shader->name))
        return false;
    g_CurrentShaderName = m_Shader->name;
    // The final kTokEnd rejects any text after the closing brace.
    return Expect('{') && ParseProperties() && ParseBody() && Expect('}') && Expect(kTokEnd);
}

bool Parser::ParseProperties()
{
    // The Properties block is optional; without it, the body starts at once.
    if (Peek() != kTokProperties)
        return true;
    Advance();
    if (!Expect('{'))
        return false;
    // Each property starts with its identifier. Any other token ends the list and must be the
    // closing brace.
    while (Peek() == kTokIdentifier)
        if (!ParseProperty())
            return false;
    return Expect('}');
}

bool Parser::ParseDefault(float out[4])
{
    // The fourth component defaults to 1, so (1, 0, 0) gives 1, 0, 0, 1. out is written only after
    // the closing parenthesis, so it is left untouched on error.
    float value[4] = {0.0F, 0.0F, 0.0F, 1.0F};
    if (!Expect('(') || !ExpectNumber(value[0]) || !Expect(',') || !ExpectNumber(value[1]) || !Expect(',') ||
        !ExpectNumber(value[2]))
        return false;
    if (Peek() == ',')
    {
        Advance();
        if (!ExpectNumber(value[3]))
            return false;
    }
    if (!Expect(')'))
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = value[i];
    return true;
}

bool Parser::ParseProperty()
{
    ParserProperty property;
    if (!ExpectText(kTokIdentifier, property.name) || !Expect('(') || !ExpectText(kTokString, property.description) ||
        !Expect(','))
        return false;
    // The token after the description chooses the property kind and the form of its default value.
    switch (Peek())
    {
    case kTokColor:
    case kTokVector:
        property.kind = Peek() == kTokColor ? ParserProperty::kColor : ParserProperty::kVector;
        Advance();
        if (!Expect(')') || !Expect('=') || !ParseDefault(property.defaultValue))
            return false;
        break;
    case kTokFloat:
        Advance();
        if (!Expect(')') || !Expect('='))
            return false;
        // A Float with a parenthesised default becomes a vector property; for example, Float) =
        // (1,2,3) stores 1, 2, 3, 1.
        if (Peek() == '(')
        {
            property.kind = ParserProperty::kVector;
            if (!ParseDefault(property.defaultValue))
                return false;
        }
        else
        {
            property.kind = ParserProperty::kFloat;
            if (!ExpectNumber(property.defaultValue[0]))
                return false;
        }
        break;
    case kTokRange:
        Advance();
        property.kind = ParserProperty::kRange;
        // Range(min, max) needs two closing parentheses: one for the range and one for the
        // property.
        if (!Expect('(') || !ExpectNumber(property.rangeMin) || !Expect(',') || !ExpectNumber(property.rangeMax) ||
            !Expect(')') || !Expect(')') || !Expect('=') || !ExpectNumber(property.defaultValue[0]))
            return false;
        break;
    case kTokTexDimension:
    {
        property.kind = ParserProperty::kTexture;
        int dimension = 0;
        // The dimension token carries its value, and a string with the default texture name must
        // follow the equals sign.
        if (!ExpectValue(kTokTexDimension, dimension) || !Expect(')') || !Expect('=') ||
            !ExpectText(kTokString, property.texEnv.defaultTextureName))
            return false;
        // The optional options block is read until a token that no case handles, which must then
        // be the closing brace. A lightmap mode token is read and dropped.
        if (Peek() == '{')
        {
            Advance();
            for (bool done = false; !done;)
            {
                switch (Peek())
                {
                case kTokTexDimension:
                    Advance(); // the property's own dimension wins
                    break;
                case kTokTexGen:
                    Advance();
                    if (!ExpectValue(kTokTexGenMode, property.texEnv.texGen))
                        return false;
                    break;
                case kTokMatrix:
                    Advance();
                    if (!ExpectText(kTokBracketed, property.texEnv.matrixName))
                        return false;
                    break;
                case kTokLightmapMode:
                    Advance();
                    break;
                default:
                    done = true;
                    break;
                }
            }
            if (!Expect('}'))
                return false;
        }
        property.texEnv.dimension = dimension;
        break;
    }
    default:
        return SyntaxError();
    }
    // A property is stored only after it has parsed fully.
    m_Shader->properties.push_back(std::move(property));
    return true;
}

// Categories are flattened: their nesting is counted here instead of recursing, so deep text costs no stack.
bool Parser::ParseBody()
{
    int depth = 0;
    for (;;)
    {
        switch (Peek())
        {
        case kTokCategory:
            // Each open Category counts 5 toward the 10,000-entry limit, on top of the shader's 8.
            // The 1,999th nested Category is the first one refused: 8 + 5 × 1,999 = 10,003, while
            // 8 + 5 × 1,998 = 9,998 still fits.
            if (kShaderStackEntries + kCategoryStackEntries * (depth + 1) > kParserStackLimit)
            {
                m_Scanner.ReportError("memory exhausted");
                m_Result = 2;
                return false;
            }
            Advance();
            if (!Expect('{'))
                return false;
            // A Category copies the enclosing state, and its commands change only that copy.
            PushState();
            ++depth;
            // Only the commands right after the opening brace are read here. SubShaders, Fallbacks
            // and nested Categories come back through the loop.
            if (!ParseCommands())
                return false;
            break;
        case kTokSubShader:
            if (!ParseSubShader())
                return false;
            break;
        case kTokFallback:
        case kTokDependency:
            if (!ParseFallback())
                return false;
            break;
        // A brace at depth 0 belongs to the Shader and is left for ParseShader to expect. A deeper
        // brace closes a Category and restores the state from before it.
        case '}':
            if (depth == 0)
                return true;
            Advance();
            PopState();
            --depth;
            break;
        default:
            return SyntaxError();
        }
    }
}

bool Parser::ParseFallback()
{
    // Dependency "name" = "shader" adds a pair, while Fallback takes a shader name or Off.
    if (Peek() == kTokDependency)
    {
        Advance();
        std::string name, shader;
        if (!ExpectText(kTokString, name) || !Expect('=') || !ExpectText(kTokString, shader))
            return false;
        m_Shader->dependencies.emplace_back(name, shader);
        return true;
    }
    Advance();
    if (Peek() == kTokOff)
    {
        Advance();
        m_Shader->fallbackOff = true;
        return true;
    }
    std::string name;
    if (!ExpectText(kTokString, name))
        return false;
    // A number after the fallback name is read and dropped.
    if (Peek() == ',')
    {
        Advance();
        float ignored = 0.0F;
        if (!ExpectNumber(ignored))
            return false;
    }
    // A later Fallback name replaces an earlier one, and it does not clear a fallbackOff set by
    // Fallback Off.
    m_Shader->fallbackName = name;
    return true;
}

bool Parser::ParseSubShader()
{
    Advance();
    if (!Expect('{'))
        return false;
    PushState();
    ParserSubShader subShader;
    // At least one pass is required. The loop reads commands and then a pass until the closing
    // brace, so commands between passes change the state that the following passes copy.
    do
    {
        if (!ParseCommands() || !ParsePass(subShader.passes))
            return false;
    } while (Peek() != '}');
    Advance();
    // Tags and LOD come from the SubShader's state after all its passes. Each Pass pushed its own
    // copy, so tags set inside a Pass do not reach the SubShader.
    subShader.tags = Top().tags;
    subShader.lod = Top().lod;
    PopState();
    m_Shader->subShaders.push_back(std::move(subShader));
    return true;
}

bool Parser::ParsePass(std::vector<std::unique_ptr<ParserBasePass>>& passes)
{
    switch (Peek())
    {
    case kTokPass:
    {
        Advance();
        if (!Expect('{'))
            return false;
        PushState();
        // Each Pass clears the pending program lists, so programs from an earlier pass never carry
        // into this one.
        for (std::unique_ptr<ParserSubProgramList>& slot : m_Programs)
            slot.reset();
        std::unique_ptr<ParserPass> pass(new ParserPass());
        if (!ParseCommands())
            return false;
        // SetTexture stages must follow all other commands of the pass; a command after a stage
        // fails at the closing-brace check.
        while (Peek() == kTokSetTexture)
        {
            ParserTextureStage stage;
            if (!ParseStage(stage))
                return false;
            pass->stages.push_back(stage);
        }
        if (!Expect('}'))
            return false;
        // The pass keeps a full copy of the state, including what it inherited from its SubShader
        // and Categories.
        pass->state = Top();
        for (int slot = 0; slot < ParserPass::kProgramSlotCount; ++slot)
            pass->programs[slot] = std::move(m_Programs[slot]);
        PopState();
        passes.push_back(std::move(pass));
        return true;
    }
    case kTokGrabPass:
    {
        Advance();
        std::unique_ptr<ParserGrabPass> pass(new ParserGrabPass());
        // A GrabPass reads only its own tags, name and texture name; it does not use the state
        // stack.
        if (!Expect('{') || !ParseGrabPass(*pass))
            return false;
        passes.push_back(std::move(pass));
        return true;
    }
    case kTokUsePass:
    {
        Advance();
        std::unique_ptr<ParserUsePass> pass(new ParserUsePass());
        // UsePass takes a string path and no block.
        if (!ExpectText(kTokString, pass->path))
            return false;
        passes.push_back(std::move(pass));
        return true;
    }
    default:
        return SyntaxError();
    }
}

bool Parser::ParseGrabPass(ParserGrabPass& pass)
{
    for (;;)
    {
        switch (Peek())
        {
        case kTokTags:
        {
            Advance();
            ShaderTagMap tags;
            if (!Expect('{') || !ParseTags(tags) || !Expect('}'))
                return false;
            pass.tags.insert(tags.begin(), tags.end()); // tags already there keep their values
            break;
        }
        case kTokName:
        {
            Advance();
            std::string name;
            if (!ExpectText(kTokString, name))
                return false;
            // Names are stored in upper case, so "Base" becomes "BASE".
            pass.name = ToUpperASCII(name);
            break;
        }
        // A bare string names the grab texture, and a later string replaces an earlier one.
        case kTokString:
            pass.textureName = m_Value.text;
            Advance();
            break;
        default:
            // Any other token ends the block and must be its closing brace.
            return Expect('}');
        }
    }
}

// Lists the tokens that start a state command. ParseCommands stops at the first token not listed
// here and leaves it for the caller, such as a SetTexture, a Pass or a brace.
bool Parser::IsCommandStart(int token)
{
    switch (token)
    {
    case kTokLOD:
    case kTokName:
    case kTokTags:
    case kTokBindChannels:
    case kTokMaterial:
    case kTokFog:
    case kTokColor:
    case kTokLighting:
    case kTokAlphaToMask:
    case kTokZTest:
    case kTokZWrite:
    case kTokColorMaterial:
    case kTokColorMask:
    case kTokAlphaTest:
    case kTokCull:
    case kTokBlend:
    case kTokBlendOp:
    case kTokSeparateSpecular:
    case kTokOffset:
    case kTokProgram:
        return true;
    default:
        return false;
    }
}

bool Parser::ParseCommands()
{
    while (IsCommandStart(Peek()))
        if (!ParseCommand())
            return false;
    return true;
}

// On sets 1 and Off sets 0. Anything else is a syntax error, and the flag is left unchanged.
bool Parser::ParseOnOff(UInt8& flag)
{
    if (Peek() == kTokOn || Peek() == kTokOff)
    {
        flag = Peek() == kTokOn ? 1 : 0;
        Advance();
        return true;
    }
    return SyntaxError();
}

// A number gives a constant value, and a bracketed name gives 0 with that property's ID.
bool Parser::ParseValue(ShaderValue& value)
{
    if (Peek() == kTokNumber)
    {
        value = ShaderValue(m_Value.number);
        Advance();
        return true;
    }
    if (Peek() == kTokBracketed)
    {
        value = ShaderValue(0.0F, PropertyNameToID(m_Value.text.c_str()));
        Advance();
        return true;
    }
    return SyntaxError();
}

bool Parser::ParseColor(ShaderVector& color)
{
    // A bracketed name makes the whole color refer to that property: all components are 0 and the
    // ID is set on the vector.
    if (Peek() == kTokBracketed)
    {
        color = ShaderVector(0.0F, 0.0F, 0.0F, 0.0F);
        color.id = PropertyNameToID(m_Value.text.c_str());
        Advance();
        return true;
    }
    // Each component may be a number or a bracketed property. Alpha defaults to 1, and color is
    // written only on success.
    ShaderVector parsed(0.0F, 0.0F, 0.0F, 1.0F);
    if (!Expect('(') || !ParseValue(parsed.component[0]) || !Expect(',') || !ParseValue(parsed.component[1]) ||
        !Expect(',') || !ParseValue(parsed.component[2]))
        return false;
    if (Peek() == ',')
    {
        Advance();
        if (!ParseValue(parsed.component[3]))
            return false;
    }
    if (!Expect(')'))
        return false;
    color = parsed;
    return true;
}

// The value must be the same kind of token as its key: an identifier with an identifier, or a
// string with a string. Names and values are stored as tag IDs, and a repeated key overwrites its
// earlier value in this map.
bool Parser::ParseTags(ShaderTagMap& tags)
{
    for (;;)
    {
        const int token = Peek();
        // An empty block gives no tags; the first non-tag token returns control to the caller,
        // which expects the brace.
        if (token != kTokIdentifier && token != kTokString)
            return true;
        std::string key, value;
        if (!ExpectText(token, key) || !Expect('=') || !ExpectText(token, value))
            return false;
        tags[GetShaderTagID(key)] = GetShaderTagID(value);
    }
}

bool Parser::ParseBindChannels()
{
    if (!Expect('{'))
        return false;
    // At least one Bind is required.
    do
    {
        std::string name;
        int target = 0;
        if (!Expect(kTokBind) || !ExpectText(kTokString, name) || !Expect(',') || !ExpectValue(kTokChannel, target))
            return false;
        const int source = GetChannelSourceIndex(name);
        if (IsValidChannelBinding(source, target))
            Top().channels.Bind(source, target);
        else
            m_Errors.AddShaderError(Format("Invalid channel binding (%d to %d)", source, target), 0, false);
    } while (Peek() == kTokBind);
    return Expect('}');
}

bool Parser::ParseMaterial()
{
    if (!Expect('{'))
        return false;
    // Values are parsed into a pushed copy, which is then popped; only its colors and shininess
    // are written back. The net effect is to update just those fields of the enclosing state.
    PushState();
    for (bool done = false; !done;)
    {
        ParserShaderState& block = Top();
        switch (Peek())
        {
        case kTokAmbient:
            Advance();
            if (!ParseColor(block.ambient))
                return false;
            break;
        case kTokDiffuse:
            Advance();
            if (!ParseColor(block.diffuse))
                return false;
            break;
        case kTokSpecular:
            Advance();
            if (!ParseColor(block.specular))
                return false;
            break;
        case kTokEmission:
            Advance();
            if (!ParseColor(block.emission))
                return false;
            break;
        case kTokShininess:
            Advance();
            if (!ParseValue(block.shininess))
                return false;
            break;
        default:
            done = true;
            break;
        }
    }
    if (!Expect('}'))
        return false;
    // The block is copied by value before PopState, because popping destroys the element that
    // Top() refers to.
    const ParserShaderState block = Top();
    PopState();
    Top().ambient = block.ambient;
    Top().diffuse = block.diffuse;
    Top().specular = block.specular;
    Top().emission = block.emission;
    Top().shininess = block.shininess;
    return true;
}

bool Parser::ParseFog()
{
    if (!Expect('{'))
        return false;
    // This follows the same pattern as Material, but only the fog fields are written back after
    // the pop.
    PushState();
    for (bool done = false; !done;)
    {
        ParserShaderState& block = Top();
        switch (Peek())
        {
        case kTokColor:
            Advance();
            if (!ParseColor(block.fogColor))
                return false;
            break;
        case kTokMode:
            Advance();
            if (!ExpectValue(kTokFogMode, block.fogMode))
                return false;
            break;
        case kTokDensity:
            Advance();
            if (!ParseValue(block.fogDensity))
                return false;
            break;
        // Range takes a start value and an end value separated by a comma.
        case kTokRange:
            Advance();
            if (!ParseValue(block.fogStart) || !Expect(',') || !ParseValue(block.fogEnd))
                return false;
            break;
        default:
            done = true;
            break;
        }
    }
    if (!Expect('}'))
        return false;
    const ParserShaderState block = Top();
    PopState();
    Top().fogColor = block.fogColor;
    Top().fogMode = block.fogMode;
    Top().fogDensity = block.fogDensity;
    Top().fogStart = block.fogStart;
    Top().fogEnd = block.fogEnd;
    return true;
}

bool Parser::ParseCommand()
{
    // This reference is used only by cases that push nothing. Material and Fog reach the state
    // again through Top(), because a push may reallocate the stack.
    ParserShaderState& state = Top();
    const int token = Peek();
    // The command keyword is consumed before the switch, so every case starts at its argument.
    Advance();
    switch (token)
    {
    case kTokLOD:
    {
        float lod = 0.0F;
        if (!ExpectNumber(lod))
            return false;
        // For example, LOD 200.7 stores 200.
        state.lod = NumberToInt(lod);
        return true;
    }
    case kTokName:
    {
        std::string name;
        if (!ExpectText(kTokString, name))
            return false;
        state.name = ToUpperASCII(name);
        return true;
    }
    case kTokTags:
    {
        ShaderTagMap tags;
        if (!Expect('{') || !ParseTags(tags) || !Expect('}'))
            return false;
        state.tags.insert(tags.begin(), tags.end()); // an inherited tag keeps its value
        return true;
    }
    case kTokBindChannels:
        return ParseBindChannels();
    case kTokMaterial:
        return ParseMaterial();
    case kTokFog:
        return ParseFog();
    case kTokColor:
        return ParseColor(state.color);
    case kTokLighting:
        return ParseOnOff(state.lighting);
    case kTokAlphaToMask:
        return ParseOnOff(state.alphaToMask);
    case kTokZWrite:
        return ParseOnOff(state.depthWrite);
    case kTokSeparateSpecular:
        return ParseOnOff(state.separateSpecular);
    case kTokZTest:
        // ZTest Off stores kFuncDisabled; otherwise the value of a comparison token is stored.
        if (Peek() == kTokOff)
        {
            Advance();
            state.depthFunc = kFuncDisabled;
            return true;
        }
        return ExpectValue(kTokCompare, state.depthFunc);
    case kTokColorMaterial:
        return ExpectValue(kTokColorMaterialMode, state.colorMaterial);
    case kTokColorMask:
        return ExpectValue(kTokColorMaskValue, state.colorMask);
    case kTokAlphaTest:
        if (Peek() == kTokOff)
        {
            Advance();
            state.alphaTestFunc = kFuncDisabled;
            return true;
        }
        // AlphaTest takes a comparison and then a reference value, which may be a number or a
        // bracketed property.
        return ExpectValue(kTokCompare, state.alphaTestFunc) && ParseValue(state.alphaRef);
    case kTokCull:
        if (Peek() == kTokOff)
        {
            Advance();
            state.cullMode = kCullOff;
            return true;
        }
        return ExpectValue(kTokCullMode, state.cullMode);
    case kTokBlend:
    {
        if (Peek() == kTokOff)
        {
            Advance();
            // Blend Off sets the source factors to One and the destination factors to Zero, for
            // both color and alpha.
            state.srcBlend = state.srcBlendAlpha = kBlendOne;
            state.dstBlend = state.dstBlendAlpha = kBlendZero;
            return true;
        }
        int source = 0, destination = 0;
        if (!ExpectValue(kTokBlendFactor, source) || !ExpectValue(kTokBlendFactor, destination))
            return false;
        // Without a comma, the alpha factors copy the color factors, so Blend A B also sets alpha
        // to A B. Fields are written only after every factor has parsed.
        int sourceAlpha = source, destinationAlpha = destination;
        if (Peek() == ',')
        {
            Advance();
            if (!ExpectValue(kTokBlendFactor, sourceAlpha) || !ExpectValue(kTokBlendFactor, destinationAlpha))
                return false;
        }
        state.srcBlend = source;
        state.dstBlend = destination;
        state.srcBlendAlpha = sourceAlpha;
        state.dstBlendAlpha = destinationAlpha;
        return true;
    }
    case kTokBlendOp:
    {
        int op = 0;
        if (!ExpectValue(kTokBlendOperation, op))
            return false;
        // Without a comma, the alpha operation copies the color operation.
        int opAlpha = op;
        if (Peek() == ',')
        {
            Advance();
            if (!ExpectValue(kTokBlendOperation, opAlpha))
                return false;
        }
        state.blendOp = op;
        state.blendOpAlpha = opAlpha;
        return true;
    }
    case kTokOffset:
    {
        // Offset needs both a factor and units, and the state changes only after both are read.
        float factor = 0.0F, units = 0.0F;
        if (!ExpectNumber(factor) || !Expect(',') || !ExpectNumber(units))
            return false;
        state.offsetFactor = factor;
        state.offsetUnits = units;
        return true;
    }
    case kTokProgram:
        return ParseProgram();
    default:
        return SyntaxError();
    }
}

bool Parser::ParseProgram()
{
    std::string type;
    if (!ExpectText(kTokString, type) || !Expect('{'))
        return false;
    std::unique_ptr<ParserSubProgramList> list(new ParserSubProgramList());
    if (!ParseSubPrograms(*list) || !Expect('}'))
        return false;
    // The type string chooses the slot: "vp" is 1 and "fp" is 2. Any other type is still parsed,
    // then reported as having errors and dropped, without failing the parse.
    const int slot = type == "vp" ? 1 : type == "fp" ? 2 : 0;
    if (slot == 0)
    {
        m_Errors.AddShaderError("Shader program had errors", m_Scanner.GetLine(), false);
        return true;
    }
    // A second program of the same type in one pass is reported, then replaces the first.
    if (m_Programs[slot] != nullptr)
        m_Errors.AddShaderError(Format("Shader program of type '%s' already exists", type.c_str()), m_Scanner.GetLine(),
                                false);
    m_Programs[slot] = std::move(list);
    return true;
}

bool Parser::ParseSubPrograms(ParserSubProgramList& list)
{
    // A SubProgram may name a renderer. A named one that does not match m_RendererType is still
    // parsed but not kept, while an unnamed one is always kept.
    while (Peek() == kTokSubProgram)
    {
        Advance();
        bool used = true;
        if (Peek() == kTokString)
        {
            used = SubProgramMatchesRenderer(m_Value.text, m_RendererType);
            Advance();
        }
        if (!Expect('{'))
            return false;
        ParserSubProgram program;
        if (!ParseProgramItems(used ? &program : nullptr) || !Expect('}'))
            return false;
        if (used)
            list.push_back(std::move(program));
    }
    return true;
}

// A skipped subprogram (null) reads its items and keeps none.
bool Parser::ParseProgramItems(ParserSubProgram* program)
{
    // Items of a skipped subprogram are written to a local that is discarded, so parsing follows
    // the same path either way.
    ParserSubProgram ignored;
    ParserSubProgram& target = program != nullptr ? *program : ignored;
    for (;;)
    {
        switch (Peek())
        {
        // A string is the program text, and a later string replaces it.
        case kTokString:
            target.text = m_Value.text;
            Advance();
            break;
        case kTokBind:
        {
            Advance();
            std::string name;
            int channel = 0;
            if (!ExpectText(kTokString, name) || !ExpectValue(kTokChannel, channel))
                return false;
            const int source = GetChannelSourceIndex(name);
            if (source >= 0) // an unknown source binds nothing
                target.channels.Bind(source, channel);
            break;
        }
        case kTokFloat:
        case kTokVector:
        {
            // Float records a count of 1 and Vector a count of 4.
            const int count = Peek() == kTokFloat ? 1 : 4;
            Advance();
            ParserSubProgram::VectorParam param;
            float index = 0.0F;
            if (!ExpectNumber(index) || !ExpectText(kTokBracketed, param.name))
                return false;
            param.index = NumberToInt(index);
            param.count = count;
            target.CurrentVectors().push_back(param);
            break;
        }
        case kTokMatrix:
        {
            Advance();
            ParserSubProgram::MatrixParam param;
            float index = 0.0F;
            if (!ExpectNumber(index) || !ExpectText(kTokBracketed, param.name))
                return false;
            param.index = NumberToInt(index);
            // An optional number after the name gives the row count; otherwise the MatrixParam's
            // own default stays.
            if (Peek() == kTokNumber)
            {
                param.rows = NumberToInt(m_Value.number);
                Advance();
            }
            target.CurrentMatrices().push_back(param);
            break;
        }
        case kTokSetTexture:
        {
            Advance();
            ParserSubProgram::TextureParam param;
            // Without an explicit unit, a texture takes the next unit by count, so the third
            // SetTexture without a number gets unit 2.
            param.unit = static_cast<int>(target.textures.size());
            if (Peek() == kTokNumber)
            {
                param.unit = NumberToInt(m_Value.number);
                Advance();
            }
            if (!ExpectText(kTokBracketed, param.name) || !ExpectValue(kTokTexDimension, param.dimension))
                return false;
            target.textures.push_back(param);
            break;
        }
        case kTokKeywords:
            Advance();
            if (!Expect('{'))
                return false;
            // A later Keywords block replaces the earlier list instead of adding to it.
            target.keywords.clear();
            while (Peek() == kTokString)
            {
                target.keywords.push_back(m_Value.text);
                Advance();
            }
            if (!Expect('}'))
                return false;
            break;
        case kTokConstBuffer:
        {
            Advance();
            ParserSubProgram::ConstantBuffer buffer;
            float size = 0.0F;
            if (!ExpectText(kTokString, buffer.name) || !ExpectNumber(size))
                return false;
            // Sizes and indices are read as floats and converted with NumberToInt.
            buffer.size = NumberToInt(size);
            target.constantBuffers.push_back(std::move(buffer));
            break;
        }
        case kTokBindCB:
        {
            Advance();
            ParserSubProgram::ConstantBufferBinding binding;
            float index = 0.0F;
            if (!ExpectText(kTokString, binding.name) || !ExpectNumber(index))
                return false;
            binding.index = NumberToInt(index);
            target.constantBufferBindings.push_back(binding);
            break;
        }
        default:
            return true;
        }
    }
}

bool Parser::ParseSource(int& source)
{
    if (Peek() == kTokTexOne)
    {
        Advance();
        if (!Expect('-') || !ExpectValue(kTokSource, source))
            return false;
        // One - source is encoded by setting bit 3 (8) on the source's value.
        source |= 8;
        return true;
    }
    return ExpectValue(kTokSource, source);
}

// Combiner words: scale << 24 | first source << 16 | operation << 8 | second (or third) source.
bool Parser::ParseCombiner(UInt32& combiner)
{
    int first = 0, second = 0, third = 0, op = 0;
    if (!ParseSource(first))
        return false;
    switch (Peek())
    {
    // A plain product a * b gets operation 1.
    case '*':
        Advance();
        if (!ParseSource(second))
            return false;
        if (Peek() == '+' || Peek() == '-')
        {
            // a * b + c packs 0xA0, a * b +- c packs 0xC0 and a * b - c packs 0xE0, each with b in
            // the low bits of the operation byte. c then moves into the second-source slot.
            int form = Peek() == '-' ? 0xE0 : 0xA0;
            Advance();
            if (form == 0xA0 && Peek() == '-')
            {
                Advance();
                form = 0xC0;
            }
            if (!ParseSource(third))
                return false;
            op = form | second;
            second = third;
        }
        else
            op = 1;
        break;
    // + gives operation 2 and +- gives 3.
    case '+':
        Advance();
        op = 2;
        if (Peek() == '-')
        {
            Advance();
            op = 3;
        }
        if (!ParseSource(second))
            return false;
        break;
    case '-':
    case kTokDot3:
    case kTokDot3rgba:
        // - gives 4, Dot3 gives 6 and Dot3rgba gives 7; each takes one more source.
        op = Peek() == '-' ? 4 : Peek() == kTokDot3 ? 6 : 7;
        Advance();
        if (!ParseSource(second))
            return false;
        break;
    case kTokLerp:
    {
        Advance();
        int by = 0;
        if (!Expect('(') || !ExpectValue(kTokSource, by) || !Expect(')') || !ParseSource(second))
            return false;
        // first Lerp(by) second sets bit 0x80, with the blend source by in the low bits of the
        // operation.
        op = 0x80 | by;
        break;
    }
    // A single source leaves both the operation and the second source at 0.
    default:
        break;
    }
    int scale = 1;
    if (Peek() == kTokDouble || Peek() == kTokQuad)
    {
        scale = Peek() == kTokDouble ? 2 : 4;
        Advance();
    }
    // For example, a lone source with value 3 and Double gives 2 << 24 | 3 << 16 = 0x02030000.
    combiner = static_cast<UInt32>(scale) << 24 | static_cast<UInt32>(first) << 16 | static_cast<UInt32>(op) << 8 |
               static_cast<UInt32>(second);
    return true;
}

bool Parser::ParseStage(ParserTextureStage& stage)
{
    Advance();
    std::string name;
    if (!ExpectText(kTokBracketed, name))
        return false;
    // Without a block, the stage keeps its other fields as constructed.
    stage.textureID = PropertyNameToID(name.c_str());
    if (Peek() != '{')
        return true;
    Advance();
    for (;;)
    {
        switch (Peek())
        {
        case kTokConstantColor:
            Advance();
            if (!ParseColor(stage.constantColor))
                return false;
            stage.hasConstantColor = true;
            break;
        case kTokCombine:
        {
            Advance();
            UInt32 color = 0;
            if (!ParseCombiner(color))
                return false;
            // Without a comma, the alpha combiner equals the color combiner. With one, the parsed
            // alpha combiner gets 0x00040004 ORed in, which sets bit 2 of both of its source
            // fields.
            UInt32 alpha = color;
            if (Peek() == ',')
            {
                Advance();
                if (!ParseCombiner(alpha))
                    return false;
                alpha |= 0x00040004u;
            }
            stage.colorCombiner = color;
            stage.alphaCombiner = alpha;
            break;
        }
        case kTokMatrix:
        {
            Advance();
            std::string matrix;
            if (!ExpectText(kTokBracketed, matrix))
                return false;
            stage.matrixID = PropertyNameToID(matrix.c_str());
            break;
        }
        default:
            return Expect('}');
        }
    }
}
} // namespace

std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int rendererType, ShaderErrors& errors)
{
    // Cleared first, so a parse that fails before reading the name leaves it empty.
    g_CurrentShaderName.clear();
    std::unique_ptr<ParserShader> shader(new ParserShader());
    Parser parser(text, length, rendererType, errors);
    // Any nonzero result discards the partly built shader; its errors have already been reported
    // to errors.
    if (parser.Run(*shader) != 0)
        return nullptr;
    return shader;
}

const std::string& GetCurrentShaderName()
{
    // The returned reference is replaced by the next ParseShaderText.
    return g_CurrentShaderName;
}
} // namespace ShaderLab
