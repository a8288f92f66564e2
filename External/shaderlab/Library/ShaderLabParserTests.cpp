/*
 * Checks ParseShaderText end to end. Each test feeds ShaderLab source through the GLES renderer
 * type and compares either the resulting ParserShader records or the messages gathered in
 * ShaderErrors against expected values. The helpers in the anonymous namespace build shader text,
 * either one pass or deeply nested blocks, run the parse and flatten error entries into a single
 * string, so a whole ordered message list can be compared at once. The tests cover default and
 * inherited pass state, command fields, properties, other pass kinds, texture combiners, syntax
 * errors, action messages that do not stop the parse, program blocks and the depth limit of the
 * parser's stacks.
 */
#include "External/shaderlab/Library/ShaderLabParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

using namespace ShaderLab;

namespace
{
// Always parses for kShaderRendererGLES, so subprogram selection in every test follows that
// renderer. The size is passed explicitly, so the text does not need to end in a zero.
std::unique_ptr<ParserShader> Parse(const std::string& text, ShaderErrors& errors)
{
    return ParseShaderText(text.data(), text.size(), kShaderRendererGLES, errors);
}

// Meant for inputs expected to parse with no message at all. The EXPECT checks mark the test
// failed but still return the result, so callers ASSERT on null before dereferencing it.
std::unique_ptr<ParserShader> ParseClean(const std::string& text)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = Parse(text, errors);
    EXPECT_TRUE(errors.IsEmpty()) << text;
    EXPECT_NE(shader, nullptr) << text;
    return shader;
}

std::string Messages(const ShaderErrors& errors)
{
    std::string result;
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
        result += Format("%s%s@%d;", entry.warning ? "warning " : "", entry.message.c_str(), entry.line);
    return result;
}

// Uses at(), so a missing subshader or pass throws instead of reading past the vector. The kind is
// checked first because the static_cast to ParserPass is only valid for kNormal passes.
const ParserPass& PassAt(const ParserShader& shader, size_t subShader, size_t pass)
{
    const ParserBasePass& base = *shader.subShaders.at(subShader).passes.at(pass);
    EXPECT_EQ(base.kind, ParserBasePass::kNormal);
    return static_cast<const ParserPass&>(base);
}

// A shader around the text of one pass.
std::string InPass(const std::string& passText)
{
    // The pass always lands at subshader 0, pass 0, which is where callers read it back with
    // PassAt.
    return "Shader \"T\" { SubShader { Pass { " + passText + " } } }";
}

// Repeats the opener depth times and closes with depth braces plus one for the Shader block. For
// example, ("Category {", 2, "X") gives "Shader \"Deep\" {Category {Category {X}}}".
std::string Nested(const char* open, int depth, const char* inner)
{
    std::string text = "Shader \"Deep\" {";
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "}";
    return text + "}";
}
} // namespace

// The expected numbers match the scanner's keyword values: depth test 4 is LEqual, cull 2 is Back,
// blend 1/0 is One/Zero, colour mask 15 is R|G|B|A (8+4+2+1) and fog mode -1 is Global. Fog colour
// and density start as the named global properties, compared by ID.
TEST(ShaderLabParser, EmptyPassHasTheDefaultState)
{
    std::unique_ptr<ParserShader> shader = ParseClean("Shader \"Simple/One\" { SubShader { Pass { } } }");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name, "Simple/One");
    // GetCurrentShaderName reports the latest parse, so this check must come straight after it.
    EXPECT_EQ(GetCurrentShaderName(), "Simple/One");
    ASSERT_EQ(shader->subShaders.size(), 1u);
    ASSERT_EQ(shader->subShaders[0].passes.size(), 1u);
    const ParserShaderState& state = PassAt(*shader, 0, 0).state;
    EXPECT_EQ(state.depthFunc, 4);
    EXPECT_EQ(state.depthWrite, 1);
    EXPECT_EQ(state.cullMode, 2);
    EXPECT_EQ(state.alphaTestFunc, 0);
    EXPECT_EQ(state.srcBlend, 1);
    EXPECT_EQ(state.dstBlend, 0);
    EXPECT_EQ(state.srcBlendAlpha, 1);
    EXPECT_EQ(state.dstBlendAlpha, 0);
    EXPECT_EQ(state.colorMask, 15);
    EXPECT_EQ(state.lighting, 0);
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_EQ(state.fogColor.id, PropertyNameToID("vezud_FogColor"));
    EXPECT_EQ(state.fogDensity.id, PropertyNameToID("vezud_FogDensity"));
    EXPECT_EQ(state.color.component[3].value, 1.0F);
    EXPECT_EQ(state.channels.targetMask, 0u);
    EXPECT_TRUE(state.tags.empty());
    EXPECT_TRUE(PassAt(*shader, 0, 0).stages.empty());
}

TEST(ShaderLabParser, StateInheritanceAndTags)
{
    // Commands between passes change the SubShader's state for the passes after them.
    std::unique_ptr<ParserShader> shader =
        ParseClean("Shader \"T\" { SubShader { ZWrite Off Pass { } Cull Front Pass { } } }");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(PassAt(*shader, 0, 0).state.depthWrite, 0);
    EXPECT_EQ(PassAt(*shader, 0, 0).state.cullMode, 2);
    EXPECT_EQ(PassAt(*shader, 0, 1).state.depthWrite, 0);
    EXPECT_EQ(PassAt(*shader, 0, 1).state.cullMode, 1);

    // An inherited tag wins over the SubShader's own; a repeated key in one block keeps the later value.
    shader = ParseClean("Shader \"T\" { Category { Tags { \"Queue\" = \"Overlay\" } LOD 200 "
                        "SubShader { Tags { \"Queue\" = \"Geometry\" RenderType = Opaque RenderType = Cutout } "
                        "Pass { } } } SubShader { Pass { } } }");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ShaderTagMap& tags = shader->subShaders[0].tags;
    // The lookups use other capitalisation ("QUEUE", "overlay") than the source text, so tag IDs
    // are expected to ignore case. The Category's "Overlay" beats the SubShader's own "Geometry".
    EXPECT_EQ(tags.at(GetShaderTagID("QUEUE")), GetShaderTagID("overlay"));
    EXPECT_EQ(tags.at(GetShaderTagID("rendertype")), GetShaderTagID("Cutout"));
    EXPECT_EQ(shader->subShaders[0].lod, 200);
    EXPECT_EQ(PassAt(*shader, 0, 0).state.tags, tags); // a pass carries the tags around it
    EXPECT_TRUE(shader->subShaders[1].tags.empty());   // the Category's state ended with it
    EXPECT_EQ(shader->subShaders[1].lod, 0);
}

// Later commands replace earlier ones. "Blend Off" after "Blend SrcAlpha OneMinusSrcAlpha" leaves
// One/Zero (1/0) in both colour and alpha factors, and BlendOp Sub (1) sets the colour and alpha
// operations alike.
TEST(ShaderLabParser, CommandsWriteTheirFields)
{
    std::unique_ptr<ParserShader> shader = ParseClean(InPass(
        "Name \"base\" Blend SrcAlpha OneMinusSrcAlpha Blend Off BlendOp Sub ZTest Greater AlphaTest GEqual [_Cut] "
        "Cull Off ColorMask 0 Offset -1.7, -1.7 Lighting On SeparateSpecular On AlphaToMask On "
        "ColorMaterial AmbientAndDiffuse Color (1, 0.5, 0) "
        "Material { Diffuse (1, 0, 0, 1) Shininess [_Shininess] } Material { Ambient [_Amb] } "
        "Fog { Mode Linear Color (1, 1, 1, 1) Range 1, 10 } Fog { Density 0.5 }"));
    ASSERT_NE(shader, nullptr);
    const ParserShaderState& state = PassAt(*shader, 0, 0).state;
    // Pass names are stored upper-cased: "base" is read back as "BASE".
    EXPECT_EQ(state.name, "BASE");
    EXPECT_EQ(state.srcBlend, 1);
    EXPECT_EQ(state.dstBlend, 0);
    EXPECT_EQ(state.srcBlendAlpha, 1);
    EXPECT_EQ(state.dstBlendAlpha, 0);
    EXPECT_EQ(state.blendOp, 1);
    EXPECT_EQ(state.blendOpAlpha, 1);
    // Greater is 5 and GEqual is 7 in the comparison table. AlphaTest's reference comes from a
    // bracketed name, so it is stored as a property ID.
    EXPECT_EQ(state.depthFunc, 5);
    EXPECT_EQ(state.alphaTestFunc, 7);
    EXPECT_EQ(state.alphaRef.id, PropertyNameToID("_Cut"));
    EXPECT_EQ(state.cullMode, 0);
    EXPECT_EQ(state.colorMask, 0);
    EXPECT_FLOAT_EQ(state.offsetFactor, -1.7F);
    EXPECT_FLOAT_EQ(state.offsetUnits, -1.7F);
    EXPECT_EQ(state.lighting, 1);
    EXPECT_EQ(state.separateSpecular, 1);
    EXPECT_EQ(state.alphaToMask, 1);
    // The scanner's colour-material mode reads AmbientAndDiffuse as 2.
    EXPECT_EQ(state.colorMaterial, 2);
    EXPECT_EQ(state.color.component[1].value, 0.5F);
    EXPECT_EQ(state.color.component[3].value, 1.0F); // three values: w is 1
    EXPECT_EQ(state.diffuse.component[0].value, 1.0F);
    EXPECT_EQ(state.shininess.id, PropertyNameToID("_Shininess"));
    EXPECT_EQ(state.ambient.id, PropertyNameToID("_Amb"));
    EXPECT_EQ(state.diffuse.component[0].value, 1.0F); // kept by the second block
    // Mode Linear is 1. The literal fog colour drops the global property ID to -1. The second Fog
    // block sets Density 0.5, which clears the density ID, and leaves the first block's range
    // untouched.
    EXPECT_EQ(state.fogMode, 1);
    EXPECT_EQ(state.fogColor.id, -1);
    EXPECT_EQ(state.fogStart.value, 1.0F);
    EXPECT_EQ(state.fogEnd.value, 10.0F);
    EXPECT_EQ(state.fogDensity.value, 0.5F);
    EXPECT_EQ(state.fogDensity.id, -1);

    // Integers saturate instead of overflowing.
    shader = ParseClean("Shader \"T\" { SubShader { LOD 99999999999 Pass { } } SubShader { LOD -1.9 Pass { } } }");
    ASSERT_NE(shader, nullptr);
    // 99999999999 clamps to INT_MAX, and -1.9 becomes -1, so fractions are cut toward zero.
    EXPECT_EQ(shader->subShaders[0].lod, INT_MAX);
    EXPECT_EQ(shader->subShaders[1].lod, -1);
}

// A colour default given with three values gets w = 1. A Float property written with three values
// becomes a Vector (property 3). An empty Cube default still gets dimension 4.
TEST(ShaderLabParser, PropertiesFallbackAndOtherPasses)
{
    std::unique_ptr<ParserShader> shader = ParseClean(
        "Shader \"T\" { Properties { _Color (\"Main\", Color) = (1, 0, 0) _V (\"v\", Vector) = (1, 2, 3, 4) "
        "_F (\"f\", Float) = 0.5 _FV (\"fv\", Float) = (1, 2, 3) _R (\"r\", Range (0, 2)) = 1 "
        "_MainTex (\"Base\", 2D) = \"white\" { TexGen SphereMap Matrix [_M] Cube LightmapMode } "
        "_Cube (\"c\", Cube) = \"\" {} } "
        "SubShader { UsePass \"Other/BASE\" GrabPass { \"_Grab\" Name \"grabber\" Tags { \"A\" = \"1\" } } } "
        "Fallback \"Diffuse\", 2 Fallback Off Dependency \"Base\" = \"Other\" }");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->properties.size(), 7u);
    const ParserProperty& color = shader->properties[0];
    EXPECT_EQ(color.kind, ParserProperty::kColor);
    EXPECT_EQ(color.description, "Main");
    EXPECT_EQ(color.defaultValue[0], 1.0F);
    EXPECT_EQ(color.defaultValue[3], 1.0F);
    EXPECT_EQ(shader->properties[1].kind, ParserProperty::kVector);
    EXPECT_EQ(shader->properties[1].defaultValue[3], 4.0F);
    EXPECT_EQ(shader->properties[2].kind, ParserProperty::kFloat);
    EXPECT_EQ(shader->properties[2].defaultValue[0], 0.5F);
    EXPECT_EQ(shader->properties[3].kind, ParserProperty::kVector);
    EXPECT_EQ(shader->properties[4].kind, ParserProperty::kRange);
    EXPECT_EQ(shader->properties[4].rangeMax, 2.0F);
    const ParserProperty& texture = shader->properties[5];
    EXPECT_EQ(texture.kind, ParserProperty::kTexture);
    EXPECT_EQ(texture.texEnv.dimension, 2); // the property's own dimension wins over the option's
    // SphereMap is mode 1 in the scanner's texgen table.
    EXPECT_EQ(texture.texEnv.texGen, 1);
    EXPECT_EQ(texture.texEnv.matrixName, "_M");
    EXPECT_EQ(texture.texEnv.defaultTextureName, "white");
    EXPECT_EQ(shader->properties[6].texEnv.dimension, 4);

    // UsePass and GrabPass add passes of their own kinds, read back by static_cast after the kind
    // is checked. The grab pass name is upper-cased like a normal pass name, and its first string
    // becomes the texture name.
    ASSERT_EQ(shader->subShaders[0].passes.size(), 2u);
    ASSERT_EQ(shader->subShaders[0].passes[0]->kind, ParserBasePass::kUse);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*shader->subShaders[0].passes[0]).path, "Other/BASE");
    ASSERT_EQ(shader->subShaders[0].passes[1]->kind, ParserBasePass::kGrab);
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*shader->subShaders[0].passes[1]);
    EXPECT_EQ(grab.name, "GRABBER");
    EXPECT_EQ(grab.textureName, "_Grab");
    EXPECT_EQ(grab.tags.size(), 1u);

    EXPECT_EQ(shader->fallbackName, "Diffuse"); // Off keeps the name
    EXPECT_TRUE(shader->fallbackOff);
    // Dependency stores a key/value pair, and second is the text after '='.
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0].second, "Other");
}

// Each case puts one SetTexture block in a pass and compares the packed colour and alpha combiner
// words. An empty block gives the default pair. A second expression after a comma sets the alpha
// word on its own; without one, both words come from the same expression.
TEST(ShaderLabParser, TextureStagesBuildCombinerWords)
{
    struct Case
    {
        const char* stage;
        UInt32 color;
        UInt32 alpha;
    };
    const Case cases[] = {
        {"", 0x01010000u, 0x01050004u},
        {"combine texture * primary", 0x01010103u, 0x01010103u},
        {"combine texture * primary Double, texture", 0x02010103u, 0x01050004u},
        {"combine previous * texture + constant", 0x0100A102u, 0x0100A102u},
        {"combine previous * texture +- constant", 0x0100C102u, 0x0100C102u},
        {"combine previous * texture - constant Quad", 0x0400E102u, 0x0400E102u},
        {"combine one - texture", 0x01090000u, 0x01090000u},
        {"combine previous lerp (texture) constant", 0x01008102u, 0x01008102u},
        {"combine texture + - previous", 0x01010300u, 0x01010300u},
        {"combine texture alpha dot3 primary", 0x01050603u, 0x01050603u},
        {"combine previous - one - constant alpha", 0x0100040Eu, 0x0100040Eu},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ParserShader> shader =
            ParseClean(InPass(std::string("SetTexture [_MainTex] { ") + c.stage + " }"));
        ASSERT_NE(shader, nullptr) << c.stage;
        const ParserTextureStage& stage = PassAt(*shader, 0, 0).stages.at(0);
        EXPECT_EQ(stage.colorCombiner, c.color) << c.stage;
        EXPECT_EQ(stage.alphaCombiner, c.alpha) << c.stage;
    }

    // A SetTexture with no block still adds a stage (_B). hasConstantColor is set only where
    // ConstantColor appears, and the bracketed names are stored as property IDs.
    std::unique_ptr<ParserShader> shader = ParseClean(
        InPass("SetTexture [_A] { ConstantColor [_Tint] Matrix [_TexMatrix] } SetTexture [_B] SetTexture [_C] {}"));
    ASSERT_NE(shader, nullptr);
    const ParserPass& pass = PassAt(*shader, 0, 0);
    ASSERT_EQ(pass.stages.size(), 3u);
    EXPECT_EQ(pass.stages[0].textureID, PropertyNameToID("_A"));
    EXPECT_TRUE(pass.stages[0].hasConstantColor);
    EXPECT_EQ(pass.stages[0].constantColor.id, PropertyNameToID("_Tint"));
    EXPECT_EQ(pass.stages[0].matrixID, PropertyNameToID("_TexMatrix"));
    EXPECT_EQ(pass.stages[1].textureID, PropertyNameToID("_B"));
    EXPECT_FALSE(pass.stages[1].hasConstantColor);
}

TEST(ShaderLabParser, SyntaxErrorsEndTheParseAtTheirLine)
{
    struct Case
    {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"Shader \"T\" {\nSubShader {\nPass {\nColorMask Off\n}\n}\n}", 4},
        {"Shader \"T\" {\nSubShader {\nPass { }\nZWrite Off\n}\n}", 5}, // commands after the last pass
        {"Shader \"T\" {\nSubShader {\n}\n}", 3},                       // a SubShader without a pass
        {"Shader \"T\" {\nSubShader {\nPass {\n", 4},                   // text ending inside a Pass
        {"Shader \"T\" { SubShader { Pass { } } }\nextra", 2},
        {"Shader \"T\" { SubShader { Pass { SetTexture [_A] ZWrite Off } } }", 1},
        {"Shader \"T\" { SubShader { Pass { ZTest 3 } } }", 1},
        {"Shader \"T\" { Properties { _T (\"t\", 2D) = \"\" _C (\"c\", Color) = (1,1,1,1) } }", 1},
        {"Shader \"T\" { SubShader { Pass { BindChannels { } } } }", 1},
        {"Shader \"T\" { SubShader { Pass { Tags { \"A\" = B } } } }", 1},
        {"Shader \"T\" {\n/* open\n SubShader { Pass { } } }", 3},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(Parse(c.text, errors), nullptr) << c.text;
        EXPECT_TRUE(errors.HasErrors()) << c.text;
        bool found = false;
        for (const ShaderErrors::Entry& entry : errors.GetEntries())
            found = found || (entry.message == "Parse error: syntax error" && entry.line == c.line);
        EXPECT_TRUE(found) << c.text << " gave " << Messages(errors);
    }
}

TEST(ShaderLabParser, ActionMessagesDoNotStopTheParse)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader =
        Parse(InPass("Program \"vp\" { SubProgram { \"a\" } }\nProgram \"vp\" { SubProgram { \"b\" } SubProgram { } }\n"
                     "Program \"gp\" { }\n"
                     "BindChannels { Bind \"Normal\", texcoord0 Bind \"Vertex\", attr0 Bind \"texcoord\", texcoord }"),
              errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Messages(errors), "Invalid channel binding (1 to 5)@0;Shader program of type 'vp' already exists@2;"
                                "Shader program had errors@3;");
    const ParserPass& pass = PassAt(*shader, 0, 0);
    ASSERT_NE(pass.programs[1], nullptr);
    EXPECT_EQ(pass.programs[1]->size(), 2u); // the second list replaced the first
    EXPECT_EQ(pass.programs[1]->at(0).text, "b");
    EXPECT_EQ(pass.programs[0], nullptr);
    EXPECT_EQ(pass.programs[2], nullptr);
    // Normal to texcoord0 is rejected, so target 5 stays -1. The attr0 and texcoord bindings fill
    // targets 13 and 4 and set exactly those two mask bits.
    EXPECT_EQ(pass.state.channels.sourceForTarget[13], 0);
    EXPECT_EQ(pass.state.channels.sourceForTarget[4], 3);
    EXPECT_EQ(pass.state.channels.sourceForTarget[5], -1);
    EXPECT_EQ(pass.state.channels.targetMask, (1u << 13) | (1u << 4));
}

// Only the GLES subprogram and the unnamed one are kept, so "opengl " and "glesdesktop " are
// dropped and two entries remain in the slot for "fp".
TEST(ShaderLabParser, ProgramBlocksForTheGLESRenderer)
{
    std::unique_ptr<ParserShader> shader = ParseClean(InPass(
        "Program \"fp\" { SubProgram \"opengl \" { \"gl\" } SubProgram \"gles \" { \"!!GLES\" Keywords { \"A\" \"B\" } "
        "Bind \"vertex\" Vertex Bind \"normal\" Normal SetTexture [_A] 2D SetTexture [_B] 2D SetTexture 7 [_C] Cube } "
        "SubProgram \"glesdesktop \" { \"desktop\" } "
        "SubProgram { \"nameless\" Float 3 [_X] Vector 99999999999 [_Y] Matrix 0 [_M] Matrix 4 [_N] 3 "
        "ConstBuffer \"cb\" 64 Float 3 [_Z] Matrix 1 [_P] BindCB \"cb\" -99999999999 } }"));
    ASSERT_NE(shader, nullptr);
    const ParserPass& pass = PassAt(*shader, 0, 0);
    ASSERT_NE(pass.programs[2], nullptr);
    const ParserSubProgramList& list = *pass.programs[2];
    ASSERT_EQ(list.size(), 2u);
    const ParserSubProgram& gles = list[0];
    EXPECT_EQ(gles.text, "!!GLES");
    EXPECT_EQ(gles.keywords, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(gles.channels.sourceForTarget[1], 0);
    EXPECT_EQ(gles.channels.sourceForTarget[3], 1);
    ASSERT_EQ(gles.textures.size(), 3u);
    // Texture units count up from 0 when none is given. An explicit unit (7) is taken as written,
    // and Cube sets dimension 4.
    EXPECT_EQ(gles.textures[0].unit, 0);
    EXPECT_EQ(gles.textures[1].unit, 1);
    EXPECT_EQ(gles.textures[2].unit, 7);
    EXPECT_EQ(gles.textures[2].dimension, 4);

    const ParserSubProgram& nameless = list[1];
    EXPECT_EQ(nameless.text, "nameless");
    ASSERT_EQ(nameless.vectors.size(), 2u);
    // A Float binds one component and a Vector four. The oversized index 99999999999 saturates to
    // INT_MAX, just as BindCB's large negative index saturates to INT_MIN.
    EXPECT_EQ(nameless.vectors[0].index, 3);
    EXPECT_EQ(nameless.vectors[0].count, 1);
    EXPECT_EQ(nameless.vectors[1].index, INT_MAX);
    EXPECT_EQ(nameless.vectors[1].count, 4);
    ASSERT_EQ(nameless.matrices.size(), 2u);
    // A Matrix with no row count has 4 rows; the trailing 3 in "Matrix 4 [_N] 3" gives 3.
    EXPECT_EQ(nameless.matrices[0].rows, 4);
    EXPECT_EQ(nameless.matrices[1].rows, 3);
    // The Float and Matrix entries after ConstBuffer go into that buffer, not into the
    // subprogram's own lists, which is why each of those lists holds two entries.
    ASSERT_EQ(nameless.constantBuffers.size(), 1u);
    EXPECT_EQ(nameless.constantBuffers[0].size, 64);
    ASSERT_EQ(nameless.constantBuffers[0].vectors.size(), 1u);
    EXPECT_EQ(nameless.constantBuffers[0].vectors[0].name, "_Z");
    EXPECT_EQ(nameless.constantBuffers[0].matrices.size(), 1u);
    ASSERT_EQ(nameless.constantBufferBindings.size(), 1u);
    EXPECT_EQ(nameless.constantBufferBindings[0].index, INT_MIN);

    // These cases pin the result for single names and renderer types; "anything" matches renderer
    // 4 but not 5.
    EXPECT_TRUE(SubProgramMatchesRenderer("gles ", kShaderRendererGLES));
    EXPECT_FALSE(SubProgramMatchesRenderer("glesdesktop ", kShaderRendererGLES));
    EXPECT_TRUE(SubProgramMatchesRenderer("d3d9 opengl ", 0));
    EXPECT_TRUE(SubProgramMatchesRenderer("anything", 4));
    EXPECT_FALSE(SubProgramMatchesRenderer("anything", 5));
}

TEST(ShaderLabParser, DeepNestingEndsWithMemoryExhausted)
{
    // 1,998 Categories fit the parser's 10,000-entry stacks; one more does not.
    ShaderErrors errors;
    EXPECT_NE(Parse(Nested("Category {", 1998, "SubShader { Pass { } }"), errors), nullptr);
    EXPECT_TRUE(errors.IsEmpty());
    // The same errors object is reused; it is still empty here because the first parse added
    // nothing.
    std::unique_ptr<ParserShader> deep = Parse(Nested("Category {", 1999, ""), errors);
    EXPECT_EQ(deep, nullptr);
    EXPECT_EQ(Messages(errors), "Parse error: memory exhausted@1;");

    // Clear() is needed because the previous message is still held.
    errors.Clear();
    EXPECT_EQ(Parse(Nested("Category { Category { ", 100000, ""), errors), nullptr);
    EXPECT_EQ(Messages(errors), "Parse error: memory exhausted@1;");
}
