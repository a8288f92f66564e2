// Meshes and render textures drawn by scripts.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Bindings/LastSetPassState.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptGraphicsTest.h"

namespace
{
class GraphicsBindings : public ScriptGraphicsTest
{
protected:
    bool ownsManager = false;

    void SetUp() override
    {
        ScriptGraphicsTest::SetUp();
        if (device != nullptr && RenderBufferManagerInstance() == nullptr)
        {
            CreateRenderBufferManager();
            ownsManager = true;
        }
    }
    void TearDown() override
    {
        if (ownsManager)
            DestroyRenderBufferManager();
        ScriptGraphicsTest::TearDown();
    }
};
} // namespace

TEST_F(GraphicsBindings, DrawMeshNowNeedsAPassFirst)
{
    GetLastSetPassState() = LastSetPassState();
    Mesh* mesh = ProduceObject<Mesh>();
    void* arguments[1] = {GetOrCreateScriptingWrapper(mesh)};
    MonoTestHost::CallTestMethod("GraphicsProbe", "DrawMesh", arguments);
    EXPECT_TRUE(log.Contains("DrawMesh requires material.SetPass before!"));
    DestroyObjectImmediate(mesh);
}

TEST_F(GraphicsBindings, TemporaryTexturesTakeTheirDepthFormatFromTheBits)
{
    const struct
    {
        int bits, format;
    } cases[] = {{24, 2}, {16, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        void* arguments[1] = {const_cast<int*>(&c.bits)};
        MonoObject* managed = MonoTestHost::CallTestMethod("GraphicsProbe", "Temporary", arguments);
        RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(managed);
        ASSERT_NE(texture, nullptr) << c.bits;
        EXPECT_EQ(texture->GetDepthFormat(), c.format) << c.bits;
        RenderBufferManagerInstance()->ReleaseTempBuffer(texture);
    }
}

TEST_F(GraphicsBindings, AScriptDrawsAQuadIntoARenderTextureAndReadsItBack)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "DrawIntoTexture"), "0 255 0, 0 0 0");
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}
