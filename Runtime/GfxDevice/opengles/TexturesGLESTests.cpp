/*
 * Tests for the device's texture code, in two fixtures. RecordedTextures records the GL calls the
 * device makes, as named calls with numeric arguments, and caps it at three texture units.
 * HeadlessTextures runs on a real context, so it can read back the texture environment and
 * rendered pixels. Several tests make calls in sequence on purpose: later expectations rely on
 * state or cached values that earlier calls left behind, so reordering steps changes what is being
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Testing/GfxDeviceFixtures.h"

namespace
{
// Builds one expected recorded call; args defaults to empty for calls that take no arguments, and
// is compared as doubles, so GL enums and floats share one list.
GLCall Call(const char* name, std::vector<double> args = {})
{
    return GLCall{name, std::move(args)};
}

// Combiner words: scale << 24 | argument 0 << 16 | operation << 8 | argument 1.
constexpr UInt32 Word(UInt32 scale, UInt32 arg0, UInt32 op, UInt32 arg1)
{
    // For example, Word(2, kTexture, 1, kPrevious) is 0x02010100: scale 2, argument 0 the texture,
    // operation 1, argument 1 the previous stage.
    return scale << 24 | arg0 << 16 | op << 8 | arg1;
}
// Combiner argument codes; kAlpha and kOneMinus are flags OR'd onto a source, so kTexture |
// kOneMinus (9) is expected to come out as GL_ONE_MINUS_SRC_COLOR on a colour operand.
enum
{
    kPrevious = 0,
    kTexture = 1,
    kConstant = 2,
    kPrimary = 3,
    kAlpha = 4,
    kOneMinus = 8
};

class RecordedTextures : public RecordedDeviceInstance
{
protected:
    // Three units keep the stage-count limits small: CombinersThisDeviceCannotExpressAreRefused
    // depends on four stages being one too many.
    void SetUp() override
    {
        RecordedDeviceInstance::SetUp();
        GetGraphicsCaps().maxTexUnits = 3;
    }
};

class HeadlessTextures : public HeadlessDeviceInstance
{
protected:
    // Names made by SolidTexture, deleted in TearDown before the device goes away.
    std::vector<GLuint> textures;
    void TearDown() override
    {
        if (!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        HeadlessDeviceInstance::TearDown();
    }
    // A 1x1 RGBA texture.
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
        // The device caches bindings per unit, so without invalidation a later SetTexture to a
        // unit it thinks already holds this name would skip the bind.
        device->InvalidateState(); // the raw binding bypassed the cache
        return name;
    }
    GLint Env(GLenum name)
    {
        GLint value = 0;
        // Reads the active unit's environment straight from GL, so it checks what was really set,
        // not the device's cache.
        GLES().GetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    }
};
} // namespace

TEST_F(HeadlessTextures, CombinerWordsGiveTheirTextureEnvironments)
{
    // Makes unit 0 the active one, so the GetTexEnviv reads below see unit 0's environment.
    device->SetTexture(0, 0, 2);
    struct Case
    {
        const char* what;
        UInt32 color, alpha;
        std::vector<std::pair<GLenum, GLint>> expected;
    };
    const Case cases[] = {
        {"modulate, scale 2; alpha replace of a colour argument",
         Word(2, kTexture, 1, kPrevious),
         Word(1, kTexture, 0, 0),
         {{GL_TEXTURE_ENV_MODE, GL_COMBINE},
          {GL_COMBINE_RGB, GL_MODULATE},
          {GL_SRC0_RGB, GL_TEXTURE},
          {GL_OPERAND0_RGB, GL_SRC_COLOR},
          {GL_SRC1_RGB, GL_PREVIOUS},
          {GL_OPERAND1_RGB, GL_SRC_COLOR},
          {GL_COMBINE_ALPHA, GL_REPLACE},
          {GL_SRC0_ALPHA, GL_TEXTURE},
          {GL_OPERAND0_ALPHA, GL_SRC_ALPHA}}},
        {"interpolation by the constant's alpha, one minus arguments",
         Word(1, kTexture | kOneMinus, 0x86, kPrimary),
         Word(1, kTexture | kOneMinus, 0x86, kPrimary),
         {{GL_COMBINE_RGB, GL_INTERPOLATE},
          {GL_OPERAND0_RGB, GL_ONE_MINUS_SRC_COLOR},
          {GL_SRC1_RGB, GL_PRIMARY_COLOR},
          {GL_SRC2_RGB, GL_CONSTANT},
          {GL_OPERAND2_RGB, GL_SRC_ALPHA},
          {GL_COMBINE_ALPHA, GL_INTERPOLATE},
          {GL_OPERAND0_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
          {GL_SRC2_ALPHA, GL_CONSTANT},
          {GL_OPERAND2_ALPHA, GL_SRC_ALPHA}}},
        {"dot3 leaves the alpha environment as it was",
         Word(4, kTexture, 6, kPrimary),
         Word(1, kConstant, 2, kPrimary),
         {{GL_COMBINE_RGB, GL_DOT3_RGB}, {GL_COMBINE_ALPHA, GL_INTERPOLATE}, {GL_SRC0_ALPHA, GL_TEXTURE}}},
    };
    // The cases run on one unit in order, so each case starts from the environment the previous
    // case left; the dot3 case relies on this to check the alpha setting kept from the
    // interpolation case.
    TextureUnitStateGLES unit;
    unit.Invalidate();
    for (const Case& c : cases)
    {
        // The unit's cached words are passed by reference and are expected to be updated to the
        // new words after every call.
        device->SetTextureCombiners(unit.combColor, unit.combAlpha, c.color, c.alpha);
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(Env(name), value) << c.what << ": 0x" << std::hex << name;
        EXPECT_EQ(unit.combColor, c.color);
        EXPECT_EQ(unit.combAlpha, c.alpha) << c.what << ": the word is cached either way";
    }
    // GL_RGB_SCALE is left at 4 by the last case's colour word.
    GLfloat scale = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_EQ(scale, 4.0F);
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessTextures, ATwoStageCombineRendersTheExpectedPixel)
{
    SharedObjectPtr<ShaderLab::PropertySheet> sheetRef(new ShaderLab::PropertySheet());
    ShaderLab::PropertySheet& sheet = *sheetRef;
    // Two 1x1 textures are bound under property names 10 and 11, which the stages below refer to
    // by texEnvName.
    sheet.GetOrCreateTexture(10).texEnv->Bind(int(SolidTexture(255, 128, 0, 255)), 2, nullptr, nullptr);
    sheet.GetOrCreateTexture(11).texEnv->Bind(int(SolidTexture(128, 128, 128, 255)), 2, nullptr, nullptr);
    ShaderLab::TextureBinding stages[2];
    stages[0].texEnvName = 10;
    stages[0].combColor = Word(1, kTexture, 1, kPrimary); // texture * primary
    stages[1].texEnvName = 11;
    stages[1].combColor = Word(2, kPrevious, 1, kTexture); // previous * texture, doubled
    stages[1].combAlpha = Word(1, kPrevious, 0, 0);
    // Creation can refuse combinations the device cannot express (returns null), so the test stops
    // early rather than dereferencing.
    ShaderLab::TextureBindingList* combiners = device->CreateTextureCombiners(2, stages, &sheet);
    ASSERT_NE(combiners, nullptr);
    device->SetTextureStage(*combiners, &sheet);

    const float primary[4] = {1, 0.5F, 1, 1};
    device->SetColor(primary);
    device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        // Every corner samples the texture centre, so the whole quad gets the single texel's
        // colour and pixel (16, 16) is representative.
        device->ImmediateTexCoordAll(0.5F, 0.5F);
        device->ImmediateVertex(corner[0], corner[1], 0);
    }
    device->ImmediateEnd();
    // (255, 128, 0) x (1, 0.5, 1) = (255, 64, 0); x 128/255 x 2 = (256 -> 255, 64, 0).
    EXPECT_TRUE(NearPixel(Pixel(16, 16), {255, 64, 0, 255}));
    device->DeleteTextureCombiners(combiners);
    // Deletion takes the pointer by reference and is expected to null it.
    EXPECT_EQ(combiners, nullptr);
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RecordedTextures, SphereMapGenerationMapsNormalsToHalfPlusHalf)
{
    device->SetTexture(0, 5, 2);
    // Texture generation mode 1 on unit 0 is expected to mark bit 0 in the normal-generation mask
    // and nothing in the position mask.
    device->SetTextureTransform(0, 2, 1, true, nullptr);
    EXPECT_EQ(device->GetNormalTexGenUnits(), 1u);
    EXPECT_EQ(device->GetPositionTexGenUnits(), 0u);
    gl.Clear();
    device->ApplyTextureMatrices();
    const GLCalls loads = gl.Named("LoadMatrixf");
    ASSERT_EQ(loads.size(), 1u);
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(loads[0].args[i]);
    // The loaded matrix maps a normal n to n * 0.5 + 0.5 in x and y and to 0 in z: (0.6, -0.8, 0)
    // gives (0.8, 0.1, 0).
    const Vector3f t = m.MultiplyPoint3(Vector3f(0.6F, -0.8F, 0.0F));
    EXPECT_FLOAT_EQ(t.x, 0.8F);
    EXPECT_FLOAT_EQ(t.y, 0.1F);
    EXPECT_FLOAT_EQ(t.z, 0.0F);
    // The matrix mode goes back to GL_MODELVIEW after the load, so later matrix code still acts on
    // the modelview matrix.
    EXPECT_EQ(gl.Named("MatrixMode"), (GLCalls{Call("MatrixMode", {GL_TEXTURE}), Call("MatrixMode", {GL_MODELVIEW})}));

    // The vertex set-up feeds normals to the unit as three-component coordinates.
    std::vector<float> data(6 * 4, 0.0F);
    DynamicVBO& dynamic = device->GetDynamicVBO();
    void* vertices = nullptr;
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, nullptr));
    dynamic.ReleaseChunk(4, 0);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    gl.Clear();
    // With only vertex and normal channels bound, the texture coordinate array of unit 0 is
    // expected to come from the normals: 3 floats with the 24-byte stride of position plus normal.
    dynamic.DrawChunk(channels, 2);
    const GLCalls coords = gl.Named("TexCoordPointer");
    EXPECT_EQ(coords, GLCalls{Call("TexCoordPointer", {3, GL_FLOAT, 24})});
    EXPECT_EQ(GetClientArrayMask() & (1u << kVertexCompTexCoord0), 1u << kVertexCompTexCoord0);

    // Cube modes: identity and the message; identity once loaded is not loaded again.
    device->SetTextureTransform(0, 2, 4, true, nullptr);
    device->ApplyTextureMatrices();
    EXPECT_TRUE(log.Contains("TexGen cube modes are not supported by OpenGLES!"));
    log.Clear();
    device->SetTextureTransform(0, 2, 0, true, nullptr);
    gl.Clear();
    device->ApplyTextureMatrices();
    // The second apply is expected to find the identity already loaded and issue no LoadIdentity.
    device->ApplyTextureMatrices();
    EXPECT_EQ(gl.Named("LoadIdentity").size(), 1u);
}

TEST_F(RecordedTextures, BindingAndSamplingParameters)
{
    device->SetTexture(1, 7, 2);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("ActiveTexture", {GL_TEXTURE1}), Call("Enable", {GL_TEXTURE_2D}),
                                  Call("BindTexture", {GL_TEXTURE_2D, 7})}));
    // A repeated binding of the same texture to the same unit is expected to produce no GL calls
    // at all.
    device->SetTexture(1, 7, 2);
    EXPECT_EQ(gl.Take(), GLCalls{});

    struct Case
    {
        int filter;
        bool mips;
        GLint mag, min;
    };
    // Without mips the minification filter drops the mipmap part; bilinear with mips uses
    // GL_LINEAR_MIPMAP_NEAREST, trilinear GL_LINEAR_MIPMAP_LINEAR.
    const Case cases[] = {{kTexFilterTrilinear, false, GL_LINEAR, GL_LINEAR},
                          {kTexFilterTrilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
                          {kTexFilterNearest, false, GL_NEAREST, GL_NEAREST},
                          {kTexFilterNearest, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
                          {kTexFilterBilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST}};
    for (const Case& c : cases)
    {
        device->SetTextureParams(7, 2, c.filter, kTexWrapClamp, 4, c.mips);
        const GLCalls params = gl.Named("TexParameteri");
        EXPECT_EQ(params, (GLCalls{Call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}),
                                   Call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}),
                                   Call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, double(c.mag)}),
                                   Call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, double(c.min)})}))
            << c.filter << " " << c.mips;
        EXPECT_TRUE(gl.Named("TexParameterf").empty()); // no anisotropy without the capability
        gl.Clear();
    }
    GetGraphicsCaps().hasAnisoFilter = true;
    GetGraphicsCaps().maxAnisoLevel = 2;
    // A requested anisotropy of 9 is expected to be clamped to the maxAnisoLevel of 2.
    device->SetTextureParams(7, 2, kTexFilterBilinear, kTexWrapRepeat, 9, false);
    EXPECT_EQ(gl.Named("TexParameterf"),
              GLCalls{Call("TexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2})});

    // The bias goes out once, only with the capability; a deleted texture leaves its units unknown.
    gl.Clear();
    device->SetTextureBias(0, 0.5F);
    EXPECT_EQ(gl.Take(), GLCalls{});
    GetGraphicsCaps().hasMipLevelBias = true;
    // Only the change to 1.5 is expected to reach GL: neither the repeated 0.5 nor the repeated
    // 1.5 produces a call.
    device->SetTextureBias(0, 0.5F);
    device->SetTextureBias(0, 1.5F);
    device->SetTextureBias(0, 1.5F);
    EXPECT_EQ(gl.Take(), GLCalls{Call("TexEnvf", {GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, 1.5})});
    device->DeleteTexture(7);
    gl.Clear();
    // After deletion the cached binding must not match texture 7, so binding it again issues
    // BindTexture.
    device->SetTexture(0, 7, 2);
    EXPECT_EQ(gl.Named("BindTexture").size(), 1u);
}

TEST_F(RecordedTextures, APassWithFewerStagesDisablesTheUnitsBeyond)
{
    SharedObjectPtr<ShaderLab::PropertySheet> sheetRef(new ShaderLab::PropertySheet());
    ShaderLab::PropertySheet& sheet = *sheetRef;
    sheet.GetOrCreateTexture(1).texEnv->Bind(3, 2, nullptr, nullptr);
    ShaderLab::TexEnv* sphere = sheet.GetOrCreateTexture(2).texEnv;
    sphere->Bind(3, 2, nullptr, nullptr);
    // The third stage's texture generation is expected to set bit 2 (value 4) in the
    // normal-generation mask.
    sphere->SetTexGen(1); // sphere map on the third stage
    ShaderLab::TextureBinding three[3];
    three[0].texEnvName = three[1].texEnvName = 1;
    three[2].texEnvName = 2;
    three[2].hasConstantColor = true;
    three[2].constantColorName = 40;
    sheet.SetVector(40, Vector4f(0.25F, 0.5F, 0.75F, 1));
    device->SetTextureStage(ShaderLab::TextureBindingList{3, three}, &sheet);
    EXPECT_EQ(device->GetNormalTexGenUnits(), 4u);
    EXPECT_EQ(gl.Named("TexEnvfv"),
              GLCalls{Call("TexEnvfv", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, 0.25, 0.5, 0.75, 1})});
    gl.Clear();
    // The shorter pass must turn off unit 2, clear both generation masks and leave unit 0 active
    // for code that follows.
    device->SetTextureStage(ShaderLab::TextureBindingList{2, three}, &sheet);
    const GLCalls calls = gl.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("ActiveTexture", {GL_TEXTURE2})), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call("Disable", {GL_TEXTURE_2D})), calls.end());
    EXPECT_EQ(calls.back(), Call("ActiveTexture", {GL_TEXTURE0}));
    EXPECT_EQ(device->GetNormalTexGenUnits(), 0u);
    EXPECT_EQ(device->GetPositionTexGenUnits(), 0u);

    // With reuse on, the same stages and sheet again cost nothing; forgetting them applies them anew.
    device->SetTextureStageReuse(true);
    device->SetTextureStage(ShaderLab::TextureBindingList{2, three}, &sheet);
    EXPECT_EQ(gl.Take(), GLCalls{});
    device->ForgetTextureStages();
    device->SetTextureStage(ShaderLab::TextureBindingList{2, three}, &sheet);
    EXPECT_EQ(gl.Take().back(), Call("ActiveTexture", {GL_TEXTURE0}));
}

TEST_F(RecordedTextures, CombinersThisDeviceCannotExpressAreRefused)
{
    SharedObjectPtr<ShaderLab::PropertySheet> sheetRef(new ShaderLab::PropertySheet());
    ShaderLab::PropertySheet& sheet = *sheetRef;
    sheet.GetOrCreateTexture(5).texEnv->Bind(9, ShaderLab::kTexDimCube, nullptr, nullptr);
    ShaderLab::TextureBinding stages[4];
    // Four default stages exceed the three units from the fixture.
    EXPECT_EQ(device->CreateTextureCombiners(4, stages, &sheet), nullptr) << "more stages than units";
    stages[0].combColor = Word(1, kTexture, 0xA2, kPrevious); // multiply-add
    // Operation 0xA2 is expected to be refused, while 0x82 below is accepted.
    EXPECT_EQ(device->CreateTextureCombiners(1, stages, &sheet), nullptr);
    stages[0].combColor = Word(1, kTexture, 0x82, kPrevious); // lerp by the constant
    ShaderLab::TextureBindingList* lerp = device->CreateTextureCombiners(1, stages, &sheet);
    ASSERT_NE(lerp, nullptr);
    EXPECT_EQ(lerp->count, 1);
    device->DeleteTextureCombiners(lerp);
    stages[0].texEnvName = 5;
    // A stage whose texture is a cube map is expected to be refused.
    EXPECT_EQ(device->CreateTextureCombiners(1, stages, &sheet), nullptr) << "cube texture";
}
