// Meshes and render textures drawn by scripts.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Bindings/LastSetPassState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptGraphicsTest.h"

namespace
{
// The temporary-texture pool and the copy shader the blits use.
class GraphicsBindings : public ScriptGraphicsTest
{
protected:
    // True only when this fixture created the render buffer manager, so TearDown destroys that
    // manager and no other.
    bool ownsManager = false;
    // Non-null only when this fixture installed the mapper, so TearDown unsets only a mapper it
    // installed.
    ScriptMapper* mapper = nullptr;

    void SetUp() override
    {
        ScriptGraphicsTest::SetUp();
        // Without a device nothing is installed, and TearDown skips the device cleanup as well.
        if (device == nullptr)
            return;
        if (RenderBufferManagerInstance() == nullptr)
        {
            CreateRenderBufferManager();
            ownsManager = true;
        }
        if (GetScriptMapperOrNull() == nullptr)
        {
            mapper = ProduceObject<ScriptMapper>();
            ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, mapper);
            // Builds a copy material from shader text and registers its shader in the mapper under
            // Hidden/BlitCopy.
            Vezud::Material* copy = Vezud::Material::CreateWithShaderText(
                "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Texture\", Any) = \"white\" {} } "
                "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } "
                "SetTexture [_MainTex] { combine texture } } } }",
                0);
            // A failed assertion here returns from SetUp only.
            ASSERT_NE(copy, nullptr);
            mapper->AddShader(copy->GetShader(), "Hidden/BlitCopy");
        }
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Unbinds any active render texture before the image filters are cleaned up.
            RenderTexture::SetActive(nullptr, -1);
            ImageFilters::CleanupClass();
        }
        if (mapper != nullptr)
            ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, nullptr);
        if (ownsManager)
            DestroyRenderBufferManager();
        ScriptGraphicsTest::TearDown();
    }
};

// Lines recorded by the gizmo test, as from and to pairs, in call order.
std::vector<std::pair<Vector3f, Vector3f>> g_GizmoLines;

void RecordGizmoLine(const Vector3f* from, const Vector3f* to)
{
    g_GizmoLines.emplace_back(*from, *to);
}
} // namespace

TEST_F(GraphicsBindings, DrawMeshNowNeedsAPassFirst)
{
    // Clears the last pass, so no SetPass left by an earlier test can satisfy the draw.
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
        // The int is passed by address, and the const_cast only fits the void pointer array.
        void* arguments[1] = {const_cast<int*>(&c.bits)};
        MonoObject* managed = MonoTestHost::CallTestMethod("GraphicsProbe", "Temporary", arguments);
        RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(managed);
        ASSERT_NE(texture, nullptr) << c.bits;
        EXPECT_EQ(texture->GetDepthFormat(), c.format) << c.bits;
        // Each temporary texture is released back to the pool before the next case.
        RenderBufferManagerInstance()->ReleaseTempBuffer(texture);
    }
}

TEST_F(GraphicsBindings, AScriptDrawsAQuadIntoARenderTextureAndReadsItBack)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "DrawIntoTexture"), "0 255 0, 0 0 0");
    // The script must leave no render texture active.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(GraphicsBindings, BlitsDrawEveryPassOrTheOneAskedAndNeedAMaterial)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "BlitPasses"),
              "all 255 255 255, pass 1 0 255 255, pass 3 0 0 255");
    // Every one of the three error messages must appear somewhere in the captured log.
    const std::string text = log.Take();
    for (const char* message : {"Invalid pass number for Graphics.Blit", "Graphics.Blit: material is null",
                                "Graphics.BlitMultiTap: material is null"})
        EXPECT_NE(text.find(message), std::string::npos) << message << "\n" << text;
}

TEST_F(GraphicsBindings, ACopyBlitReadsBackTheSourcesPixels)
{
    // The start-up lines are dropped so that the final empty-log check sees only what the blit
    // logged.
    log.Take(); // the device's start-up lines
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "CopyBlit"),
              "255 0 0, 0 255 0, 0 0 255, 255 255 255");
    EXPECT_EQ(log.Take(), "");
}

// Two sub-meshes, the left and the right half of the unit square.
TEST_F(GraphicsBindings, DrawMeshNowWithoutAnIndexDrawsEverySubMesh)
{
    Mesh* mesh = ProduceObject<Mesh>();
    // Vertices 0 to 3 span x 0 to 0.5 and vertices 4 to 7 span x 0.5 to 1, so the two halves only
    // meet at the edge.
    const Vector3f positions[8] = {Vector3f(0, 0, 0),    Vector3f(0, 1, 0),    Vector3f(0.5f, 1, 0),
                                   Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 0),
                                   Vector3f(1, 1, 0),    Vector3f(1, 0, 0)};
    mesh->SetVertices(positions, 8);
    mesh->SetSubMeshCount(2);
    // Each half is two triangles sharing the diagonal from its first to its third vertex.
    const UInt32 left[6] = {0, 1, 2, 0, 2, 3};
    const UInt32 right[6] = {4, 5, 6, 4, 6, 7};
    mesh->SetTriangles(left, 6, 0, false);
    mesh->SetTriangles(right, 6, 1, false);
    log.Take();
    const struct
    {
        int subMesh;
        bool defaultIndex;
        const char* expected;
    } cases[] = {{0, true, "255 255 255, 255 255 255"},
                 {-1, false, "255 255 255, 255 255 255"},
                 {1, false, "0 0 0, 255 255 255"}};
    for (const auto& c : cases)
    {
        int subMesh = c.subMesh;
        // Passed by address, as MonoBoolean, so it matches the managed bool.
        MonoBoolean defaultIndex = c.defaultIndex ? 1 : 0;
        void* arguments[3] = {GetOrCreateScriptingWrapper(mesh), &subMesh, &defaultIndex};
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("GraphicsProbe", "DrawSubMeshes", arguments), c.expected)
            << c.subMesh << " " << c.defaultIndex;
    }
    EXPECT_EQ(log.Take(), "");
    DestroyObjectImmediate(mesh);
}

// The player draws no gizmos, so the line call is swapped for a recorder (before its first call in this process).
TEST(GizmosBindings, ARayIsALineFromItsOriginToOriginPlusDirection)
{
    // Replaces the empty DrawLine registration with the recorder for the rest of the process.
    mono_add_internal_call("VezudEngine.Gizmos::INTERNAL_CALL_DrawLine",
                           reinterpret_cast<const void*>(&RecordGizmoLine));
    g_GizmoLines.clear();
    const struct
    {
        Vector3f from, direction, to;
    } cases[] = {{Vector3f(1, 2, 3), Vector3f(0, 0, 0), Vector3f(1, 2, 3)},
                 {Vector3f(1, 2, 3), Vector3f(1, 0, -1), Vector3f(2, 2, 2)}};
    for (const auto& c : cases)
    {
        Vector3f from = c.from, direction = c.direction;
        void* arguments[2] = {&from, &direction};
        MonoTestHost::CallTestMethod("GraphicsProbe", "Ray", arguments);
    }
    // Exactly one line is recorded per Ray call.
    ASSERT_EQ(g_GizmoLines.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(g_GizmoLines[i].first, cases[i].from) << i;
        EXPECT_EQ(g_GizmoLines[i].second, cases[i].to) << i;
    }
}
