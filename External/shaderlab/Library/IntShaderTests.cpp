/*
 * Tests how shaders are built from ShaderLab text on the headless device: each is parsed,
 * post-loaded and kept in a name map that the lookup hook searches, so fallbacks, UsePass and
 * dependencies find shaders built earlier in the same test. Instance IDs are handed out from 100
 * in build order. TearDown deletes every built shader and empties the map before ShaderLab is
 * cleaned up. The tests cover tag IDs, queue names, fallback copies, UsePass, subshader choice by
 * rendering path and LOD, and default properties.
 */
#include "External/shaderlab/Library/intshader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "Testing/GfxDeviceFixtures.h"

using namespace ShaderLab;

namespace
{
// A pass this device rejects (no colour blend factors), and so rejects its subshader.
const char* const kRejectedPass = "Pass { Blend SrcColor Zero }";

// Shaders built from text on the headless device, found by name through the lookup hook.
class IntShaderTest : public HeadlessDeviceInstance
{
protected:
    // A function-local static so the static Lookup can reach it; it outlives each test and is
    // emptied in TearDown.
    static std::map<std::string, std::pair<IntShader*, int>>& Shaders()
    {
        static std::map<std::string, std::pair<IntShader*, int>> shaders;
        return shaders;
    }
    // Fills instanceID only when the name is found; otherwise it returns null and leaves it alone.
    static IntShader* Lookup(const std::string& name, int* instanceID)
    {
        const auto found = Shaders().find(name);
        if (found == Shaders().end())
            return nullptr;
        *instanceID = found->second.second;
        return found->second.first;
    }

    ShaderErrors errors;

    void SetUp() override
    {
        HeadlessDeviceInstance::SetUp();
        InitShaderLab();
        SetIntShaderLookup(&Lookup);
    }
    void TearDown() override
    {
        for (auto& entry : Shaders())
            delete entry.second.first;
        Shaders().clear();
        SetIntShaderLookup(nullptr);
        CleanupShaderLab();
        HeadlessDeviceInstance::TearDown();
    }

    // Parses, post-loads and registers under the declared name when built.
    IntShader* Build(const std::string& text)
    {
        std::unique_ptr<ParserShader> parsed;
        IntShader* shader = ParseShader(text.data(), text.size(), parsed, errors, kShaderRendererGLES);
        if (shader == nullptr)
            return nullptr;
        shader->PostLoad();
        // The ID comes from the map's size: the first shader built gets 100, the second 101.
        const int instanceID = 100 + static_cast<int>(Shaders().size());
        // Keyed by the declared shader name, the name that fallbacks and UsePass refer to.
        Shaders()[parsed->name] = {shader, instanceID};
        return shader;
    }

    // The message and the warning flag must both match.
    bool HasMessage(const std::string& message, bool warning) const
    {
        for (const ShaderErrors::Entry& entry : errors.GetEntries())
            if (entry.message == message && entry.warning == warning)
                return true;
        return false;
    }
};
} // namespace

TEST_F(IntShaderTest, TagsShareIDsWithoutCase)
{
    // Clearing the table restarts the IDs, so the numbers below are fixed.
    ClearShaderTags();
    EXPECT_EQ(GetShaderTagID("Queue"), 0); // the first text after a cleared table
    // Tag texts are compared without case, so "QUEUE" gets the same ID as "Queue".
    EXPECT_EQ(GetShaderTagID("QUEUE"), 0);
    EXPECT_EQ(GetShaderTagID("Transparent"), 1);
    EXPECT_EQ(GetShaderTagName(0), "Queue");
    EXPECT_EQ(GetShaderTagName(99), "<unknown tag>");

    IntShader* shader = Build("Shader \"T\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } } "
                              "SubShader { Tags { \"Other\"=\"A\" \"RenderType\"=\"B\" } Pass { } } }");
    ASSERT_NE(shader, nullptr);
    // Other is only in the second subshader: with true the lookup gives -1, with false it finds
    // A's ID.
    EXPECT_EQ(shader->GetTag(GetShaderTagID("other"), true), -1);
    EXPECT_EQ(shader->GetTag(GetShaderTagID("other"), false), GetShaderTagID("a"));
    EXPECT_EQ(shader->GetTag(GetShaderTagID("RENDERTYPE"), false), GetShaderTagID("opaque"));
}

// A queue is a known name plus an optional signed offset: "Transparent-10" is 3000 - 10 = 2990 and
// "Overlay +5" is 4000 + 5 = 4005, while a bare suffix such as "Geometryx" is rejected.
TEST_F(IntShaderTest, QueueNames)
{
    const struct
    {
        const char* text;
        bool known;
        int queue;
    } cases[] = {
        {"Transparent", true, 3000},    {"Geometry+1", true, 2001},
        {"Transparent-10", true, 2990}, {"geometry", true, 2000},
        {"Background", true, 1000},     {"AlphaTest", true, 2450},
        {"Overlay +5", true, 4005},     {"Geometryx", false, 0},
        {"Opaque", false, 0},           {"", false, 0},
    };
    for (const auto& c : cases)
    {
        int queue = -1;
        EXPECT_EQ(ParseQueueName(c.text, queue), c.known) << c.text;
        if (c.known)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }

    IntShader* transparent = Build("Shader \"Q\" { SubShader { Tags { \"Queue\"=\"Transparent-10\" } Pass { } } }");
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent->GetRenderQueue(), 2990);

    IntShader* unknown = Build("Shader \"U\" { SubShader { Tags { \"Queue\"=\"Geometryx\" } Pass { } } }");
    ASSERT_NE(unknown, nullptr);
    // An unknown queue name leaves the queue at Geometry's 2000 and is told on the console.
    EXPECT_EQ(unknown->GetRenderQueue(), 2000);
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Geometryx'"));
}

TEST_F(IntShaderTest, RejectedSubShaderIsRescuedByFallbackCopies)
{
    IntShader* base = Build("Shader \"Base\" { SubShader { Tags { \"Queue\"=\"Overlay\" } LOD 7 "
                            "Pass { Name \"One\" } Pass { } } }");
    ASSERT_NE(base, nullptr);
    IntShader* shader =
        Build(std::string("Shader \"Fancy\" { SubShader { ") + kRejectedPass + " } Fallback \"Base\" }");
    ASSERT_NE(shader, nullptr);
    // The rejected subshader is replaced by a copy of the fallback's only subshader.
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    const SubShader& copy = shader->GetSubShader(0);
    ASSERT_EQ(copy.GetTotalPassCount(), 2);
    // The copy shares the fallback's pass objects, so each is referenced twice.
    EXPECT_EQ(copy.GetPass(0), base->GetSubShader(0).GetPass(0)); // shared, not rebuilt
    EXPECT_EQ(copy.GetPass(0)->GetRefCount(), 2);
    EXPECT_EQ(copy.GetLOD(), 7);
    // The copy brings the fallback's tags, so Overlay gives 4000.
    EXPECT_EQ(shader->GetRenderQueue(), 4000); // the copy's tags
    // The fallback's instance ID, 100, is recorded as a used shader.
    EXPECT_EQ(shader->GetUsedShaders(), std::vector<int>{100});
    EXPECT_TRUE(errors.IsEmpty());

    // The fallback dies first; the copy keeps its passes alive.
    delete base;
    Shaders().erase("Base");
    // Deleting the fallback drops its references, and the copy's reference keeps the passes alive.
    EXPECT_EQ(shader->GetSubShader(0).GetPass(0)->GetRefCount(), 1);
}

TEST_F(IntShaderTest, NoRunnableSubShader)
{
    // With Fallback Off a shader with nothing runnable is not built and no error is recorded.
    EXPECT_EQ(Build(std::string("Shader \"Off\" { SubShader { ") + kRejectedPass + " } Fallback Off }"), nullptr);
    EXPECT_TRUE(errors.IsEmpty());

    EXPECT_EQ(Build(std::string("Shader \"On\" { SubShader { ") + kRejectedPass + " } }"), nullptr);
    // Without any fallback the same failure is recorded as a warning.
    EXPECT_TRUE(HasMessage("No subshaders can run on this graphics card", true));

    // A fallback that no shader answers to is told on the console and rescues nothing.
    EXPECT_EQ(Build(std::string("Shader \"Lost\" { SubShader { ") + kRejectedPass + " } Fallback \"Nowhere\" }"),
              nullptr);
    EXPECT_TRUE(log.Contains("Shader 'Lost': fallback shader 'Nowhere' not found"));
}

TEST_F(IntShaderTest, FallbackToItselfIsRefused)
{
    // A fallback naming the shader itself is warned about and dropped, so no used shader is
    // recorded.
    IntShader* shader = Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(HasMessage("can't fallback to the same shader name 'Self'", true));
    EXPECT_EQ(shader->GetFallbackName(), "");
    EXPECT_TRUE(shader->GetUsedShaders().empty());
}

TEST_F(IntShaderTest, UsePassTakesUpperCaseNamesOfTheFirstSubShader)
{
    IntShader* x = Build("Shader \"X\" { SubShader { Pass { Name \"Base\" } Pass { Name \"Other\" } "
                         "Pass { Name \"base\" } } SubShader { Pass { Name \"Base\" } } }");
    ASSERT_NE(x, nullptr);

    IntShader* user = Build("Shader \"User\" { SubShader { UsePass \"X/BASE\" Pass { } } }");
    ASSERT_NE(user, nullptr);
    const SubShader& subShader = user->GetSubShader(0);
    // UsePass takes every pass of X's first subshader whose stored name matches: "Base" and "base"
    // are both stored as BASE, so passes 0 and 2 come before the subshader's own pass.
    ASSERT_EQ(subShader.GetTotalPassCount(), 3); // both passes named BASE, then its own
    EXPECT_EQ(subShader.GetPass(0), x->GetSubShader(0).GetPass(0));
    EXPECT_EQ(subShader.GetPass(1), x->GetSubShader(0).GetPass(2));
    EXPECT_EQ(subShader.GetValidPassCount(), 3);
    // Taking passes from X records X's ID, 100, as used.
    EXPECT_EQ(user->GetUsedShaders(), std::vector<int>{100});

    // Names are stored upper-cased: a mixed-case path finds nothing and the subshader goes.
    IntShader* mixed =
        Build("Shader \"Mixed\" { SubShader { UsePass \"X/Base\" } SubShader { Tags { \"A\"=\"B\" } Pass { } } }");
    ASSERT_NE(mixed, nullptr);
    // The subshader whose UsePass found nothing is dropped; the tagged one remains.
    ASSERT_EQ(mixed->GetSubShaderCount(), 1);
    EXPECT_EQ(mixed->GetSubShader(0).GetTag(GetShaderTagID("A")), GetShaderTagID("B"));

    // No slash: an error recorded after the parse; the shader is still built without that subshader.
    errors.Clear();
    IntShader* broken = Build("Shader \"Broken\" { SubShader { UsePass \"BASE\" } SubShader { Pass { } } }");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetSubShaderCount(), 1);
    // A path without a slash is recorded as an error rather than a warning.
    EXPECT_TRUE(HasMessage("UsePass: unable to separate shader/passname part in 'BASE'", false));

    // A shader name of any length is looked up whole: a long one is simply not found.
    errors.Clear();
    // 300 characters; the name is looked up whole and not found, and with Fallback Off nothing is
    // built and nothing is recorded.
    const std::string longName(300, 'X');
    EXPECT_EQ(Build("Shader \"Long\" { SubShader { UsePass \"" + longName + "/BASE\" } Fallback Off }"), nullptr);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_F(IntShaderTest, RenderingPathsAndProjectorFlag)
{
    IntShader* shader = Build("Shader \"Paths\" { SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" } } } "
                              "SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetSubShader(0).GetLightModeMask(), SubShader::kMaskVertexLit);
    EXPECT_EQ(shader->GetSubShader(1).GetLightModeMask(), SubShader::kMaskForward);
    // Only path 0 gets a subshader, the first; the other three paths get -1.
    const int expected[IntShader::kPathCount] = {0, -1, -1, -1};
    for (int path = 0; path < IntShader::kPathCount; ++path)
        EXPECT_EQ(shader->GetChosenSubShader(path), expected[path]) << path;

    // An unlit pass with no light mode serves vertex-lit and forward; LOD above the limit serves nothing.
    IntShader* always = Build("Shader \"Always\" { SubShader { LOD 300 Pass { } } SubShader { LOD 100 Pass { } } }");
    ASSERT_NE(always, nullptr);
    // A pass with no light mode puts both bits in the mask.
    EXPECT_EQ(always->GetSubShader(0).GetLightModeMask(), SubShader::kMaskVertexLit | SubShader::kMaskForward);
    EXPECT_EQ(always->GetChosenSubShader(IntShader::kPathForward), 0);
    always->SetMaximumLOD(200);
    // PostLoad runs again so the choice is recomputed with the new limit: LOD 300 is above 200, so
    // both paths take subshader 1 (LOD 100).
    always->PostLoad();
    EXPECT_EQ(always->GetChosenSubShader(IntShader::kPathVertexLit), 1);
    EXPECT_EQ(always->GetChosenSubShader(IntShader::kPathForward), 1);

    const struct
    {
        const char* value;
        bool ignore;
    } cases[] = {{"True", true}, {"true", true}, {"yes", false}};
    for (const auto& c : cases)
    {
        // The value is part of the name, so each build gets its own map entry.
        IntShader* tagged = Build(std::string("Shader \"P") + c.value +
                                  "\" { SubShader { Tags { \"IgnoreProjector\"=\"" + c.value + "\" } Pass { } } }");
        ASSERT_NE(tagged, nullptr);
        EXPECT_EQ(tagged->GetIgnoreProjector(), c.ignore) << c.value;
    }
}

TEST_F(IntShaderTest, DefaultPropertiesAndDependencies)
{
    IntShader* shader = Build("Shader \"Props\" { Properties { _Color (\"C\", Color) = (1,0.5,0,1) "
                              "_Shininess (\"S\", Range(0,1)) = 0.25 _MainTex (\"T\", 2D) = \"white\" {} } "
                              "SubShader { Pass { } } Dependency \"Helper\" = \"Missing\" }");
    ASSERT_NE(shader, nullptr);
    // The sheet holds the default values from the Properties block; the test releases it when
    // done.
    PropertySheet* sheet = shader->MakeProperties();
    const int color = PropertyNameToID("_Color");
    EXPECT_TRUE(sheet->IsColorProperty(color));
    // The colour's second component, 0.5, read from its vector form.
    EXPECT_EQ(sheet->GetVector(color).y, 0.5F);
    EXPECT_EQ(sheet->GetFloat(PropertyNameToID("_Shininess")), 0.25F);
    EXPECT_NE(sheet->GetTexEnv(PropertyNameToID("_MainTex")), nullptr);
    sheet->Release();
    // A dependency that no shader answers to is told on the console, and the shader is still
    // built.
    EXPECT_TRUE(log.Contains("Shader 'Props': dependency 'Helper' shader 'Missing' not found"));
}
