/*
 * Checks the shader text scanner by turning each token stream into a string of codes, values and
 * lines and comparing it with the expected text. Scan runs the scanner until kTokEnd. The
 * one-argument form also expects no messages, while the second test collects messages through
 * Messages and compares both strings. Token codes appear as raw numbers, so the expected strings
 * depend on the enum values pinned by the static_assert in the scanner header.
 */
#include "External/shaderlab/Library/ShaderLabScanner.h"

#include <gtest/gtest.h>

#include <string>

#include "External/shaderlab/Library/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

using namespace ShaderLab;

namespace
{
// Tokens as "code[:value]@line": text of identifiers, strings and bracketed names, numbers, values of valued
// keywords; single characters as 'c'.
std::string Scan(const std::string& text, ShaderErrors& errors)
{
    // The scanner takes an explicit length, so text with an embedded zero byte is passed whole and
    // the scanner itself has to stop at that byte.
    ShaderLabScanner scanner(text.data(), text.size(), errors);
    std::string result;
    ShaderTokenValue value;
    // The guard caps a case at 1000 tokens, so a scanner that never returns kTokEnd fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard)
    {
        const int token = scanner.Next(value);
        if (token == kTokEnd)
            break;
        if (!result.empty())
            result += ' ';
        // Codes below 256 are single characters. kTokIdentifier through kTokBracketed (316 to 318)
        // carry text, kTokNumber (319) carries a float, and every code above it carries a
        // keyword's value. The remaining keywords print bare, so "ZTest True" gives 263 then
        // 323:4.
        if (token < 256)
            result += Format("'%c'", token);
        else if (token >= kTokIdentifier && token <= kTokBracketed)
            result += Format("%d:%s", token, value.text.c_str());
        else if (token == kTokNumber)
            result += Format("%d:%g", token, value.number);
        else if (token > kTokNumber)
            result += Format("%d:%d", token, value.value);
        else
            result += Format("%d", token);
        // The line is read after Next returns, so it is the line where the token ended: a string
        // spanning three lines reports @3.
        result += Format("@%d", scanner.GetLine());
    }
    return result;
}

// Convenience form for inputs that must scan cleanly; any warning or error recorded fails the test
// and names the input.
std::string Scan(const std::string& text)
{
    ShaderErrors errors;
    const std::string tokens = Scan(text, errors);
    EXPECT_TRUE(errors.IsEmpty()) << text;
    return tokens;
}

// Each message becomes an optional "warning " prefix, the text, "@" and its line, then ";", in the
// order the entries are kept.
std::string Messages(const ShaderErrors& errors)
{
    std::string result;
    for (const ShaderErrors::Entry& error : errors.GetEntries())
        result += Format("%s%s@%d;", error.warning ? "warning " : "", error.message.c_str(), error.line);
    return result;
}
} // namespace

TEST(ShaderLabScanner, TokensValuesAndLines)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        // Keywords without case, whole words only.
        {"SUBSHADER subshader SubShader SubShaders", "276@1 276@1 276@1 316:SubShaders@1"},
        {"Pass Passes #lines", "259@1 316:Passes@1 316:#lines@1"},
        // Nested block comments.
        {"/* a /* b */ c */ Pass", "259@1"},
        {"/* a */* b */", "'*'@1 316:b@1 '*'@1 '/'@1"},
        {"/* /* a */* b */ */ Pass", "259@1"},
        {"// line comment\nPass", "259@2"},
        // Comparison context.
        {"ZTest True", "263@1 323:4@1"},
        {"ZTest Off Cull Off", "263@1 315@1 265@1 315@1"},
        {"AlphaTest Greater 0.5", "264@1 323:5@1 319:0.5@1"},
        {"ZTest Pass", "263@1 316:Pass@1"},
        // Colour masks.
        {"ColorMask RGB", "268@1 325:14@1"},
        {"ColorMask 0", "268@1 325:0@1"},
        {"ColorMask A Pass", "268@1 325:1@1 259@1"},
        {"ColorMask 15", "268@1 319:15@1"},
        {"ColorMask Off", "268@1 316:Off@1"},
        {"ColorMask rgbX", "268@1 316:rgbX@1"},
        // Blend factors, including the constant ones.
        {"Blend OneMinusConstantAlpha One", "266@1 321:0@1 321:1@1"},
        {"Blend SrcAlpha OneMinusSrcAlpha BlendOp RevSub", "266@1 321:5@1 321:10@1 267@1 322:2@1"},
        // Texture context: sources with one space before "alpha", back to main at "}".
        {"SetTexture [_MainTex] { combine previous alpha }", "275@1 318:_MainTex@1 '{'@1 270@1 328:4@1 '}'@1"},
        {"SetTexture [_MainTex] { combine previous  alpha }",
         "275@1 318:_MainTex@1 '{'@1 270@1 328:0@1 316:alpha@1 '}'@1"},
        {"SetTexture [a] { Combine One - Texture * Primary Double, texture Alpha } Color",
         "275@1 318:a@1 '{'@1 270@1 271@1 '-'@1 328:1@1 '*'@1 328:3@1 296@1 ','@1 328:5@1 '}'@1 279@1"},
        {"SetTexture [a] Color Range", "275@1 318:a@1 316:Color@1 316:Range@1"},
        {"SetTexture [a] { TexGen SphereMap Color }", "275@1 318:a@1 '{'@1 277@1 324:1@1 316:Color@1 '}'@1"},
        {"SetTexture [a] { TexGen ZTest Less }", "275@1 318:a@1 '{'@1 277@1 263@1 323:2@1 '}'@1"},
        {"_T (\"t\", 2D) = \"white\" { TexGen EyeLinear }",
         "316:_T@1 '('@1 317:t@1 ','@1 329:2@1 ')'@1 '='@1 317:white@1 '{'@1 277@1 324:3@1 '}'@1"},
        {"Cube 3D Rect Any", "329:4@1 329:3@1 329:2@1 329:5@1"},
        // Fog context.
        {"Fog { Mode Off Density 1 } Off", "300@1 '{'@1 313@1 327:0@1 312@1 319:1@1 '}'@1 315@1"},
        {"Fog { Mode Global Color [c] }", "300@1 '{'@1 313@1 327:-1@1 279@1 318:c@1 '}'@1"},
        // Colour material skips everything up to its mode, line breaks uncounted.
        {"ColorMaterial x\n AmbientAndDiffuse Pass", "293@1 330:2@1 259@1"},
        {"ColorMaterial Emission", "293@1 330:1@1"},
        // Bind context: channels win over main keywords; "Bind" in the texture context keeps it.
        {"Bind \"vertex\", Color", "298@1 317:vertex@1 ','@1 326:2@1"},
        {"Bind \"v\", attr15 Bind \"n\", TexCoord7", "298@1 317:v@1 ','@1 326:28@1 298@1 317:n@1 ','@1 326:12@1"},
        {"Bind \"v\", Fog", "298@1 317:v@1 ','@1 300@1"},
        {"SetTexture [a] Bind \"v\" Vertex", "275@1 318:a@1 298@1 317:v@1 316:Vertex@1"},
        // #line.
        {"#line 40\nPass", "259@40"},
        {"#line\nPass", "259@0"},
        {"#LINE 1 2\r\nPass", "259@12"},
        {"#line 99999999999999999999\nPass", "259@2147483647"},
        {"#line 2147483647\n\"\n\"\nPass", "317:\n@2147483647 259@2147483647"},
        // A string over three lines; no escapes.
        {"\"a\nb\nc\" Pass", "317:a\nb\nc@3 259@3"},
        {"\"unclosed", "'\"'@1 316:unclosed@1"},
        // Numbers.
        {"-.5 - 5", "319:-0.5@1 '-'@1 319:5@1"},
        {"1e5 +1 1. .", "319:1@1 316:e5@1 '+'@1 319:1@1 319:1@1 '.'@1"},
        // Line breaks.
        {"a\r\nb\n\rc\rd\ne", "316:a@1 316:b@2 316:c@3 316:d@4 316:e@5"},
        {"/**\n * x\r\n */ Pass", "259@3"},
        // Brackets and stray characters.
        {"[] [a!] ; '", "'['@1 ']'@1 '['@1 316:a@1 '!'@1 ']'@1 ';'@1 '''@1"},
    };
    // Printing the input on failure shows which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;

    // A zero byte ends the text.
    const std::string withZero("Pass\0Shader", 11);
    // The explicit length of 11 keeps "Shader" after the zero byte, so the test only passes if the
    // scanner ignores everything past it.
    EXPECT_EQ(Scan(withZero), "259@1");
}

TEST(ShaderLabScanner, DirectivesAndFailuresReportAtTheirLine)
{
    struct Case
    {
        const char* text;
        const char* tokens;
        const char* messages;
    };
    // Messages carry the line of their directive while scanning goes on after it. An unclosed
    // comment reports the line where input ran out (3, not 2). A directive with no text or no line
    // break reports "not terminated" and yields no further tokens.
    const Case cases[] = {
        {"\n\n\n\n\n\n#warning  low precision\nPass", "259@8", "warning low precision@7;"},
        {"#error bad thing\r\nPass", "259@2", "bad thing@1;"},
        {"#warning a\n#warning b\n", "", "warning a@1;warning b@2;"},
        {"/* x /* y */ z", "", "Parse error: Block comment not closed (EOF in comment)@1;"},
        {"Pass\n/* x \n", "259@1", "Parse error: Block comment not closed (EOF in comment)@3;"},
        {"#warning\nPass", "", "Parse error: #warning not terminated@1;"},
        {"#error no line break", "", "Parse error: #error not terminated@1;"},
    };
    for (const Case& c : cases)
    {
        // A fresh ShaderErrors per case keeps one case's messages out of the next.
        ShaderErrors errors;
        EXPECT_EQ(Scan(c.text, errors), c.tokens) << c.text;
        EXPECT_EQ(Messages(errors), c.messages) << c.text;
    }
}
