// 1,000 mesh renderers (cubes, two vertex-lit materials, one directional light; a third of them behind the camera)
// culled and drawn per frame through the render manager's on-screen pass on the headless context, with dynamic
// batching on and off, against a raw GLES loop drawing the visible cubes from one buffer with glLoadMatrixf and
// glDrawElements each under the same two material states. Both end with glFinish.

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "bench/BenchRatio.h"

namespace
{
// Times a frame of kRenderers cube renderers drawn through the engine's render manager against
// hand-written fixed-function GLES calls that draw the same visible cubes. GetScene builds one
// Scene on first use, and all three benchmarks share it. The Scene creates the device, the engine
// managers, a light, a camera, one cube mesh and two materials. It then culls once and keeps the
// world matrix of each visible renderer under its material. The render-manager benchmarks cull and
// draw again on each iteration, while the raw loop replays only those stored matrices, so both
// paths draw the same set of cubes.
constexpr int kRenderers = 1000;
constexpr int kWidth = 480;
constexpr int kHeight = 320;

const char* const kShaderText = "Shader \"BenchLit\" { Properties { _Color (\"\", Color) = (1,1,1,1) }"
                                " SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" }"
                                " Material { Diffuse [_Color] Ambient [_Color] } Lighting On } } }";
// Entries 0 and 1 go with materials[0] and materials[1]. The raw loop passes the same four floats
// as both its diffuse and its ambient material colour.
const ColorRGBAf kColors[2] = {ColorRGBAf(0.8f, 0.3f, 0.2f, 1.0f), ColorRGBAf(0.2f, 0.5f, 0.8f, 1.0f)};

// A unit cube: 24 vertices with face normals, 36 indices.
struct CubeGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<UInt16> indices;

    // Builds one face per axis and sign. n is the face normal, and u and v span the face. Each
    // corner is the face centre n*0.5 moved by ±0.5 along u and along v, so every coordinate stays
    // within [-0.5, 0.5].
    CubeGeometry()
    {
        const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {1.0f, -1.0f})
            {
                const Vector3f n = axes[axis] * sign;
                const Vector3f u = axes[(axis + 1) % 3];
                const Vector3f v = Cross(n, u);
                // Index of this face's first vertex, which is added to the local triangle indices
                // below. Six faces of four vertices keep every index under 24.
                const UInt16 first = UInt16(positions.size());
                for (int corner = 0; corner < 4; ++corner)
                {
                    // Bit 0 of corner picks the u offset and bit 1 picks the v offset, so corners
                    // 0 to 3 are (-,-), (+,-), (-,+) and (+,+).
                    const float a = (corner & 1) ? 0.5f : -0.5f;
                    const float b = (corner & 2) ? 0.5f : -0.5f;
                    positions.push_back(n * 0.5f + u * a + v * b);
                    normals.push_back(n);
                }
                // Two triangles per face over the corners above; they share the diagonal from
                // corner 1 to corner 2.
                for (UInt16 i : {0, 1, 2, 2, 1, 3})
                    indices.push_back(UInt16(first + i));
            }
    }
};

Vector3f CubePosition(int i)
{
    // Two thirds in a grid in front of the camera, the rest behind it.
    const int column = i % 25;
    const int row = (i / 25) % 27;
    // x = column - 12 spans -12 to 12, y cycles through -1, 0 and 1 with each block of 25, and z
    // moves away from 10 or -10 by the row. kRenderers * 2 / 3 is 666 in integer maths, so i =
    // 0..665 get z >= 10 and the other 334 get z <= -10. For example, i = 30 gives (-7, 0, 11),
    // and i = 700 gives row 28 % 27 = 1 and so (-12, 0, -11).
    const float z = i < kRenderers * 2 / 3 ? 10.0f + float(row) : -10.0f - float(row);
    return Vector3f(float(column) - 12.0f, float((i / 25) % 3) - 1.0f, z);
}

struct Scene
{
    // Declared first so that the GL context exists before the constructor creates the device on
    // it. If the context fails, device stays null, and both the destructor and every benchmark
    // check for that.
    HeadlessGL context{kWidth, kHeight};
    GfxDevice* device = nullptr;
    RenderManager* renderManager = nullptr;
    Camera* camera = nullptr;
    Vezud::Material* materials[2] = {nullptr, nullptr};
    // World matrices of the renderers that the setup cull found visible, split by material index,
    // in the order the camera reported them. The raw GLES loop draws exactly these.
    std::vector<Matrix4x4f> visibleWorlds[2];
    // Also the source of the raw loop's vertex and index buffers, so both paths draw the same
    // 24-vertex, 36-index cube.
    CubeGeometry cube;

    Scene()
    {
        if (!context.IsValid())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            return;
        }
        // The device becomes the global instance before the engine is initialized. The render
        // manager, scene and render settings are registered with ManagerContext before the light,
        // camera and cubes are created.
        device = CreateGfxDeviceGLES();
        SetGfxDeviceInstance(device);
        InitializeEngineCore();
        InitializeEngineGraphics();
        renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        ManagerContext::Instance().SetManager(ManagerContext::kScene, ProduceObject<Vezud::Scene>());
        RenderSettings* settings = ProduceObject<RenderSettings>();
        settings->ResetToDefaults();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderSettings, settings);
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));

        Vezud::GameObject* sun = CreateGameObject("Sun", "Transform", "Light", nullptr);
        sun->QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.8f));
        sun->QueryComponent<Light>()->SetType(kLightDirectional);
        camera = CreateGameObject("Camera", "Transform", "Camera", nullptr)->QueryComponent<Camera>();
        camera->SetClearFlags(Camera::kSolidColor);

        // One mesh, shared by every cube's mesh filter.
        Mesh* mesh = ProduceObject<Mesh>();
        mesh->SetVertices(cube.positions.data(), UInt32(cube.positions.size()));
        mesh->SetNormals(cube.normals.data(), UInt32(cube.normals.size()));
        mesh->SetTriangles16(cube.indices.data(), UInt32(cube.indices.size()), 0, false);
        for (int m = 0; m < 2; ++m)
        {
            // Both materials compile the same vertex-lit shader text and differ only in _Color.
            materials[m] = Vezud::Material::CreateWithShaderText(kShaderText, 0);
            materials[m]->SetColor(ShaderLab::PropertyNameToID("_Color"), kColors[m]);
        }
        for (int i = 0; i < kRenderers; ++i)
        {
            Vezud::GameObject* object = CreateGameObject("Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            object->QueryComponent<Transform>()->SetPosition(CubePosition(i));
            object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            // Even indices get materials[0] and odd indices get materials[1], so each material
            // covers half the cubes, both in front and behind.
            object->QueryComponent<MeshRenderer>()->SetMaterial(PPtr<Object>(materials[i & 1]), 0);
        }
        // Called before CullView, so the single setup cull runs after the renderers configured
        // above have been updated.
        Renderer::UpdateChangedRenderers();
        camera->CullView(false, false);
        for (const VisibleRendererEntry& entry : camera->GetVisibleRenderers())
        {
            // The material is matched by instance ID; any renderer whose material is not
            // materials[0] counts as material 1.
            const int m = entry.renderer->GetMaterial(0).GetInstanceID() == materials[0]->GetInstanceID() ? 0 : 1;
            visibleWorlds[m].push_back(entry.transform.worldMatrix);
        }
    }
    // Skips everything when the constructor returned before creating a device. Otherwise it shuts
    // the engine down before clearing the global instance and deleting the device.
    ~Scene()
    {
        if (device == nullptr)
            return;
        ShutdownEngine();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
    }
};

Scene& GetScene()
{
    // Constructed before scene, so it exists for all of Scene's constructor. Statics are destroyed
    // in reverse order, so it also outlives Scene's destructor.
    static LogCapture quiet; // the device's and the engine's start-up lines
    static Scene scene;
    return scene;
}

void RenderOnscreenCameras(benchmark::State& state, bool batching)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // Set before the timed loop and set back to true afterwards, so any benchmark that runs later
    // sees batching on.
    MeshRenderer::SetDynamicBatchingEnabled(batching);
    for (auto _ : state)
    {
        // Each iteration repeats culling and rendering of the on-screen cameras, unlike the raw
        // loop, which reuses the setup cull.
        s.renderManager->RenderOnscreenCameras();
        glFinish();
    }
    MeshRenderer::SetDynamicBatchingEnabled(true);
    // Reports the visible count from the setup cull, which is the number of cubes the raw loop
    // draws per frame.
    state.counters["visible"] = double(s.visibleWorlds[0].size() + s.visibleWorlds[1].size());
}

void RenderManagerCamerasBatched(benchmark::State& state)
{
    RenderOnscreenCameras(state, true);
}
BENCHMARK(RenderManagerCamerasBatched)->Unit(benchmark::kMicrosecond);

void RenderManagerCamerasUnbatched(benchmark::State& state)
{
    RenderOnscreenCameras(state, false);
}
BENCHMARK(RenderManagerCamerasUnbatched)->Unit(benchmark::kMicrosecond);

// The visible cubes from one buffer, the material state set once per material.
void RawGLESCubes(benchmark::State& state)
{
    Scene& s = GetScene();
    if (s.device == nullptr)
    {
        state.SkipWithError("no GL context");
        return;
    }
    // Interleaves position then normal for each vertex: 6 floats per vertex give a 24-byte stride,
    // with the normal 12 bytes in. The vertex and normal pointers below depend on this layout.
    std::vector<float> interleaved;
    for (size_t i = 0; i < s.cube.positions.size(); ++i)
        for (const Vector3f& v : {s.cube.positions[i], s.cube.normals[i]})
            interleaved.insert(interleaved.end(), {v.x, v.y, v.z});
    // Buffers are created and filled once, outside the timed loop, so only per-frame state and
    // draws are timed.
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.cube.indices.size() * sizeof(UInt16)), s.cube.indices.data(),
                 GL_STATIC_DRAW);
    // Taken once, before timing. Nothing here moves the camera, so the setup matrices hold for
    // every frame.
    const Matrix4x4f& view = s.camera->GetWorldToCameraMatrix();
    const Matrix4x4f& projection = s.camera->GetProjectionMatrix();
    for (auto _ : state)
    {
        // Each frame sets the whole fixed-function state again instead of relying on what an
        // earlier frame or benchmark left behind.
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.GetPtr());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view.GetPtr());
        // With w = 0 the light is directional. GL transforms its position by the modelview current
        // at glLightfv, which is why the view matrix is loaded first: it puts the direction in
        // world space.
        const float direction[4] = {0.0f, 0.7f, -0.7f, 0.0f};
        const float white[4] = {1, 1, 1, 1};
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glVertexPointer(3, GL_FLOAT, 24, nullptr);
        glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        // Material colour is set once per material, then each visible cube gets one matrix load
        // and one 36-index draw.
        for (int m = 0; m < 2; ++m)
        {
            const float* color = &kColors[m].r;
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
            for (const Matrix4x4f& world : s.visibleWorlds[m])
            {
                // View times world gives the fixed-function modelview for this cube.
                Matrix4x4f modelView = view;
                modelView *= world;
                glLoadMatrixf(modelView.GetPtr());
                glDrawElements(GL_TRIANGLES, GLsizei(s.cube.indices.size()), GL_UNSIGNED_SHORT, nullptr);
            }
        }
        // Client arrays and buffer bindings are cleared so that later engine drawing does not
        // inherit them.
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glFinish();
    }
    glDeleteBuffers(2, buffers);
    // The raw calls changed GL state without the device knowing, so its cached state is
    // invalidated before the render-manager benchmarks run again.
    s.device->InvalidateState();
}
BENCHMARK(RawGLESCubes)->Unit(benchmark::kMicrosecond);
} // namespace

// Both ratios use the raw loop as their second benchmark and differ only in the batching setting
// of the first.
VEZUD_BENCH_RATIO("1,000 cube renderers culled and drawn, dynamic batching on / raw GLES draws of the visible cubes",
                  "RenderManagerCamerasBatched", "RawGLESCubes", 1.5, true);
VEZUD_BENCH_RATIO("1,000 cube renderers culled and drawn, dynamic batching off / raw GLES draws of the visible cubes",
                  "RenderManagerCamerasUnbatched", "RawGLESCubes", 1.5, true);
