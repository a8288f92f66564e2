/*
 * Tests the shader asset on a headless GL scene: building ShaderLab text, the magenta default for
 * text that cannot be built, shadow-pass lookup, used passes and fallbacks resolved by name,
 * deferred parsing and serialization. Each test makes shaders through the fixture, which registers
 * them with the scene's mapper so that other shaders can find them by name, and checks results by
 * drawing a full-target quad and reading its centre pixel.
 */
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/SceneOnHeadlessGL.h"

namespace
{
class ShaderTest : public SceneOnHeadlessGL
{
protected:
    // A shader from text, found by its declared name.
    Shader* Make(const std::string& text)
    {
        // Registration comes after SetScriptText because GetName gives the declared name only once
        // the text is parsed, so later shaders find this one by that name.
        Shader* shader = ProduceObject<Shader>();
        shader->ResetToDefaults();
        shader->SetScriptText(text);
        mapper->AddShader(shader, shader->GetName());
        return shader;
    }
    // The centre pixel after the shader's first pass drew a quad over the target.
    std::array<int, 4> DrawnCentre(Shader& shader)
    {
        const float black[4] = {0, 0, 0, 1};
        // Clearing to black first means a pass that draws nothing reads back as black, not as the
        // previous test's colour.
        device->Clear(kGfxClearAll, black, 1.0F, 0);
        // MakeProperties hands over a reference, which the SharedObjectPtr releases when the draw
        // is done.
        SharedObjectPtr<ShaderLab::PropertySheet> sheet(shader.MakeProperties());
        EXPECT_NE(shader.SetPass(0, 0, sheet.get()), nullptr);
        device->ImmediateBegin(kPrimitiveQuads);
        // The corners span the whole -1..1 clip range, so the quad covers every pixel, the centre
        // included.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            device->ImmediateVertex(c[0], c[1], 0);
        device->ImmediateEnd();
        // Finish makes the quad's drawing complete before ReadPixel reads the target.
        device->Finish();
        unsigned char rgba[4];
        context.ReadPixel(kSize / 2, kSize / 2, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

// Every reference the remap visitor offers.
struct ReferenceRecorder : GenerateIDFunctor
{
    std::vector<SInt32> ids;
    // Returning the ID unchanged lets the visit record every reference without altering the
    // object.
    SInt32 RemapID(SInt32 instanceID, TransferMetaFlags) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
};

std::vector<SInt32> VisitedReferences(Object& object)
{
    ReferenceRecorder recorder;
    ReferenceRemapTransfer transfer(recorder, false, 0);
    object.RemapReferences(transfer);
    return recorder.ids;
}

// Cull Off lets the quad draw whatever its winding, and the fixed Color makes the centre exactly
// 0,255,0.
const char kGreen[] = "Shader \"Green\" { SubShader { Pass { Cull Off Lighting Off Color (0,1,0,1) } } }";
} // namespace

TEST_F(ShaderTest, TextThatFailsDrawsMagentaUntilValidTextReplacesIt)
{
    Shader* shader = Make("Shader \"Broken\" { SubShader { Pass { Blend Nonsense } } }");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(log.Take(), "Unsupported: Broken\n");
    // Magenta shows that the built-in default drew in place of the broken text.
    EXPECT_EQ(DrawnCentre(*shader), (std::array<int, 4>{255, 0, 255, 255}));

    // A second SetScriptText on the same asset replaces the failed build, and the name follows the
    // new declared name.
    EXPECT_TRUE(shader->SetScriptText(kGreen));
    EXPECT_EQ(shader->GetName(), "Green");
    EXPECT_EQ(DrawnCentre(*shader), (std::array<int, 4>{0, 255, 0, 255}));

    // Text without a subshader this device can run falls back the same way.
    EXPECT_FALSE(shader->SetScriptText("Shader \"Rejected\" { SubShader { Pass { Blend SrcColor Zero } } }"));
    EXPECT_EQ(log.Take(), "Unsupported: Rejected\n");
}

TEST_F(ShaderTest, DefaultShaderIsHiddenUnsupportedAndShared)
{
    Shader* fallback = Shader::GetDefault();
    EXPECT_EQ(Shader::GetDefault(), fallback);
    EXPECT_EQ(fallback->GetHideFlags(), 13);
    EXPECT_FALSE(fallback->IsSupported());
    // The default shares the built-in parsed form and does not hold a copy of its own.
    EXPECT_EQ(fallback->GetShaderLabShader(), Shader::GetDefaultIntShader());
    EXPECT_EQ(DrawnCentre(*fallback), (std::array<int, 4>{255, 0, 255, 255}));
    // A shader drawing with the default leaves it to the others when it goes.
    Shader* unparsed = ProduceObject<Shader>();
    // This shader was never parsed, so destroying it must leave the default's parsed form in place
    // for the next draw.
    DestroyObjectImmediate(unparsed);
    EXPECT_EQ(DrawnCentre(*fallback), (std::array<int, 4>{255, 0, 255, 255}));
}

TEST_F(ShaderTest, ShadowPassesAreFoundWithoutCaseInSubshaderOrder)
{
    Shader* shader = Make("Shader \"S\" {"
                          " SubShader { Pass { } Pass { Name \"A\" Tags { \"LightMode\" = \"ShadowCaster\" } } }"
                          " SubShader { Pass { Name \"B\" Tags { \"LightMode\" = \"SHADOWCASTER\" } } }"
                          " SubShader { Pass { Name \"C\" Tags { \"LightMode\" = \"shadowcollector\" } } } }");
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    // Pass A wins over B, which also matches, because subshaders are searched in order.
    EXPECT_EQ(shader->GetShadowCasterPass()->GetName(), "A");
    ASSERT_NE(shader->GetShadowCollectorPass(), nullptr);
    // The lowercase tag value still matches, so LightMode values compare without regard to case.
    EXPECT_EQ(shader->GetShadowCollectorPass()->GetName(), "C");
    EXPECT_EQ(Make(kGreen)->GetShadowCasterPass(), nullptr);
}

TEST_F(ShaderTest, UsedPassesAndFallbacksAreFoundByNameAndVisitedAsReferences)
{
    // Base is made and registered first, so that User's UsePass and Fallback can find it by name.
    Shader* base = Make("Shader \"Base\" { SubShader { Pass { Name \"BASE\" Color (1,0,0,1) } } }");
    Shader* user = Make("Shader \"User\" { SubShader { UsePass \"Base/BASE\" } Fallback \"Base\" }");
    ASSERT_TRUE(user->IsSupported());
    const ShaderLab::IntShader* built = user->GetShaderLabShader();
    ASSERT_EQ(built->GetSubShaderCount(), 2); // its own, then the fallback's copy
    // The pointers are equal, so the used pass is Base's own pass object, not a copy.
    EXPECT_EQ(built->GetSubShader(0).GetPass(0), base->GetShaderLabShader()->GetSubShader(0).GetPass(0));
    // Base appears twice, once for the UsePass and once for the Fallback.
    EXPECT_EQ(built->GetUsedShaders(), (std::vector<int>{base->GetInstanceID(), base->GetInstanceID()}));

    // The remap visitor sees the used shaders and the fallback.
    EXPECT_EQ(VisitedReferences(*user),
              (std::vector<SInt32>{base->GetInstanceID(), base->GetInstanceID(), base->GetInstanceID()}));

    Make("Shader \"Lost\" { SubShader { Pass { } } Fallback \"Nowhere\" }");
    // A missing fallback is logged with both names.
    EXPECT_EQ(log.Take(), "Shader 'Lost': fallback shader 'Nowhere' not found\n");
}

TEST_F(ShaderTest, FallbackCycleBuildsEachShaderOnce)
{
    // B is parsed later, when A's fallback looks it up; B's fallback then finds A while A is being built.
    Shader* b = ProduceObject<Shader>();
    b->ResetToDefaults();
    // SetScript with false stores the text without building it, leaving B waiting for its first
    // use.
    b->SetScript("Shader \"B\" { SubShader { Pass { Cull Off Color (0,0,1,1) } } Fallback \"A\" }", false);
    b->OnAfterLoadThreaded();
    mapper->AddShader(b, "B");
    ASSERT_TRUE(b->NeedsParsing());
    Shader* a = ProduceObject<Shader>();
    a->ResetToDefaults();
    // A is registered before its text is built, so B's fallback can find A while A is still being
    // built.
    mapper->AddShader(a, "A");
    a->SetScriptText("Shader \"A\" { SubShader { Pass { Cull Off Color (1,0,0,1) } } Fallback \"B\" }");
    // Building A looked up its fallback B, which built B on that first use.
    EXPECT_FALSE(b->NeedsParsing());
    EXPECT_TRUE(a->IsSupported());
    EXPECT_TRUE(b->IsSupported());
    EXPECT_EQ(a->GetShaderLabShader()->GetSubShaderCount(), 3); // A, B, and the default B found for A
    // Building A again deletes its old form, which nothing still holds.
    a->SetScriptText(a->GetScript());
    EXPECT_EQ(DrawnCentre(*a), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(ShaderTest, ThreadedLoadsAndMissingDevicesLeaveParsingForLater)
{
    Shader* shader = ProduceObject<Shader>();
    shader->ResetToDefaults();
    shader->SetScript(kGreen, false);
    shader->OnAfterLoadThreaded();
    EXPECT_TRUE(shader->NeedsParsing());
    // OnAfterLoad on the main thread does the parsing that the threaded hook left.
    shader->OnAfterLoad(0);
    EXPECT_FALSE(shader->NeedsParsing());
    EXPECT_TRUE(shader->IsSupported());

    // Without a device the text waits; the first use on a device builds it.
    SetGfxDeviceInstance(nullptr);
    Shader* later = ProduceObject<Shader>();
    later->ResetToDefaults();
    later->SetScriptText(kGreen);
    EXPECT_TRUE(later->NeedsParsing());
    // Without a device the text is not built at all, so nothing is logged.
    EXPECT_EQ(log.Take(), "");
    SetGfxDeviceInstance(device);
    // IsSupported is the first use on the restored device and builds the text then.
    EXPECT_TRUE(later->IsSupported());
    EXPECT_EQ(DrawnCentre(*later), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(ShaderTest, TextRoundTripsAndTagValuesNameSubshaders)
{
    Shader* shader =
        Make("Shader \"T\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } }"
             " SubShader { Tags { \"RenderType\" = \"Transparent\" \"Queue\" = \"Transparent\" } Pass { } } }");
    EXPECT_EQ(shader->GetSubShaderWithTagValue(ShaderLab::GetShaderTagID("RenderType"),
                                               ShaderLab::GetShaderTagID("transparent")),
              1);
    EXPECT_EQ(
        shader->GetSubShaderWithTagValue(ShaderLab::GetShaderTagID("RenderType"), ShaderLab::GetShaderTagID("None")),
        -1);
    // The second subshader's Queue tag does not count; the first has none and gives 2000.
    EXPECT_EQ(shader->GetRenderQueue(), 2000); // the first subshader's tags only

    SerializeBuffer buffer;
    WriteObjectToBuffer(*shader, buffer);
    Shader* read = ProduceObject<Shader>();
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
    // Reading restores only the text; OnAfterLoad builds it, which the name check below depends
    // on.
    read->OnAfterLoad(0);
    EXPECT_EQ(read->GetScript(), shader->GetScript());
    EXPECT_EQ(read->GetName(), "T");
    EXPECT_TRUE(read->IsSupported());
}
