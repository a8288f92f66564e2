/*
 * Unit and headless-GL tests for particle rendering: CameraAtOrigin builds draw parameters, Store
 * keeps particles beside their per-particle colour, size and sheet arrays and hands them to
 * GenerateQuads, and Width reads a quad's width from its first two corners. The drawing fixture
 * sets up the job scheduler, render manager, a camera, a material using the colour shader over a
 * white texture, and a particle system before each test, and takes them down in reverse. Draw
 * clears to black and renders through the system's renderer, and Pixel reads the result back as
 * thresholded RGB.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <cmath>
#include <cstdlib>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Testing/ParticleSystemTestSetup.h"
#include "Testing/SceneOnHeadlessGL.h"

using Vezud::Material;

namespace
{
// The (1, 1, -1) scale flips z, so a particle at world z 10 lands at view z -10. The far plane is
// 100 wide at distance 100, so the view is 10 wide at depth 10; a maxParticleSize of 0.5 then caps
// a quad at 5 there, which the first test expects.
ParticleSystemRenderer::DrawParams CameraAtOrigin(bool orthographic)
{
    ParticleSystemRenderer::DrawParams params;
    // Looking along +z: view space has the particles at negative z.
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    params.view = view;
    params.cameraForward = Vector3f(0, 0, 1);
    params.farPlaneWidth = 100.0F;
    params.farDistance = 100.0F;
    params.maxParticleSize = 0.5F;
    params.orthographic = orthographic;
    return params;
}

// colors, sizes and sheet are indexed like particles; Add grows all four together so Generate can
// pass raw pointers into them.
struct Store
{
    ParticleArrays particles;
    std::vector<ColorRGBA> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
    void Add(const Vector3f& position, float size, float sheetPosition = 0.0F)
    {
        const size_t i = particles.Count();
        particles.Resize(i + 1);
        particles.position[i] = position;
        particles.velocity[i] = particles.animatedVelocity[i] = Vector3f(0, 0, 0);
        particles.rotation[i] = 0.0F;
        colors.push_back(ColorRGBA(255, 255, 255, 255));
        sizes.push_back(size);
        sheet.push_back(sheetPosition);
    }
    // Four vertices are reserved per particle, and the whole range 0 to Count() is generated in
    // one call.
    std::vector<ParticleSystemRenderer::Vertex> Generate(const ParticleSystemRenderer::DrawParams& params)
    {
        std::vector<ParticleSystemRenderer::Vertex> out(particles.Count() * 4);
        const ParticleSystemRenderer::ParticleOutput output{colors.data(), sizes.data(), sheet.data()};
        ParticleSystemRenderer::GenerateQuads(params, particles, output, 0, particles.Count(), out.data());
        return out;
    }
};

// Corner 0 is the left edge and corner 1 the right, so this is the quad's width in view units.
float Width(const std::vector<ParticleSystemRenderer::Vertex>& v, size_t quad)
{
    return v[quad * 4 + 1].position.x - v[quad * 4].position.x;
}
} // namespace

TEST(ParticleSystemQuads, FarParticlesAreLimitedToAShareOfTheViewWidth)
{
    Store store;
    store.Add(Vector3f(0, 0, 10), 100.0F);
    store.Add(Vector3f(0, 0, 20), 100.0F);
    store.Add(Vector3f(0, 0, 20), 1.0F);
    // Perspective: 50 units at the far plane, so 5 at depth 10 and 10 at depth 20.
    const std::vector<ParticleSystemRenderer::Vertex> perspective = store.Generate(CameraAtOrigin(false));
    EXPECT_NEAR(Width(perspective, 0), 5.0F, 1e-4F);
    EXPECT_NEAR(Width(perspective, 1), 10.0F, 1e-4F);
    // Size 1 is under the cap of 10 at depth 20, so it passes through unchanged.
    EXPECT_NEAR(Width(perspective, 2), 1.0F, 1e-5F) << "small particles keep their size";
    // Orthographic caps do not shrink with depth: half of the 100-wide far plane gives 50 at both
    // depths.
    const std::vector<ParticleSystemRenderer::Vertex> orthographic = store.Generate(CameraAtOrigin(true));
    EXPECT_NEAR(Width(orthographic, 0), 50.0F, 1e-4F);
    EXPECT_NEAR(Width(orthographic, 1), 50.0F, 1e-4F);
    for (const ParticleSystemRenderer::Vertex& v : perspective)
    {
        EXPECT_EQ(v.normal, Vector3f(0, 0, 1));
        EXPECT_LT(v.position.z, 0.0F) << "camera space";
    }
}

TEST(ParticleSystemQuads, SheetFramesCarryTheNextFrameAndTheBlend)
{
    // 4 by 2 tiles give frames 0.25 wide and 0.5 tall in UV space.
    ParticleSystemRenderer::DrawParams params = CameraAtOrigin(false);
    params.tilesX = 4;
    params.tilesY = 2;
    Store store;
    // 8 frames: sheet position 0.3 is frame 2.4 (row 0, column 2), blended 0.4 towards frame 3.
    store.Add(Vector3f(0, 0, 10), 1.0F, 0.3F);
    store.Add(Vector3f(0, 0, 10), 1.0F, 0.5F); // frame 4: row 1, column 0
    const std::vector<ParticleSystemRenderer::Vertex> v = store.Generate(params);
    // Corner 0 is (left, top), corner 2 (right, bottom).
    EXPECT_FLOAT_EQ(v[0].uv[0], 0.5F);
    EXPECT_FLOAT_EQ(v[0].uv[1], 1.0F);
    EXPECT_FLOAT_EQ(v[2].uv[0], 0.75F);
    EXPECT_FLOAT_EQ(v[2].uv[1], 0.5F);
    // The tangent's x carries the next frame's u: frame 3 is column 3, spanning 0.75 to 1.0, while
    // its z holds the blend and its w is zero.
    EXPECT_FLOAT_EQ(v[0].tangent[0], 0.75F);
    EXPECT_FLOAT_EQ(v[2].tangent[0], 1.0F);
    EXPECT_NEAR(v[0].tangent[2], 0.4F, 1e-5F);
    EXPECT_EQ(v[0].tangent[3], 0.0F);
    // The second quad starts at vertex 4: sheet position 0.5 times 8 is exactly frame 4 (row 1,
    // column 0), so u starts at 0, v runs from 0.5 down to 0, and the blend is 0.
    EXPECT_FLOAT_EQ(v[4].uv[0], 0.0F);
    EXPECT_FLOAT_EQ(v[4].uv[1], 0.5F);
    EXPECT_FLOAT_EQ(v[6].uv[1], 0.0F);
    EXPECT_NEAR(v[4].tangent[2], 0.0F, 1e-6F);
}

TEST(ParticleSystemQuads, ChunksAreSplitIntoJobsFromFifteenHundredAndThirtySixParticles)
{
    EXPECT_TRUE(ParticleSystemRenderer::SplitIntoJobs(1535).empty());
    // 1536 is split as 1024 plus 512; 5333 is five jobs of 1024 (5120) plus 213.
    EXPECT_EQ(ParticleSystemRenderer::SplitIntoJobs(1536), (std::vector<int>{1024, 512}));
    EXPECT_EQ(ParticleSystemRenderer::SplitIntoJobs(5333), (std::vector<int>{1024, 1024, 1024, 1024, 1024, 213}));

    // Mesh chunks: at most 65536 vertices and 32000 indices; a mesh that cannot fit draws nothing.
    struct Case
    {
        UInt32 vertices, indices;
        int chunk;
    };
    // The expected sizes fit min(65536 / vertices, 32000 / indices), rounded down, less one: 32000
    // / 6 = 5333 gives 5332, 32000 / 36 = 888 gives 887, 65536 / 32768 = 2 gives 1. A zero count,
    // or a mesh allowing only one copy, gives 0.
    for (const Case& c : {Case{4, 6, 5332}, Case{24, 36, 887}, Case{0, 6, 0}, Case{4, 0, 0}, Case{40000, 6, 0},
                          Case{3, 20000, 0}, Case{32768, 3, 1}})
        EXPECT_EQ(ParticleSystemRenderer::GetMeshChunkSize(c.vertices, c.indices), c.chunk)
            << c.vertices << " " << c.indices;
}

namespace
{
// A fixed-function pass with no culling, lighting or depth writes, whose depth test always passes,
// so every particle shows whatever its order. The texture is multiplied by the vertex colour.
const char kColorShader[] = "Shader \"Test/ParticleColor\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }"
                            " SubShader { Pass { Cull Off Lighting Off ZWrite Off ZTest Always"
                            " BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color"
                            " Bind \"TexCoord\", texcoord }"
                            " SetTexture [_MainTex] { combine texture * primary } } } }";

// The coordinates are ignored, and every byte of every texel is 255, so texture times colour
// leaves the particle colour as it is.
void WhiteTexel(int, int, int, int, UInt8* pixel)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
}

// A camera at (0, 0, -10) looking along +z over the 32 x 32 context, and a particle system with its renderer
// at the origin.
class ParticleSystemDrawingTest : public SceneOnHeadlessGL
{
protected:
    // With no device, SetUp returns before creating anything, and TearDown skips its steps to
    // match. The render manager is registered and given a window matching the kSize context before
    // the camera becomes current.
    void SetUp() override
    {
        SceneOnHeadlessGL::SetUp();
        if (device == nullptr)
            return;
        CreateJobScheduler(3);
        renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        renderManager->SetWindowRect(Rectf(0, 0, float(kSize), float(kSize)));
        Vezud::GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        TransformOf(cameraObject).SetPosition(Vector3f(0, 0, -10));
        camera = cameraObject->QueryComponent<Camera>();
        renderManager->SetCurrentCamera(camera);
        material = Material::CreateWithShaderText(kColorShader, 0);
        ASSERT_NE(material, nullptr);
        Texture2D* white = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, &WhiteTexel, false);
        material->SetTexture(ShaderLab::PropertyNameToID("_MainTex"), white);
        Vezud::GameObject* gameObject = MakeGameObject("Particles");
        system = AddParticleSystem(gameObject, true);
        renderer = system->GetRenderer();
    }
    void TearDown() override
    {
        if (device == nullptr)
            return;
        DestroyUnregisteredComponents();
        DestroyJobScheduler();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, nullptr);
        SceneOnHeadlessGL::TearDown();
    }
    // The projection and view matrices must be set before the clear and the pass, since Render
    // only receives the pass's channel assignments. The black clear makes an uncovered pixel read
    // "000".
    void Draw()
    {
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        const ChannelAssigns* channels = material->SetPass(0);
        ASSERT_NE(channels, nullptr);
        renderer->Render(0, *channels);
    }
    // Each of R, G and B becomes '1' above 128, else '0'; alpha is ignored. So "100" is red and
    // "111" is white.
    std::string Pixel(int x, int y)
    {
        unsigned char rgba[4];
        context.ReadPixel(x, y, rgba);
        std::string result;
        for (int i = 0; i < 3; ++i)
            result += rgba[i] > 128 ? '1' : '0';
        return result;
    }
    // The child takes the given sub-emitter slot of the fixture's system. With ownRenderer false,
    // the tests below expect the parent's renderer to draw the child's particles.
    ParticleSystem* MakeSubEmitter(int slot, bool ownRenderer)
    {
        ParticleSystem* child = AddParticleSystem(MakeGameObject("Child"), ownRenderer);
        system->sub.enabled = 1;
        system->sub.systems[slot] = PPtr<ParticleSystem>(child);
        return child;
    }

    RenderManager* renderManager = nullptr;
    Camera* camera = nullptr;
    Material* material = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
};
} // namespace

// Headless: three coloured billboards at their expected pixels. The frame matches the committed reference
// within 2 a channel; VEZUD_WRITE_REFERENCE_IMAGES=1 writes the reference instead.
TEST_F(ParticleSystemDrawingTest, BillboardsAppearAtTheirPixels)
{
    AddParticlesAt(*system, {Vector3f(-3, 0, 0), Vector3f(3, 2, 0), Vector3f(0, -3, 0)});
    ParticleArrays& p = system->GetParticles();
    p.color[0] = ColorRGBA(255, 0, 0, 255);
    p.color[1] = ColorRGBA(0, 255, 0, 255);
    p.color[2] = ColorRGBA(0, 0, 255, 255);
    p.size[0] = p.size[1] = p.size[2] = 2.0F;
    Draw();
    // 2.77 pixels a unit at the particles' depth.
    EXPECT_EQ(Pixel(16 - 8, 16), "100");
    EXPECT_EQ(Pixel(16 + 8, 16 + 6), "010");
    EXPECT_EQ(Pixel(16, 16 - 8), "001");
    EXPECT_EQ(Pixel(16, 16), "000");
    // (8, 21) lies above the red quad and left of the green one, so it stays black.
    EXPECT_EQ(Pixel(16 - 8, 16 + 5), "000");
    EXPECT_EQ(renderer->GetLastDrawStats().chunks, 1);
    // Three particles are far below the 1536 threshold for jobs.
    EXPECT_EQ(renderer->GetLastDrawStats().jobs, 0);

    Image frame(kSize, kSize, kTexFormatRGBA32);
    // Packing alignment 1 keeps rows tightly packed, matching the Image's RGBA32 layout.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.GetImageData());
    const std::string path = std::string(VEZUD_PARTICLE_TEST_DATA) + "/Billboards.png";
    const char* write = std::getenv("VEZUD_WRITE_REFERENCE_IMAGES");
    // When writing, the saved frame is then loaded back, so the comparison below passes trivially.
    if (write != nullptr && *write != '\0')
    {
        ASSERT_TRUE(SaveImageToPNGFile(frame, path));
    }
    Image reference;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(path, reference, error)) << error;
    ASSERT_EQ(reference.GetWidth(), kSize);
    int worst = 0;
    // Rows hold kSize * 4 bytes, so every channel, alpha included, is compared.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize * 4; ++x)
            worst = std::max(worst, std::abs(int(frame.GetRowPtr(y)[x]) - int(reference.GetRowPtr(y)[x])));
    EXPECT_LE(worst, 2);
}

TEST_F(ParticleSystemDrawingTest, LargeChunksAreGeneratedByJobsAsOnTheMainThread)
{
    // Counts just below, at and far above the job threshold. The positions cycle over a 7 by 5
    // grid, and i = 17 lands a particle on the origin under the centre pixel.
    for (int count : {1535, 1536, 6000})
    {
        system->GetParticles().Resize(0);
        for (int i = 0; i < count; ++i)
            AddParticlesAt(*system, {Vector3f(float(i % 7) - 3.0F, float(i % 5) - 2.0F, 0)});
        Draw();
        const ParticleSystemRenderer::DrawStats& stats = renderer->GetLastDrawStats();
        EXPECT_EQ(stats.particles, count);
        // 6000 exceeds one billboard chunk of 5333, leaving 667 for a second chunk.
        EXPECT_EQ(stats.chunks, count > 5333 ? 2 : 1);
        // 6,000: a chunk of 5,333 on six jobs and one of 667 on the main thread.
        const int jobs = count == 1535 ? 0 : (count == 1536 ? 2 : 6);
        EXPECT_EQ(stats.jobs, jobs) << count;
        EXPECT_EQ(Pixel(16, 16), "111") << count;
    }
}

TEST_F(ParticleSystemDrawingTest, NothingIsDrawnWithoutParticlesOrInMeshModeWithoutAMesh)
{
    EXPECT_EQ(GetBuiltinMaterial("No Such Material.mat"), nullptr);
    Draw();
    EXPECT_EQ(renderer->GetLastDrawStats().chunks, 0);
    AddParticlesAt(*system, {Vector3f(0, 0, 0)});
    renderer->SetRenderMode(ParticleSystemRenderer::kMesh);
    // Mesh mode without a mesh draws no chunk even with a particle present.
    Draw();
    EXPECT_EQ(renderer->GetLastDrawStats().chunks, 0);
    EXPECT_EQ(Pixel(16, 16), "000");
    EXPECT_TRUE(system->GetParticles().hasAxis) << "mesh mode turns on the axis array";

    // A quad mesh: one copy per particle.
    Mesh* quad = ProduceObject<Mesh>();
    const Vector3f vertices[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    quad->SetVertices(vertices, 4);
    const UInt32 indices[6] = {0, 1, 2, 0, 2, 3};
    quad->SetTriangles(indices, 6, 0, false);
    renderer->SetMesh(quad);
    Draw();
    EXPECT_EQ(renderer->GetLastDrawStats().chunks, 1);
    EXPECT_EQ(Pixel(16, 16), "111");
    // Five pixels right of the centre lies outside the copy of the quad mesh.
    EXPECT_EQ(Pixel(16 + 5, 16), "000");
}

TEST_F(ParticleSystemDrawingTest, SubEmittersWithTheirOwnRendererAreDrawnOnlyByIt)
{
    ParticleSystem* drawnHere = MakeSubEmitter(kSubEmitterBirth, false);
    ParticleSystem* drawnThere = MakeSubEmitter(kSubEmitterDeath, true);
    // Named twice: counted once.
    system->sub.systems[kSubEmitterCollision] = PPtr<ParticleSystem>(drawnHere);
    std::vector<ParticleSystem*> tree;
    CollectRenderedSystems(*system, tree);
    // drawnThere has its own renderer, so it is left out, and drawnHere in two slots appears once.
    EXPECT_EQ(tree, (std::vector<ParticleSystem*>{system, drawnHere}));

    AddParticlesAt(*system, {Vector3f(-3, 0, 0)});
    AddParticlesAt(*drawnHere, {Vector3f(3, 0, 0)});
    AddParticlesAt(*drawnThere, {Vector3f(0, 3, 0)});
    Draw();
    // Only the parent's and drawnHere's particles are counted. drawnThere, at (0, 3, 0), is left
    // for its own renderer, which Draw never calls, so (16, 24) stays black.
    EXPECT_EQ(renderer->GetLastDrawStats().particles, 2);
    EXPECT_EQ(Pixel(16 + 8, 16), "111");
    EXPECT_EQ(Pixel(16, 16 + 8), "000");

    // A cycle of sub-emitters draws each system once.
    drawnHere->sub.enabled = 1;
    drawnHere->sub.systems[kSubEmitterBirth] = PPtr<ParticleSystem>(system);
    // Collecting again over the cycle still gives two systems and ends.
    CollectRenderedSystems(*system, tree);
    EXPECT_EQ(tree.size(), 2u);
}

TEST_F(ParticleSystemDrawingTest, DistanceSortingSortsTheCombinedCopyWithSubEmitters)
{
    // With the camera at z -10 looking along +z, mode 1 puts z 5 first and z -5 last.
    renderer->SetSortMode(1);
    // Far to near along the camera's view is the drawing order: the nearest is drawn last.
    AddParticlesAt(*system, {Vector3f(0, 0, -5), Vector3f(0, 0, 5), Vector3f(0, 0, 0)});
    Draw();
    const ParticleArrays& own = system->GetParticles();
    EXPECT_FLOAT_EQ(own.position[0].z, 5.0F) << "sorted in place without sub-emitter particles";
    EXPECT_FLOAT_EQ(own.position[2].z, -5.0F);

    ParticleSystem* child = MakeSubEmitter(kSubEmitterBirth, false);
    AddParticlesAt(*child, {Vector3f(0, 0, 10), Vector3f(0, 0, -10)});
    system->GetParticles().Resize(0);
    AddParticlesAt(*system, {Vector3f(0, 0, -5), Vector3f(0, 0, 5)});
    Draw();
    EXPECT_EQ(renderer->GetLastDrawStats().particles, 4) << "one combined store";
    EXPECT_EQ(renderer->GetLastDrawStats().chunks, 1);
    // With a sub-emitter present, sorting works on a combined copy of the four particles, so each
    // system's own order is left unchanged.
    EXPECT_FLOAT_EQ(system->GetParticles().position[0].z, -5.0F) << "the systems' own stores stay";
    EXPECT_FLOAT_EQ(child->GetParticles().position[0].z, 10.0F);

    ParticleArrays copy;
    copy.AppendAll(system->GetParticles(), 0);
    copy.AppendAll(child->GetParticles(), 2);
    ParticleSystem::Sort(camera->GetWorldToCameraMatrix(), copy, 1);
    // Redoes that sort by hand: each z must be strictly greater than the next.
    for (size_t i = 0; i + 1 < copy.Count(); ++i)
        EXPECT_GT(copy.position[i].z, copy.position[i + 1].z);
}
