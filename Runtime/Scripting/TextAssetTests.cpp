/*
 * Checks that a text asset keeps arbitrary bytes through serialisation and that validated text
 * loses its high bytes when it is not UTF-8. It also checks how the script mapper picks among
 * shaders registered under one name, follows a destroyed shader, and survives a write and read.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/SceneTestSetup.h"

namespace
{
TEST(TextAssetTest, HoldsAnyBytesAndRoundTrips)
{
    TextAsset asset(kMemBaseObject, kCreateObjectDefault);
    // The explicit length keeps the embedded NUL, and skipping validation keeps the high bytes.
    const std::string bytes("a\0b\xff\x80z", 6);
    EXPECT_TRUE(asset.SetScript(bytes, true));
    EXPECT_EQ(asset.GetScript(), bytes);
    asset.SetPathName("Assets/data.bytes");
    SerializeBuffer buffer;
    WriteObjectToBuffer(asset, buffer);
    TextAsset read(kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    EXPECT_EQ(read.GetScript(), bytes);
    EXPECT_EQ(read.GetPathName(), "Assets/data.bytes");
    EXPECT_EQ(read.GetDeclaredName(), "");
}

TEST(TextAssetTest, InvalidTextKeepsOnlyLowBytesWhenValidated)
{
    TextAsset asset(kMemBaseObject, kCreateObjectDefault);
    EXPECT_TRUE(asset.SetScriptText("ok \xc3\xa9"));
    EXPECT_EQ(asset.GetScript(), "ok \xc3\xa9");
    // The literal is split so the hex escape ends at \xff instead of taking the following b as
    // another hex digit.
    EXPECT_TRUE(asset.SetScriptText("a\xff"
                                    "b\x7f"));
    EXPECT_EQ(asset.GetScript(), "ab");
    // Overlong forms, surrogates, values above U+10FFFF and a truncated last sequence are not UTF-8 either.
    for (const char* text : {"x\xe0\x80\x80", "x\xed\xa0\x80", "x\xf5\x80\x80\x80", "x\xe2\x82"})
    {
        EXPECT_TRUE(asset.SetScriptText(text));
        EXPECT_EQ(asset.GetScript(), "x") << text;
    }
}

struct ScriptMapperTest : SceneTest
{
    Shader* MakeShader(int hideFlags)
    {
        Shader* shader = ProduceObject<Shader>();
        shader->SetHideFlags(hideFlags);
        return shader;
    }
};

TEST_F(ScriptMapperTest, FindsTheLastVisibleThenTheFirstHiddenThenLegacyNames)
{
    ScriptMapper* mapper = ProduceObject<ScriptMapper>();
    Shader* hiddenA = MakeShader(13);
    Shader* hiddenB = MakeShader(15);
    mapper->AddShader(hiddenA, "Diffuse");
    mapper->AddShader(hiddenB, "Diffuse");
    // With only hidden shaders, the first one added wins.
    EXPECT_EQ(mapper->FindShader("Diffuse"), hiddenA);
    Shader* visible1 = MakeShader(0);
    Shader* visible2 = MakeShader(1);
    mapper->AddShader(visible1, "Diffuse");
    mapper->AddShader(visible2, "Diffuse");
    // Once visible shaders are added, the later of them beats both hidden ones; the look-up
    // ignores a leading space but not letter case.
    EXPECT_EQ(mapper->FindShader("Diffuse"), visible2);
    EXPECT_EQ(mapper->FindShader(" Diffuse"), visible2);
    EXPECT_EQ(mapper->FindShader(" Glossy"), nullptr);
    EXPECT_EQ(mapper->FindShader("diffuse"), nullptr);

    // The mapper's entries follow a destroyed run-time shader.
    ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, mapper);
    Object::DestroyLocked(visible2);
    EXPECT_EQ(mapper->FindShader("Diffuse"), visible1);
    // The first removal succeeds and the second finds nothing, so the conjunction is false; the
    // two hidden shaders remain.
    EXPECT_FALSE(mapper->RemoveShader(visible1) && mapper->RemoveShader(visible1));
    EXPECT_EQ(mapper->GetShaderCount(), 2u);

    SerializeBuffer buffer;
    WriteObjectToBuffer(*mapper, buffer);
    ScriptMapper* read = ProduceObject<ScriptMapper>();
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
    Shader* found = read->FindShader("Diffuse");
    // Only the hidden shaders are left to be written, and either one is accepted after reading.
    EXPECT_TRUE(found == hiddenA || found == hiddenB);
}
} // namespace
