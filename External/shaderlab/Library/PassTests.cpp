/*
 * Tests Pass on a headless GL device by parsing small shader texts, building passes from them and
 * checking what they do. The checks cover the GL state ApplyPass leaves behind, light modes and
 * option bits from tags, and support against the graphics caps' feature flags. They also cover the
 * vertex channels ComputeChannels derives, the pixel a two-stage pass renders, and program blocks
 * the device refuses. The fixture keeps every pass and GL texture it makes so TearDown can let go
 * of them. All builds within one test share usedIDs and errors.
 */
#include "External/shaderlab/Library/Pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/shaderlab/Library/ParserProgramBuilder.h"
#include "External/shaderlab/Library/Program.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "External/shaderlab/Library/SubProgram.h"
#include "Testing/GfxDeviceFixtures.h"

using namespace ShaderLab;

namespace
{
// Passes built from the first subshader of parsed text on the headless device; released at the end.
class PassTest : public HeadlessDeviceInstance
{
protected:
    // Each pass Build made, still holding the one reference it was created with; TearDown gives
    // that reference back.
    std::vector<Pass*> passes;
    std::vector<int> usedIDs;
    ShaderErrors errors;
    // GL texture names made by SolidTexture, deleted in a single call at teardown.
    std::vector<GLuint> textures;

    // Passes and textures are let go before the base fixture's TearDown runs.
    void TearDown() override
    {
        for (Pass* pass : passes)
            pass->Release();
        if (!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        HeadlessDeviceInstance::TearDown();
    }

    // Wraps passText in one shader with one subshader, so the text may hold several passes or
    // subshader-level tags (the ShadowCaster case relies on this), and index picks the pass. The
    // parse record's kind chooses between the grab and normal factories, and normal passes append
    // their property IDs to the fixture's usedIDs.
    Pass* Build(const std::string& passText, size_t index = 0)
    {
        const std::string text = "Shader \"T\" { SubShader { " + passText + " } }";
        std::unique_ptr<ParserShader> shader = ParseShaderText(text.data(), text.size(), kShaderRendererGLES, errors);
        // EXPECT, not ASSERT: gtest's ASSERT macros only work in functions returning void, so a
        // failure returns null here and the caller's ASSERT_NE stops the test.
        EXPECT_NE(shader, nullptr) << text;
        if (shader == nullptr)
            return nullptr;
        // at() throws when the text gave no subshader or fewer passes than index asks for.
        const ParserBasePass& parsed = *shader->subShaders.at(0).passes.at(index);
        Pass* pass = parsed.kind == ParserBasePass::kGrab
                         ? Pass::CreateGrabPass(static_cast<const ParserGrabPass&>(parsed))
                         : Pass::CreatePass(static_cast<const ParserPass&>(parsed), errors, usedIDs);
        passes.push_back(pass);
        return pass;
    }

    // A 1x1 RGBA texture of one colour. Setting the minifying filter matters because its GL
    // default samples mipmaps, and with only level 0 the texture would be incomplete.
    GLuint SolidTexture(UInt8 r, UInt8 g, UInt8 b, UInt8 a)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const UInt8 pixel[4] = {r, g, b, a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        textures.push_back(name);
        // The raw glBindTexture changed GL state under the device, so the device's cached state is
        // invalidated before it draws again.
        device->InvalidateState();
        return name;
    }

    // Reads one integer GL state value; Float below does the same for floats.
    static GLint Integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static GLfloat Float(GLenum name)
    {
        GLfloat value = 0;
        glGetFloatv(name, &value);
        return value;
    }
};
} // namespace

TEST_F(PassTest, AppliedStateReadsBackFromGL)
{
    // Every state block at once, so one ApplyPass is checked against many GL queries.
    Pass* pass =
        Build("Pass { Blend SrcAlpha OneMinusSrcAlpha ZTest Greater ZWrite Off AlphaTest GEqual 0.5 "
              "Cull Front Offset -1.7, -1.7 Fog { Mode Exp Density 0.25 Color (1, 0, 0, 1) } "
              "Lighting On Material { Diffuse (0.5, 0.25, 1, 1) Shininess 0.75 } Color (0.25, 0.5, 0.75, 1) }");
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->IsSupported(nullptr));
    const DeviceRasterState* raster = pass->GetState().rasterState;
    ASSERT_NE(raster, nullptr);
    // Offset -1.7, -1.7: the units value is kept as an integer, so -1.7 becomes -1, while the
    // slope factor keeps -1.7; GL reads back the same pair below.
    EXPECT_EQ(raster->sourceState.depthBias, -1); // units towards zero
    EXPECT_FLOAT_EQ(raster->sourceState.slopeScaledDepthBias, -1.7F);

    // Applied with no property sheet; every value checked here is a literal in the pass text.
    ASSERT_NE(pass->ApplyPass(nullptr), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_GREATER);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
    EXPECT_FLOAT_EQ(Float(GL_ALPHA_TEST_REF), 0.5F);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_UNITS), -1.0F);
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_FACTOR), -1.7F);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(Integer(GL_FOG_MODE), GL_EXP);
    EXPECT_FLOAT_EQ(Float(GL_FOG_DENSITY), 0.25F);
    GLfloat fogColor[4] = {};
    glGetFloatv(GL_FOG_COLOR, fogColor);
    EXPECT_FLOAT_EQ(fogColor[0], 1.0F);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLfloat diffuse[4] = {};
    // Lighting On with a Material block sets the front material; only the diffuse green (0.25) and
    // the colour's blue (0.75) are sampled.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.25F);
    GLfloat color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[2], 0.75F);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The default state turns it all off again.
    Pass* plain = Build("Pass { }");
    // Applying a second pass with an empty body is expected to undo every state the first one
    // enabled, so state does not carry over from one pass to the next.
    ASSERT_NE(plain, nullptr);
    plain->ApplyPass(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG)); // the global fog mode is off
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    // The defaults are depth test LEqual, back-face culling and no polygon offset.
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

// Each case gives pass text, the expected light mode, the expected soft-vegetation bit and a log
// message the case must produce (null for none).
TEST_F(PassTest, LightModesAndOptions)
{
    struct Case
    {
        const char* pass;
        int lightMode;
        bool softVegetation;
        const char* message;
    };
    // Lighting alone picks Vertex or Always. A LightMode tag wins over lighting and matches tag
    // name and value regardless of case. An unknown value logs an error and falls back to Always.
    // RequireOptions SoftVegetation sets the option bit, and a tag on the subshader reaches its
    // pass.
    const Case cases[] = {
        {"Pass { Lighting On }", kLightModeVertex, false, nullptr},
        {"Pass { Lighting Off }", kLightModeAlways, false, nullptr},
        {"Pass { Tags { \"LightMode\" = \"ForwardBase\" } }", kLightModeForwardBase, false, nullptr},
        {"Pass { Lighting On Tags { \"LIGHTMODE\" = \"always\" } }", kLightModeAlways, false, nullptr},
        {"Pass { Tags { LightMode = Forward } }", kLightModeAlways, false, "Invalid lightMode: Forward"},
        {"Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } Lighting On }", kLightModeVertex, true, nullptr},
        {"Tags { \"LightMode\" = \"ShadowCaster\" } Pass { }", kLightModeShadowCaster, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // Cleared per case so Contains sees only this case's messages.
        log.Clear();
        Pass* pass = Build(c.pass);
        ASSERT_NE(pass, nullptr) << c.pass;
        EXPECT_EQ(pass->ComputeLightMode(), c.lightMode) << c.pass;
        // ComputeLightMode both returns and stores the mode; GetLightMode reads it back from the
        // upper 16 bits of the packed field.
        EXPECT_EQ(pass->GetLightMode(), c.lightMode) << c.pass;
        EXPECT_EQ(pass->UsesSoftVegetation(), c.softVegetation) << c.pass;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.pass;
        }
    }
}

// Blend setups the device lacks a feature for are unsupported; turning on the named feature flag
// and building the same pass again must make it supported.
TEST_F(PassTest, SupportFollowsTheBlendCapabilities)
{
    struct Case
    {
        const char* pass;
        bool supported;
        int capability; // the feature that makes it supported, -1 none needed
    };
    // Colour-factor blends need the colour-factor feature, except DstColor as source. A second
    // factor pair needs separate alpha blending, and a BlendOp needs the blend equation.
    const Case cases[] = {
        {"Pass { Blend SrcColor Zero }", false, GraphicsCaps::kFeatureBlendColorFactors},
        {"Pass { Blend One OneMinusDstColor }", false, GraphicsCaps::kFeatureBlendColorFactors},
        // DstColor as the source factor needs no colour-factor capability, and this device draws it.
        {"Pass { Blend DstColor Zero }", true, -1},
        {"Pass { Blend One One, Zero One }", false, GraphicsCaps::kFeatureSeparateAlphaBlend},
        {"Pass { BlendOp Sub }", false, GraphicsCaps::kFeatureBlendEquation},
        {"Pass { Blend SrcAlpha OneMinusSrcAlpha }", true, -1},
    };
    for (const Case& c : cases)
    {
        Pass* pass = Build(c.pass);
        ASSERT_NE(pass, nullptr) << c.pass;
        EXPECT_EQ(pass->IsSupported(nullptr), c.supported) << c.pass;
        if (c.capability >= 0)
        {
            // The flag is changed on the shared caps and put back right after, so later cases and
            // tests see the device's own flags.
            GetGraphicsCaps().featureFlags[c.capability] = true;
            // A freshly built pass is asked, not the one checked above.
            EXPECT_TRUE(Build(c.pass)->IsSupported(nullptr)) << c.pass;
            GetGraphicsCaps().featureFlags[c.capability] = false;
        }
    }

    // Program blocks: refused program texts leave the pass unsupported.
    Pass* program = Build("Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } } }");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported(nullptr));
    EXPECT_FALSE(errors.HasErrors()); // a known header is refused silently
    // A program block with no subprograms also leaves the pass unsupported.
    Pass* empty = Build("Pass { Program \"fp\" { } }");
    EXPECT_FALSE(empty->IsSupported(nullptr));
}

// Channels from a BindChannels block, from fixed-function state and for an empty pass; one
// ChannelAssigns stands in for the subshader and collects every pass's channels.
TEST_F(PassTest, ChannelsFromBindingsAndFixedFunction)
{
    SharedObjectPtr<PropertySheet> sheetRef(new PropertySheet());
    PropertySheet& sheet = *sheetRef;
    // Both textures exist on the sheet, so their environments are found when channels are
    // computed.
    sheet.GetOrCreateTexture(PropertyNameToID("_A"));
    sheet.GetOrCreateTexture(PropertyNameToID("_B"));
    Pass* bound = Build("Pass { BindChannels { Bind \"texcoord\", texcoord Bind \"normal\", normal } "
                        "SetTexture [_A] SetTexture [_B] }");
    ASSERT_NE(bound, nullptr);
    ChannelAssigns subShader;
    bound->ComputeChannels(subShader, &sheet);
    const ChannelAssigns& channels = bound->GetChannels();
    // One binding of the texcoord source serves both texture units: targets TexCoord0 and
    // TexCoord0+1 both read channel TexCoord0, and the vertex is bound without being named in the
    // block.
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0 + 1), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    // The generic texcoord target stays out of the mask; the binding was spread over the per-stage
    // targets instead.
    EXPECT_EQ(channels.targetMask & (1u << kVertexCompTexCoord), 0u);
    EXPECT_EQ(channels.directlyWired, 0); // texture coordinate 0 also feeds unit 1
    // subShader started empty, so after the merge its mask equals the pass's own.
    EXPECT_EQ(subShader.targetMask, channels.targetMask);
    // A texture that no sheet holds yet still takes the bound coordinate.
    Pass* later = Build("Pass { BindChannels { Bind \"texcoord\", texcoord } SetTexture [_NotSetYet] }");
    ASSERT_NE(later, nullptr);
    // subShader keeps collecting on top of the earlier pass.
    later->ComputeChannels(subShader, &sheet);
    EXPECT_EQ(later->GetChannels().GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);

    // Fixed function: vertex, normal with lighting, colour with colour material, a coordinate per stage;
    // sphere mapping reads normals instead.
    sheet.GetOrCreateTexture(PropertyNameToID("_S")).texEnv->SetTexGen(kTexGenSphereMap);
    // Lighting On adds the normal, ColorMaterial the colour, and _A a coordinate on TexCoord0. _S
    // generates sphere-map coordinates, so its stage adds the normal (already present) and no
    // TexCoord1.
    Pass* fixed = Build("Pass { Lighting On ColorMaterial Emission SetTexture [_A] SetTexture [_S] }");
    ASSERT_NE(fixed, nullptr);
    fixed->ComputeChannels(subShader, &sheet);
    const ChannelAssigns& ff = fixed->GetChannels();
    EXPECT_EQ(ff.targetMask, (1u << kVertexCompVertex) | (1u << kVertexCompNormal) | (1u << kVertexCompColor) |
                                 (1u << kVertexCompTexCoord0));
    // Unlike the BindChannels pass, no channel feeds a second target here, and directlyWired is 1.
    EXPECT_EQ(ff.directlyWired, 1);
    Pass* unlit = Build("Pass { }");
    // A null sheet is accepted; with no lighting and no stages only the vertex is read.
    unlit->ComputeChannels(subShader, nullptr);
    EXPECT_EQ(unlit->GetChannels().targetMask, 1u << kVertexCompVertex);
}

// Binds two 1x1 textures through the sheet, applies a two-stage combiner pass, draws a full-screen
// quad and checks one pixel.
TEST_F(PassTest, TwoStagePassRendersTheExpectedPixel)
{
    SharedObjectPtr<PropertySheet> sheetRef(new PropertySheet());
    PropertySheet& sheet = *sheetRef;
    sheet.GetOrCreateTexture(PropertyNameToID("_Orange"))
        .texEnv->Bind(int(SolidTexture(255, 128, 0, 255)), 2, nullptr, nullptr);
    sheet.GetOrCreateTexture(PropertyNameToID("_Grey"))
        .texEnv->Bind(int(SolidTexture(128, 128, 128, 255)), 2, nullptr, nullptr);
    // ZTest Always and Cull Off let the quad draw whatever the depth buffer holds and whichever
    // way it winds; Color is the primary colour the first stage multiplies.
    Pass* pass = Build("Pass { ZTest Always Cull Off Color (1, 0.5, 1, 1) "
                       "SetTexture [_Orange] { combine texture * primary } "
                       "SetTexture [_Grey] { combine previous * texture Double, previous } }");
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->IsSupported(&sheet));
    pass->ApplyPass(&sheet);
    device->ImmediateBegin(kPrimitiveQuads);
    // The corners span clip space from -1 to 1 and so cover the whole viewport; every vertex
    // samples the texel centre (0.5, 0.5) of both textures.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        device->ImmediateTexCoordAll(0.5F, 0.5F);
        device->ImmediateVertex(corner[0], corner[1], 0);
    }
    device->ImmediateEnd();
    // (255, 128, 0) x (1, 0.5, 1) = (255, 64, 0); x 128/255 x 2 = (255, 64, 0).
    EXPECT_TRUE(NearPixel(Pixel(16, 16), {255, 64, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Subprograms are built straight from the parse records: a known header gives none, unknown text
// gives one whose GPU program the device refuses, and a Program made from the list keeps nothing.
TEST_F(PassTest, ProgramBlocksBuildNoProgramOnThisDevice)
{
    const std::string text =
        "Shader \"P\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } "
        "SubProgram { \"custom text\" Float 2 [_X] SetTexture [_A] 2D SetTexture [_B] 2D } } } } }";
    std::unique_ptr<ParserShader> shader = ParseShaderText(text.data(), text.size(), kShaderRendererGLES, errors);
    ASSERT_NE(shader, nullptr);
    // Index 1 of the pass's programs holds this text's program block with its two entries.
    const ParserSubProgramList& list = *static_cast<const ParserPass&>(*shader->subShaders[0].passes[0]).programs[1];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(CreateSubProgram(list[0], errors), nullptr); // a known header: no subprogram
    // Refusing the known header records no error.
    EXPECT_TRUE(errors.IsEmpty());

    // The second entry carries custom text plus one float and two texture parameters.
    SubProgram* made = CreateSubProgram(list[1], errors);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGpuProgram(), nullptr); // the device refuses the text, with its message
    EXPECT_TRUE(errors.HasErrors());
    const auto& texturesParams = made->GetParameters(0).GetTextureParams();
    ASSERT_EQ(texturesParams.size(), 2u);
    EXPECT_EQ(texturesParams[0].unit + texturesParams[1].unit, 1); // units 0 and 1, in whatever order sorted
    // made was never handed to a Program, so the test deletes it itself.
    delete made;

    // Neither entry survives into a program built from the list, so it is empty and unsupported.
    Program* program = CreateProgram(list, errors);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetSubProgramCount(), 0);
    // Release, not delete: the destructor is protected and the object is reference-counted.
    program->Release();
}
