// 200 labels a frame through GUIStyle::Draw (a bordered background, the cached text mesh of the built-in font,
// clipping on) into the headless framebuffer, against the same vertices drawn by a plain GLES loop: two draw calls
// a label from prepared arrays, the state set once.

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kLabels = 200;
constexpr int kWidth = 480;
constexpr int kHeight = 320;

// Fills each texel of the background. Pixels within 4 of an edge are dark and the rest light. On
// the 16 x 16 texture, x = 3 and x = 12 are edge while 4 to 11 are inner, matching the 4-pixel
// borders used below.
void Framed(int x, int y, int width, int height, UInt8* p)
{
    const bool edge = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
    p[0] = edge ? 60 : 200, p[1] = edge ? 60 : 200, p[2] = edge ? 80 : 210, p[3] = 255;
}

// Interleaved layout. DrawArrays points all three GL arrays into one buffer using sizeof(Vertex)
// as the stride.
struct Vertex
{
    Vector3f position;
    ColorRGBA color;
    Vector2f uv;
};

// One label's two meshes as the baseline draws them: the background's nine cells and the text's quads, both in
// pixels of the frame.
struct LabelArrays
{
    std::vector<Vertex> background, text;
    std::vector<UInt16> backgroundIndices, textIndices;
};

struct Frame
{
    // Declared first, so the context exists before anything else in the constructor runs.
    HeadlessGL context{kWidth, kHeight};
    PathNamePersistentManager manager;
    // Stays null if the context is invalid. The destructor then skips shutdown and Ready reports
    // false.
    GfxDevice* device = nullptr;
    GUIStyle style;
    std::vector<std::vector<UInt16>> texts;
    std::vector<Rectf> positions;
    std::vector<LabelArrays> arrays;
    Texture2D* background = nullptr;
    Font* font = nullptr;

    Frame()
    {
        // Without a context, setup stops here and every benchmark skips with an error.
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        SetPersistentManagerInstance(&manager);
        manager.SetPathRemap(kBuiltinResourcesPath, VEZUD_BENCH_DATA_DIR "/vezud default resources");
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, kWidth, kHeight);
        InitializeEngineCore();
        InitializeEngineGraphics();
        auto* mapper = dynamic_cast<ScriptMapper*>(
            manager.LoadObject(manager.InstanceIDForPathAndPathID(VEZUD_BENCH_DATA_DIR "/mainData", 5)));
        if (mapper == nullptr)
        {
            std::fprintf(stderr, "no script mapper in " VEZUD_BENCH_DATA_DIR "/mainData\n");
            // Leaving here keeps device set but font null. Ready is false, and the destructor
            // still shuts the engine down because the device exists.
            return;
        }
        ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, mapper);
        InitializeBuiltinResources();
        font = GetBuiltinResource<Font>("Arial.ttf");
        // 16 x 16 texels, so the 4-pixel border of Framed leaves an 8 x 8 light middle.
        background = CreateGeneratedTexture2D(16, 16, kTexFormatRGBA32, &Framed, false);
        style.m_Normal.background = PPtr<Texture>(background);
        style.m_Normal.textColor = ColorRGBAf(1, 1, 1, 1);
        // Matches the 4-pixel dark band in the texture and the 4, 4, 4, 4 borders passed to
        // FillGUITextureMesh.
        style.m_Border = GUIRectOffset{4, 4, 4, 4};
        style.m_Padding = GUIRectOffset{3, 3, 2, 2};
        style.m_Clipping = 1;
        style.m_Alignment = 3; // middle left
        for (int i = 0; i < kLabels; ++i)
        {
            const std::string text = "Label " + std::to_string(i);
            texts.emplace_back(text.begin(), text.end());
            // Five columns 95 apart starting at x = 4. The row is 2 + ((i / 5) * 8) % 300, so i =
            // 199 gives 39 * 8 = 312, then 12, then y = 14 at x = 384. Labels are 18 high on an 8
            // step, so rows overlap.
            positions.emplace_back(float(4 + (i % 5) * 95), float(2 + (i / 5) * 8 % 300), 90.0F, 18.0F);
        }
        // Runs last, after the style, font, texture and positions it reads are all set.
        PrepareArrays();
    }
    ~Frame()
    {
        if (device == nullptr)
            return;
        // Text meshes are discarded before the engine shuts down. The device is cleared and
        // deleted only after that, and the persistent manager is unset last.
        TextMeshGenerator2::DiscardAll();
        ShutdownEngine();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        SetPersistentManagerInstance(nullptr);
    }
    bool Ready() const { return device != nullptr && font != nullptr && background != nullptr; }

    void LoadGUIProjection()
    {
        Matrix4x4f projection;
        // A top-left origin with y growing downward, so pixel rectangles map straight to the
        // frame. The plain loop loads the same ortho values.
        projection.SetOrtho(0, float(kWidth), float(kHeight), 0, -1, 100);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f());
        device->SetWorldMatrix(Matrix4x4f());
        GUIStyle::SetClipRect(Rectf(0, 0, kWidth, kHeight));
    }
    GUIContent Content(int i) const
    {
        // The text is stored as UInt16 units, one per character of the label.
        return GUIContent(texts[size_t(i)].data(), int(texts[size_t(i)].size()), nullptr);
    }

    // The vertices the style draws, taken from its own layout so both sides draw the same.
    void PrepareArrays()
    {
        if (!Ready())
            return;
        const ColorRGBA white(255, 255, 255, 255);
        // Text mesh coordinates are in the font's grid. Multiplying by this and adding the text
        // origin puts them in frame pixels.
        const float scale = 1.0F / font->GetGridPixelScale();
        for (int i = 0; i < kLabels; ++i)
        {
            LabelArrays label;
            GUITextureVertex cells[16];
            UInt16 indices[54];
            int indexCount = 0;
            // The background is a 3 x 3 grid of cells: 16 vertices and 9 * 6 = 54 indices, which
            // is what the arrays hold. count vertices are copied below.
            const int count = FillGUITextureMesh(positions[size_t(i)], Rectf(0, 0, 1, 1), 4, 4, 4, 4, 16, 16, white,
                                                 true, cells, indices, indexCount);
            for (int v = 0; v < count; ++v)
                label.background.push_back({cells[v].position, cells[v].color, cells[v].uv});
            label.backgroundIndices.assign(indices, indices + indexCount);

            // The style's own layout supplies the text mesh and text rectangle, so the baseline
            // draws the very quads Draw would.
            const GUIStyle::ContentLayout layout = style.LayoutContent(positions[size_t(i)], Content(i));
            Mesh& mesh = *layout.mesh->GetMesh();
            const Vector2f origin = layout.mesh->ComputeTextOrigin(layout.textRect);
            std::vector<Vector3f> points(mesh.GetVertexCount());
            std::vector<Vector2f> uvs(mesh.GetVertexCount());
            mesh.GetVertices(points.data());
            mesh.GetUv(0, uvs.data());
            for (size_t v = 0; v < points.size(); ++v)
                label.text.push_back(
                    {Vector3f(origin.x + points[v].x * scale, origin.y + points[v].y * scale, 0), white, uvs[v]});
            const UInt16* source = mesh.GetSubMeshIndices(0);
            // Only submesh 0 is drawn, with its index count taken from the submesh record.
            label.textIndices.assign(source, source + mesh.GetSubMeshFast(0).indexCount);
            arrays.push_back(std::move(label));
        }
    }
};

// quiet is constructed before frame and so outlives it, covering both start-up and shutdown
// output.
Frame& GetFrame()
{
    static LogCapture quiet; // the device's and the engine's start-up lines
    static Frame frame;
    return frame;
}

void DrawArrays(const std::vector<Vertex>& vertices, const std::vector<UInt16>& indices)
{
    const Vertex* v = vertices.data();
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &v->position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &v->color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->uv);
    // 16-bit indices, matching the UInt16 arrays built in PrepareArrays.
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
}

void StyleDrawsLabels(benchmark::State& state)
{
    Frame& f = GetFrame();
    if (!f.Ready())
    {
        state.SkipWithError("no GL context or built data");
        return;
    }
    // The projection and clip rectangle are set once, before the timed loop.
    f.LoadGUIProjection();
    for (auto _ : state)
    {
        for (int i = 0; i < kLabels; ++i)
            f.style.Draw(f.positions[size_t(i)], f.Content(i), false, false, false, false);
        // Waits for the GPU, so each iteration's time includes the drawing itself.
        f.device->Finish();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(StyleDrawsLabels)->Unit(benchmark::kMicrosecond);

void PlainLoopDrawsLabels(benchmark::State& state)
{
    Frame& f = GetFrame();
    if (!f.Ready())
    {
        state.SkipWithError("no GL context or built data");
        return;
    }
    // Called before the raw GL state changes below, and InvalidateState is called again after the
    // loop, bracketing the direct GL calls.
    f.device->ForgetTextureStages();
    f.device->InvalidateState();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(kWidth), float(kHeight), 0, -1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // The background texture is bound once and stays bound for every draw, text included.
    glBindTexture(GL_TEXTURE_2D, GLuint(f.background->GetTextureID()));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (auto _ : state)
    {
        for (const LabelArrays& label : f.arrays)
        {
            DrawArrays(label.background, label.backgroundIndices);
            DrawArrays(label.text, label.textIndices);
        }
        // Waits for the GPU, matching device Finish on the style side.
        glFinish();
    }
    // Client arrays are turned off again so later engine drawing does not inherit them.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    f.device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(PlainLoopDrawsLabels)->Unit(benchmark::kMicrosecond);
} // namespace

VEZUD_BENCH_RATIO("200 labels through GUIStyle::Draw / the same vertices in a plain GLES loop (two draws a label)",
                  "StyleDrawsLabels", "PlainLoopDrawsLabels", 1.5, true);
