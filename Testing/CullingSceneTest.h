/*
 * Builds the engine fixture for culling tests: SetUp registers a render manager and a scene with
 * the manager context, and the static helpers create camera and renderer game objects, run culling
 * and read back the names of the visible renderers. Renderer message events land in a shared log
 * that SetUp empties and TakeEvents drains, so each test sees only its own events.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Testing/RecordingRenderer.h"
#include "Testing/SceneTestSetup.h"

// The engine with a render manager on a 480 x 320 window and a culling scene; cameras look along +z.
class CullingSceneTest : public SceneTest
{
protected:
    void RegisterTestClasses() override
    {
        // Registers the recording renderer and message probe so that CreateGameObject can add them
        // by class name.
        RecordingRenderer::RegisterForTests();
        RendererMessageProbe::RegisterForTests();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        renderManager = ProduceObject<RenderManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        scene = ProduceObject<Vezud::Scene>();
        ManagerContext::Instance().SetManager(ManagerContext::kScene, scene);
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
        RendererMessageProbe::s_Events.clear();
    }
    static Camera* MakeCamera(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), float depth = 0,
                              bool probe = false)
    {
        // The component list ends at a nullptr, so without a probe the list stops after Camera.
        Vezud::GameObject* gameObject =
            CreateGameObject(name, "Transform", "Camera", probe ? "RendererMessageProbe" : nullptr, nullptr);
        TransformOf(gameObject).SetPosition(position);
        Camera* camera = gameObject->QueryComponent<Camera>();
        camera->SetDepth(depth);
        return camera;
    }
    // A renderer of half-size 0.5 at a position, optionally with a message probe, registered in the scene.
    static RecordingRenderer* MakeRenderer(const char* name, const Vector3f& position, int layer = 0,
                                           bool probe = false)
    {
        Vezud::GameObject* gameObject =
            CreateGameObject(name, "Transform", "RecordingRenderer", probe ? "RendererMessageProbe" : nullptr, nullptr);
        gameObject->SetLayer(layer);
        TransformOf(gameObject).SetPosition(position);
        // Takes in the renderer's moved position at once, before any cull runs.
        Renderer::UpdateChangedRenderers();
        return gameObject->QueryComponent<RecordingRenderer>();
    }
    static RendererMessageProbe* ProbeOf(Renderer* renderer)
    {
        return renderer->GetGameObjectPtr()->QueryComponent<RendererMessageProbe>();
    }
    static std::vector<std::string> Visible(Camera* camera)
    {
        std::vector<std::string> names;
        for (const VisibleRendererEntry& entry : camera->GetVisibleRenderers())
            names.push_back(entry.renderer->GetRendererComponent()->GetName());
        return names;
    }
    // Culls with the first flag off and occlusion as given, then reports the visible renderers'
    // names in the order the camera keeps them.
    static std::vector<std::string> Cull(Camera* camera, bool occlusion = false)
    {
        camera->CullView(false, occlusion);
        return Visible(camera);
    }
    static std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        // Swapping hands the log to the caller and leaves the shared log empty in one step, so the
        // next call returns only later events.
        events.swap(RendererMessageProbe::s_Events);
        return events;
    }

    RenderManager* renderManager = nullptr;
    Vezud::Scene* scene = nullptr;
};
