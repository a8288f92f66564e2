/*
 * Turns ShaderLab text into tokens for the parser, one per call to Next, and keeps a line count
 * for messages. It also keeps a context that chooses the keyword table words are looked up in.
 * Keywords carry a token, a small value and optionally a context to enter, so commands such as
 * ZTest, SetTexture, Fog, Bind or ColorMask change how the following words are read until a
 * matched value, a keyword or a closing brace returns to the main context. Next skips blanks, line
 * breaks and comments, then tries strings, bracketed names, mask letters, "2D"/"3D", numbers and
 * words, in that order. The #line, #warning and #error directives are handled here and yield no
 * token. Errors go to the shared ShaderErrors at the current line.
 */
#include "External/shaderlab/Library/ShaderLabScanner.h"

#include <climits>
#include <cstring>

#include "External/shaderlab/Library/ShaderErrors.h"
#include "Runtime/Utilities/Types.h"
#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
namespace
{
enum
{
    // A keyword whose nextContext is this value leaves m_Context unchanged.
    kSameContext = -1
};

// One keyword-table entry. Names match whole words ignoring case, and value is handed to the
// parser through ShaderTokenValue::value.
struct Keyword
{
    const char* name;
    short token;
    short value;
    // Context entered after this word, or kSameContext.
    signed char nextContext;
    bool mainOnly; // not a keyword in the texgen and bind contexts
};

typedef ShaderLabScanner S;

// Searched in order and the first match wins. "True" and "False" are aliases of On and Off. Cube,
// Rect and Any enter the texture context. Entries marked mainOnly are skipped when this table is
// the fallback for the texgen and bind contexts.
const Keyword kMainKeywords[] = {
    {"Shader", kTokShader, 0, kSameContext, false},
    {"Pass", kTokPass, 0, kSameContext, false},
    {"UsePass", kTokUsePass, 0, kSameContext, false},
    {"GrabPass", kTokGrabPass, 0, kSameContext, false},
    {"Matrix", kTokMatrix, 0, kSameContext, true},
    {"ZTest", kTokZTest, 0, S::kContextComparison, false},
    {"AlphaTest", kTokAlphaTest, 0, S::kContextComparison, false},
    {"Cull", kTokCull, 0, kSameContext, false},
    {"Blend", kTokBlend, 0, kSameContext, false},
    {"BlendOp", kTokBlendOp, 0, kSameContext, false},
    {"ColorMask", kTokColorMask, 0, S::kContextColorMask, false},
    {"SeparateSpecular", kTokSeparateSpecular, 0, kSameContext, false},
    {"SetTexture", kTokSetTexture, 0, S::kContextTexture, true},
    {"SubShader", kTokSubShader, 0, kSameContext, false},
    {"Color", kTokColor, 0, kSameContext, false},
    {"Lighting", kTokLighting, 0, kSameContext, false},
    {"AlphaToMask", kTokAlphaToMask, 0, kSameContext, false},
    {"Material", kTokMaterial, 0, kSameContext, false},
    {"Ambient", kTokAmbient, 0, kSameContext, false},
    {"Diffuse", kTokDiffuse, 0, kSameContext, false},
    {"Specular", kTokSpecular, 0, kSameContext, false},
    {"Emission", kTokEmission, 0, kSameContext, false},
    {"Shininess", kTokShininess, 0, kSameContext, false},
    {"Properties", kTokProperties, 0, kSameContext, false},
    {"Float", kTokFloat, 0, kSameContext, true},
    {"Range", kTokRange, 0, kSameContext, false},
    {"Vector", kTokVector, 0, kSameContext, true},
    {"ColorMaterial", kTokColorMaterial, 0, S::kContextColorMaterial, false},
    {"ZWrite", kTokZWrite, 0, kSameContext, false},
    {"BindChannels", kTokBindChannels, 0, kSameContext, false},
    {"Bind", kTokBind, 0, S::kContextBind, false},
    {"Tags", kTokTags, 0, kSameContext, false},
    {"Fog", kTokFog, 0, S::kContextFog, false},
    {"Offset", kTokOffset, 0, kSameContext, false},
    {"Name", kTokName, 0, kSameContext, false},
    {"Keywords", kTokKeywords, 0, kSameContext, true},
    {"Program", kTokProgram, 0, kSameContext, false},
    {"Category", kTokCategory, 0, kSameContext, false},
    {"Fallback", kTokFallback, 0, kSameContext, false},
    {"Dependency", kTokDependency, 0, kSameContext, false},
    {"LOD", kTokLOD, 0, kSameContext, false},
    {"SubProgram", kTokSubProgram, 0, kSameContext, false},
    {"ConstBuffer", kTokConstBuffer, 0, kSameContext, true},
    {"BindCB", kTokBindCB, 0, kSameContext, true},
    {"On", kTokOn, 0, kSameContext, false},
    {"True", kTokOn, 0, kSameContext, false},
    {"Off", kTokOff, 0, kSameContext, false},
    {"False", kTokOff, 0, kSameContext, false},
    {"Front", kTokCullMode, 1, kSameContext, false},
    {"Back", kTokCullMode, 2, kSameContext, false},
    {"Zero", kTokBlendFactor, 0, kSameContext, false},
    {"One", kTokBlendFactor, 1, kSameContext, false},
    {"DstColor", kTokBlendFactor, 2, kSameContext, false},
    {"SrcColor", kTokBlendFactor, 3, kSameContext, false},
    {"OneMinusDstColor", kTokBlendFactor, 4, kSameContext, false},
    {"SrcAlpha", kTokBlendFactor, 5, kSameContext, false},
    {"OneMinusSrcColor", kTokBlendFactor, 6, kSameContext, false},
    {"DstAlpha", kTokBlendFactor, 7, kSameContext, false},
    {"OneMinusDstAlpha", kTokBlendFactor, 8, kSameContext, false},
    {"SrcAlphaSaturate", kTokBlendFactor, 9, kSameContext, false},
    {"OneMinusSrcAlpha", kTokBlendFactor, 10, kSameContext, false},
    // No constant blend colour on this device: the constant factors stand for One or Zero.
    {"ConstantColor", kTokBlendFactor, 1, kSameContext, false},
    {"OneMinusConstantColor", kTokBlendFactor, 0, kSameContext, false},
    {"ConstantAlpha", kTokBlendFactor, 1, kSameContext, false},
    {"OneMinusConstantAlpha", kTokBlendFactor, 0, kSameContext, false},
    {"Add", kTokBlendOperation, 0, kSameContext, false},
    {"Sub", kTokBlendOperation, 1, kSameContext, false},
    {"RevSub", kTokBlendOperation, 2, kSameContext, false},
    {"Min", kTokBlendOperation, 3, kSameContext, false},
    {"Max", kTokBlendOperation, 4, kSameContext, false},
    {"Cube", kTokTexDimension, 4, S::kContextTexture, true},
    {"Rect", kTokTexDimension, 2, S::kContextTexture, true},
    {"Any", kTokTexDimension, 5, S::kContextTexture, true},
};

// Every entry returns to the main context, so only the one word after ZTest or AlphaTest is read
// with this table. "True" means the same as LEqual (4). A number or unknown word matches nothing
// and leaves the context at comparison.
const Keyword kComparisonKeywords[] = {
    {"Never", kTokCompare, 1, S::kContextMain, false},   {"Less", kTokCompare, 2, S::kContextMain, false},
    {"Equal", kTokCompare, 3, S::kContextMain, false},   {"LEqual", kTokCompare, 4, S::kContextMain, false},
    {"Greater", kTokCompare, 5, S::kContextMain, false}, {"NotEqual", kTokCompare, 6, S::kContextMain, false},
    {"GEqual", kTokCompare, 7, S::kContextMain, false},  {"Always", kTokCompare, 8, S::kContextMain, false},
    {"True", kTokCompare, 4, S::kContextMain, false},    {"Off", kTokOff, 0, S::kContextMain, false},
    {"False", kTokOff, 0, S::kContextMain, false},
};

// No entry here returns to the main context; only a closing brace in Next does. The four sources
// carry 0 to 3, and ScanWord adds 4 when " alpha" follows.
const Keyword kTextureKeywords[] = {
    {"Combine", kTokCombine, 0, kSameContext, false},
    {"One", kTokTexOne, 0, kSameContext, false},
    {"Lerp", kTokLerp, 0, kSameContext, false},
    {"Dot3", kTokDot3, 0, kSameContext, false},
    {"Dot3rgba", kTokDot3rgba, 0, kSameContext, false},
    {"SetTexture", kTokSetTexture, 0, S::kContextTexture, false},
    {"TexGen", kTokTexGen, 0, S::kContextTexGen, false},
    {"LightmapMode", kTokLightmapMode, 0, kSameContext, false},
    {"ConstantColor", kTokConstantColor, 0, kSameContext, false},
    {"Quad", kTokQuad, 0, kSameContext, false},
    {"Double", kTokDouble, 0, kSameContext, false},
    {"Bind", kTokBind, 0, kSameContext, false},
    {"Previous", kTokSource, 0, kSameContext, false},
    {"Texture", kTokSource, 1, kSameContext, false},
    {"Constant", kTokSource, 2, kSameContext, false},
    {"Primary", kTokSource, 3, kSameContext, false},
    {"Cube", kTokTexDimension, 4, S::kContextTexture, false},
    {"Rect", kTokTexDimension, 2, S::kContextTexture, false},
    {"Any", kTokTexDimension, 5, S::kContextTexture, false},
    {"Matrix", kTokMatrix, 0, kSameContext, false},
    {"Float", kTokFloat, 0, kSameContext, false},
    {"Vector", kTokVector, 0, kSameContext, false},
    {"Keywords", kTokKeywords, 0, kSameContext, false},
    {"ConstBuffer", kTokConstBuffer, 0, kSameContext, false},
    {"BindCB", kTokBindCB, 0, kSameContext, false},
};

// Off, Linear, Exp and Exp2 are 0 to 3 and Global is -1. No entry changes context, so fog words
// apply until the block's closing brace.
const Keyword kFogKeywords[] = {
    {"Color", kTokColor, 0, kSameContext, false},     {"Mode", kTokMode, 0, kSameContext, false},
    {"Density", kTokDensity, 0, kSameContext, false}, {"Range", kTokRange, 0, kSameContext, false},
    {"Off", kTokFogMode, 0, kSameContext, false},     {"Linear", kTokFogMode, 1, kSameContext, false},
    {"Exp", kTokFogMode, 2, kSameContext, false},     {"Exp2", kTokFogMode, 3, kSameContext, false},
    {"Global", kTokFogMode, -1, kSameContext, false},
};

// Each mode goes back to the texture context where TexGen was read. A word not found here is
// looked up among the main words that are not marked mainOnly.
const Keyword kTexGenKeywords[] = {
    {"SphereMap", kTokTexGenMode, 1, S::kContextTexture, false},
    {"ObjectLinear", kTokTexGenMode, 2, S::kContextTexture, false},
    {"EyeLinear", kTokTexGenMode, 3, S::kContextTexture, false},
    {"CubeReflect", kTokTexGenMode, 4, S::kContextTexture, false},
    {"CubeNormal", kTokTexGenMode, 5, S::kContextTexture, false},
};

// Each channel returns to the main context, so one channel name is read per Bind. Color and Color0
// share 2, and TexCoord (4) is distinct from TexCoord0 (5).
const Keyword kBindKeywords[] = {
    {"Vertex", kTokChannel, 1, S::kContextMain, false},     {"Color", kTokChannel, 2, S::kContextMain, false},
    {"Color0", kTokChannel, 2, S::kContextMain, false},     {"Normal", kTokChannel, 3, S::kContextMain, false},
    {"TexCoord", kTokChannel, 4, S::kContextMain, false},   {"TexCoord0", kTokChannel, 5, S::kContextMain, false},
    {"TexCoord1", kTokChannel, 6, S::kContextMain, false},  {"TexCoord2", kTokChannel, 7, S::kContextMain, false},
    {"TexCoord3", kTokChannel, 8, S::kContextMain, false},  {"TexCoord4", kTokChannel, 9, S::kContextMain, false},
    {"TexCoord5", kTokChannel, 10, S::kContextMain, false}, {"TexCoord6", kTokChannel, 11, S::kContextMain, false},
    {"TexCoord7", kTokChannel, 12, S::kContextMain, false},
};

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// '#' counts as a name character so that directives such as "#line" scan as one word.
bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '#';
}
// Only space and tab count; line breaks are handled separately so that lines are counted.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// True only when the first length characters of text equal all of word, ignoring case. The '\0'
// test stops at a shorter word, and the final check rejects a longer one; for example "Pas"
// against "Pass" fails at word[3].
bool EqualsNoCase(const char* text, size_t length, const char* word)
{
    for (size_t i = 0; i < length; ++i)
        if (word[i] == '\0' || ToLower(text[i]) != ToLower(word[i]))
            return false;
    return word[length] == '\0';
}

// Linear search. With anyContext false, mainOnly entries are skipped; that is how texgen and bind
// contexts fall back on the main table without picking up words like Matrix or SetTexture.
template <size_t N> const Keyword* Find(const Keyword (&table)[N], const char* text, size_t length, bool anyContext)
{
    for (const Keyword& keyword : table)
        if ((anyContext || !keyword.mainOnly) && EqualsNoCase(text, length, keyword.name))
            return &keyword;
    return nullptr;
}

// "Attr0" to "Attr15" are the channels 13 to 28.
int MatchAttributeChannel(const char* text, size_t length)
{
    // Accepts "attr" plus one or two digits, ignoring case: "Attr7" gives 20 and "attr15" gives
    // 28. "Attr07" fails the leading-zero check, "Attr16" fails the range check and "Attr016" is
    // too long.
    if (length < 5 || length > 6 || !EqualsNoCase(text, 4, "attr"))
        return -1;
    int index = 0;
    for (size_t i = 4; i < length; ++i)
    {
        if (!IsDigit(text[i]))
            return -1;
        index = index * 10 + (text[i] - '0');
    }
    if (length == 6 && text[4] == '0')
        return -1;
    return index <= 15 ? 13 + index : -1;
}
} // namespace

// Copies the text up to the first zero byte, or all length bytes if there is none, so Peek's '\0'
// for the end cannot meet a zero inside the text. A null text leaves the scanner empty.
ShaderLabScanner::ShaderLabScanner(const char* text, size_t length, ShaderErrors& errors)
    : m_Errors(errors)
{
    if (text != nullptr)
    {
        const void* zero = std::memchr(text, 0, length);
        m_Text.assign(text, zero != nullptr ? static_cast<const char*>(zero) - text : length);
    }
}

// Returns '\0' past the end, which every scanning loop uses as its end-of-input test.
char ShaderLabScanner::Peek(size_t ahead) const
{
    const size_t at = m_Pos + ahead;
    return at < m_Text.size() ? m_Text[at] : '\0';
}

// Records a non-warning entry prefixed "Parse error: " at the current line.
void ShaderLabScanner::ReportError(const char* message)
{
    m_Errors.AddShaderError(Format("Parse error: %s", message), m_Line, false);
}

// A mixed pair "\r\n" or "\n\r" is one break, while "\n\n" or "\r\r" are two. Each break advances
// the line through NextLine.
bool ShaderLabScanner::SkipLineBreak()
{
    const char c = Peek();
    if (c != '\r' && c != '\n')
        return false;
    const char next = Peek(1);
    m_Pos += (next == '\r' || next == '\n') && next != c ? 2 : 1;
    NextLine();
    return true;
}

bool ShaderLabScanner::SkipBlockComment()
{
    int depth = 1;
    for (;;)
    {
        const char c = Peek();
        if (c == '\0')
        {
            ReportError("Block comment not closed (EOF in comment)");
            m_Pos = m_Text.size();
            return false;
        }
        if (SkipLineBreak())
            continue;
        ++m_Pos;
        bool closedOne = false;
        if (c == '*')
        {
            while (Peek() == '*')
                ++m_Pos;
            if (Peek() != '/')
                continue; // the next character is read as any other
            ++m_Pos;
            if (--depth == 0)
                return true;
            closedOne = true;
        }
        if (c == '/' || closedOne)
        {
            // "/*" opens a level, and so does the "*" of "*/*"; any other character after the "/" is skipped
            // (line breaks still count).
            const char after = Peek();
            if (after == '*')
            {
                ++m_Pos;
                ++depth;
            }
            else if (after != '\0' && !SkipLineBreak())
                ++m_Pos;
        }
    }
}

void ShaderLabScanner::ReadLineDirective()
{
    SInt64 line = 0;
    int digits = 0;
    for (;;)
    {
        const char c = Peek();
        if (IsBlank(c))
            ++m_Pos;
        else if (IsDigit(c))
        {
            // At most 255 digits are read; the value saturates.
            if (digits++ < 255 && line <= INT_MAX)
                line = line * 10 + (c - '0');
            ++m_Pos;
        }
        else
            break;
    }
    // The character that ends the directive is consumed without counting; a two-character line break too.
    const char end = Peek();
    if (end == '\r' || end == '\n')
    {
        const char next = Peek(1);
        m_Pos += (next == '\r' || next == '\n') && next != end ? 2 : 1;
    }
    else if (end != '\0')
        ++m_Pos;
    m_Line = line > INT_MAX ? INT_MAX : static_cast<int>(line);
}

// Takes the rest of the line as the message and records it as a warning or error at the current
// line. An empty message, or one that reaches the end of text with no line break, reports "not
// terminated" and ends the scan.
bool ShaderLabScanner::ReadMessageDirective(bool warning)
{
    const char* unterminated = warning ? "#warning not terminated" : "#error not terminated";
    while (IsBlank(Peek()))
        ++m_Pos;
    const size_t start = m_Pos;
    while (Peek() != '\0' && Peek() != '\r' && Peek() != '\n')
        ++m_Pos;
    if (m_Pos == start || Peek() == '\0')
    {
        ReportError(unterminated);
        m_Pos = m_Text.size();
        return false;
    }
    m_Errors.AddShaderError(m_Text.substr(start, m_Pos - start), m_Line, warning);
    SkipLineBreak();
    return true;
}

// After ColorMaterial, steps over characters until "Emission" (1) or "AmbientAndDiffuse" (2)
// matches by prefix, ignoring case, then returns to the main context. If the text runs out, it
// returns kTokEnd and the context stays unchanged.
int ShaderLabScanner::ScanColorMaterial(ShaderTokenValue& value)
{
    for (;;)
    {
        const char c = Peek();
        if (c == '\0')
            return kTokEnd;
        const char* rest = m_Text.c_str() + m_Pos;
        const size_t left = m_Text.size() - m_Pos;
        // Checking left first keeps EqualsNoCase from reading past the end of the text.
        if (left >= 8 && EqualsNoCase(rest, 8, "Emission"))
        {
            m_Pos += 8;
            value.value = 1;
            m_Context = kContextMain;
            return kTokColorMaterialMode;
        }
        if (left >= 17 && EqualsNoCase(rest, 17, "AmbientAndDiffuse"))
        {
            m_Pos += 17;
            value.value = 2;
            m_Context = kContextMain;
            return kTokColorMaterialMode;
        }
        ++m_Pos;
    }
}

// Returns the length of a number at start, or 0. It accepts an optional '-', then digits with an
// optional '.' and fraction ("12", "12.", "-1.7"), or a '.' followed by at least one digit (".5").
// There is no exponent, so "1e3" matches only "1".
size_t ShaderLabScanner::MatchNumber(size_t start) const
{
    size_t p = start;
    const auto at = [this](size_t i) { return i < m_Text.size() ? m_Text[i] : '\0'; };
    if (at(p) == '-')
        ++p;
    if (IsDigit(at(p)))
    {
        while (IsDigit(at(p)))
            ++p;
        if (at(p) == '.')
        {
            ++p;
            while (IsDigit(at(p)))
                ++p;
        }
        return p - start;
    }
    if (at(p) == '.' && IsDigit(at(p + 1)))
    {
        ++p;
        while (IsDigit(at(p)))
            ++p;
        return p - start;
    }
    return 0;
}

// A letter, '_' or '#' starts a name; letters, digits, '_' and '#' continue it. Returns 0 when no
// name starts here.
size_t ShaderLabScanner::MatchIdentifier(size_t start) const
{
    size_t p = start;
    if (p >= m_Text.size() || !(IsLetter(m_Text[p]) || m_Text[p] == '_' || m_Text[p] == '#'))
        return 0;
    while (p < m_Text.size() && IsNameChar(m_Text[p]))
        ++p;
    return p - start;
}

// Looks up the name at m_Pos in the current context's table, returns the keyword's token and value
// and switches context if the keyword says so. A word found nowhere is returned as kTokIdentifier
// with its text. Returns -1 after a directive so Next scans on, and kTokEnd when a message
// directive ends the text.
int ShaderLabScanner::ScanWord(ShaderTokenValue& value)
{
    const size_t length = MatchIdentifier(m_Pos);
    const char* word = m_Text.c_str() + m_Pos;

    const Keyword* keyword = nullptr;
    switch (m_Context)
    {
    case kContextMain:
        keyword = Find(kMainKeywords, word, length, true);
        break;
    case kContextComparison:
        keyword = Find(kComparisonKeywords, word, length, true);
        break;
    case kContextTexture:
        keyword = Find(kTextureKeywords, word, length, true);
        // "Previous Alpha" and the like: exactly one space between the words.
        if (keyword != nullptr && keyword->token == kTokSource && Peek(length) == ' ' &&
            m_Pos + length + 6 <= m_Text.size() && EqualsNoCase(word + length + 1, 5, "alpha"))
        {
            // Sources are 0 to 3, so "Texture alpha" gives 5 and "Constant alpha" gives 6.
            value.value = keyword->value + 4;
            m_Pos += length + 6;
            return kTokSource;
        }
        break;
    case kContextFog:
        keyword = Find(kFogKeywords, word, length, true);
        break;
    case kContextTexGen:
        keyword = Find(kTexGenKeywords, word, length, true);
        if (keyword == nullptr)
            keyword = Find(kMainKeywords, word, length, false);
        break;
    case kContextBind:
    {
        keyword = Find(kBindKeywords, word, length, true);
        // Attribute names are tried only when the bind table has no match. A match returns to the
        // main context, like a named channel.
        const int attribute = keyword == nullptr ? MatchAttributeChannel(word, length) : -1;
        if (attribute >= 0)
        {
            value.value = attribute;
            m_Pos += length;
            m_Context = kContextMain;
            return kTokChannel;
        }
        // Any other word falls back on the non-mainOnly main keywords, and the context stays bind.
        if (keyword == nullptr)
            keyword = Find(kMainKeywords, word, length, false);
        break;
    }
    default:
        break;
    }

    // Directives are recognised only when no table has the word. A '#' word that is none of them
    // is returned as an identifier.
    if (keyword == nullptr && word[0] == '#')
    {
        if (EqualsNoCase(word, length, "#line"))
        {
            m_Pos += length;
            ReadLineDirective();
            return -1;
        }
        const bool warning = EqualsNoCase(word, length, "#warning");
        if (warning || EqualsNoCase(word, length, "#error"))
        {
            m_Pos += length;
            return ReadMessageDirective(warning) ? -1 : kTokEnd;
        }
    }

    m_Pos += length;
    if (keyword == nullptr)
    {
        value.text.assign(word, length);
        return kTokIdentifier;
    }
    value.value = keyword->value;
    if (keyword->nextContext != kSameContext)
        m_Context = static_cast<Context>(keyword->nextContext);
    return keyword->token;
}

// Clears value first so that nothing from the previous token carries over. The colour-material
// context is checked before anything else, even blanks and comments.
int ShaderLabScanner::Next(ShaderTokenValue& value)
{
    value.text.clear();
    value.number = 0.0F;
    value.value = 0;
    for (;;)
    {
        if (m_Context == kContextColorMaterial)
            return ScanColorMaterial(value);

        const char c = Peek();
        if (c == '\0')
            return kTokEnd;
        if (IsBlank(c))
        {
            ++m_Pos;
            continue;
        }
        if (SkipLineBreak())
            continue;
        // A line comment stops at '\n' without consuming it, so the break is counted on the next
        // turn of the loop.
        if (c == '/' && Peek(1) == '/')
        {
            while (Peek() != '\0' && Peek() != '\n')
                ++m_Pos;
            continue;
        }
        if (c == '/' && Peek(1) == '*')
        {
            m_Pos += 2;
            if (!SkipBlockComment())
                return kTokEnd;
            continue;
        }
        // Strings have no escapes and may span lines, each '\n' inside counting a line. A '"' with
        // no closing quote falls through and, unless the mask scan takes it, comes back as the
        // character itself.
        if (c == '"')
        {
            const size_t close = m_Text.find('"', m_Pos + 1);
            if (close != std::string::npos)
            {
                value.text = m_Text.substr(m_Pos + 1, close - m_Pos - 1);
                for (char inner : value.text)
                    if (inner == '\n')
                        NextLine();
                m_Pos = close + 1;
                return kTokString;
            }
        }
        // A bracketed name needs at least one name character followed directly by ']'. Otherwise
        // '[' is returned as a single character.
        if (c == '[')
        {
            size_t end = m_Pos + 1;
            while (end < m_Text.size() && IsNameChar(m_Text[end]))
                ++end;
            if (end > m_Pos + 1 && end < m_Text.size() && m_Text[end] == ']')
            {
                value.text = m_Text.substr(m_Pos + 1, end - m_Pos - 1);
                m_Pos = end + 1;
                return kTokBracketed;
            }
        }

        const size_t numberLength = MatchNumber(m_Pos);
        const size_t identifierLength = MatchIdentifier(m_Pos);
        // In the colour-mask context a run of R, G, B, A (any case) and '0' is one mask: "RGB"
        // gives 14 and "0" gives 0. It wins only if it is at least as long as a number or name at
        // the same place, so "RGBA" is a mask but "Red" is an identifier.
        if (m_Context == kContextColorMask)
        {
            size_t maskLength = 0;
            int mask = 0;
            for (char m = Peek(maskLength);; m = Peek(++maskLength))
            {
                const char upper = ToUpper(m);
                if (upper == 'R')
                    mask |= 8;
                else if (upper == 'G')
                    mask |= 4;
                else if (upper == 'B')
                    mask |= 2;
                else if (upper == 'A')
                    mask |= 1;
                else if (m != '0')
                    break;
            }
            if (maskLength > 0 && maskLength >= numberLength && maskLength >= identifierLength)
            {
                m_Pos += maskLength;
                value.value = mask;
                m_Context = kContextMain;
                return kTokColorMaskValue;
            }
        }
        // "2D" and "3D" are texture dimensions where those are keywords.
        if ((c == '2' || c == '3') && ToUpper(Peek(1)) == 'D' && numberLength == 1 &&
            (m_Context == kContextMain || m_Context == kContextTexture))
        {
            m_Pos += 2;
            value.value = c - '0';
            // The texture context lets texture words such as Cube or SetTexture follow, as in
            // "SetTexture [_A] 2D" inside a subprogram.
            m_Context = kContextTexture;
            return kTokTexDimension;
        }
        if (numberLength > 0)
        {
            // The float is read from the number's start, and the token boundary comes from
            // MatchNumber's length.
            value.number = StringToFloatSimple(m_Text.c_str() + m_Pos);
            m_Pos += numberLength;
            return kTokNumber;
        }
        if (identifierLength > 0)
        {
            const int token = ScanWord(value);
            if (token >= 0)
                return token;
            continue; // a directive
        }

        // Any other character is returned as its own token; the unsigned char cast keeps bytes
        // above 127 positive. A '}' ends the texture and fog contexts, which no keyword in their
        // tables leaves.
        ++m_Pos;
        if (c == '}' && (m_Context == kContextTexture || m_Context == kContextFog))
            m_Context = kContextMain;
        return static_cast<unsigned char>(c);
    }
}
} // namespace ShaderLab
