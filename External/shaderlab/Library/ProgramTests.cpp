/*
 * Tests Program against a recorded device. Subprograms the device refuses never enter a program. A
 * stub GPU program that claims support shows one dropped subprogram making the whole program
 * unsupported. Texture channels follow each environment's coordinate generation. Programs are held
 * by SharedObjectPtr, which lets go of them at the end of scope.
 */
#include "External/shaderlab/Library/Program.h"

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/SubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Testing/GfxDeviceFixtures.h"

using namespace ShaderLab;

namespace
{
// A program kind another device would support.
class SupportedProgram : public GpuProgram
{
public:
    // Overrides only IsSupported, so a subprogram built on it passes AddSubProgram's check.
    bool IsSupported() const override { return true; }
};

class ProgramTest : public RecordedDeviceInstance
{
};

TEST_F(ProgramTest, TheDeviceRefusesSubprogramsSoProgramsStayEmptyAndUnsupported)
{
    ShaderErrors errors;
    SharedObjectPtr<Program> program(new Program(2));
    EXPECT_FALSE(program->IsSupported()) << "nothing offered";
    // A null offer sets neither flag, so the program stays unsupported.
    program->AddSubProgram(nullptr, 0, 0);
    EXPECT_FALSE(program->IsSupported());
    SubProgram* refused = new SubProgram("!!ARBvp1.0\nEND", errors);
    EXPECT_EQ(refused->GetGpuProgram(), nullptr);
    // Before ResizeParameterSets every slot answers with the same parameter set.
    EXPECT_EQ(&refused->GetParameters(0), &refused->GetParameters(3));
    // AddSubProgram deletes the refused subprogram, so refused is not touched after this.
    program->AddSubProgram(refused, 1, 0);
    EXPECT_EQ(program->GetSubProgramCount(), 0);
    EXPECT_FALSE(program->IsSupported());
    // Refusing this text records no error.
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_F(ProgramTest, OneUnsupportedSubprogramMakesTheProgramUnsupported)
{
    SharedObjectPtr<Program> program(new Program(2));
    program->AddSubProgram(new SubProgram(new SupportedProgram), 0x5, 0x1);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetKeywordMask(0), 0x100000005ull);
    // The second subprogram has no GPU program and is dropped; the first stays, but the program is
    // now unsupported.
    program->AddSubProgram(new SubProgram(nullptr), 0, 0);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetSubProgramCount(), 1);
}

TEST_F(ProgramTest, TextureChannelsFollowTheEnvironmentsCoordinateGeneration)
{
    // ShaderLab is set up here and cleaned up at the end, after the sheet and program are
    // released.
    InitShaderLab();
    SharedObjectPtr<PropertySheet> sheet(new PropertySheet());
    sheet->GetOrCreateTexture(PropertyNameToID("_Sphere")).texEnv->SetTexGen(kTexGenSphereMap);
    sheet->GetOrCreateTexture(PropertyNameToID("_Object")).texEnv->SetTexGen(kTexGenObject);
    SubProgram* sub = new SubProgram(new SupportedProgram);
    sub->GetChannels().Bind(kShaderChannelVertex, kVertexCompVertex);
    sub->GetParameters(0).AddTextureParam("_Sphere", 0, 2);
    sub->ResizeParameterSets(true); // fresh sets, one per slot
    // The parameter added before the resize is gone.
    EXPECT_TRUE(sub->GetParameters(0).GetTextureParams().empty());
    EXPECT_EQ(sub->GetParameterSetCount(), 4);
    EXPECT_NE(&sub->GetParameters(0), &sub->GetParameters(1));
    sub->GetParameters(0).AddTextureParam("_Sphere", 0, 2);
    sub->GetParameters(0).AddTextureParam("_Object", 1, 2);
    // _Unknown is on no sheet, so its coordinate generation is -1 and it takes the default branch.
    sub->GetParameters(0).AddTextureParam("_Unknown", 2, 2);
    SharedObjectPtr<Program> program(new Program(1));
    program->AddSubProgram(sub, 0, 0);

    ChannelAssigns channels;
    program->AddTextureChannels(channels, sheet.get());
    // By list position: 0 (_Sphere) binds the normal, 1 (_Object) binds nothing, 2 (_Unknown)
    // binds TexCoord0 to TexCoord0+2.
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0 + 1), kShaderChannelNone);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0 + 2), kShaderChannelTexCoord0);
    program->MergeChannels(channels);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    // The only stored mask is 0, which holds no keyword bit, so the flag is false whatever lookup
    // is installed.
    EXPECT_FALSE(program->UsesShadowKeywords());
    // Released before CleanupShaderLab so both go while ShaderLab is still set up.
    sheet.reset();
    program.reset();
    CleanupShaderLab();
}
} // namespace
