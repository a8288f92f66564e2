// Cameras from scripts.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Graphics/WebCamTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptGraphicsTest.h"

namespace
{
// Cameras on the 32 x 32 target, with a render manager and a culling scene.
class CameraBindings : public ScriptGraphicsTest
{
protected:
    // Render manager created in SetUp; it stays null when there is no graphics device, and
    // TearDown uses that to decide whether to unregister and destroy the managers.
    RenderManager* renderManager = nullptr;
    Vezud::Scene* scene = nullptr;
    // Every game object a test creates, whether through MakeCamera or pushed directly; TearDown
    // destroys them before the managers go away.
    std::vector<Vezud::GameObject*> made;

    void SetUp() override
    {
        ScriptGraphicsTest::SetUp();
        // Without a device no managers are created or registered, so renderManager stays null.
        if (device == nullptr)
            return;
        renderManager = ProduceObject<RenderManager>();
        // The managers are installed in their ManagerContext slots so the code under test sees
        // them as the current render manager and scene.
        ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
        scene = ProduceObject<Vezud::Scene>();
        ManagerContext::Instance().SetManager(ManagerContext::kScene, scene);
        // The window matches the kSize by kSize target, so Pixel(kSize / 2, kSize / 2) reads its
        // centre.
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
    }
    void TearDown() override
    {
        // Game objects are destroyed first, while the scene and render manager are still
        // registered.
        for (Vezud::GameObject* gameObject : made)
            DestroyObjectImmediate(gameObject);
        if (renderManager != nullptr)
        {
            // Slots are cleared before the objects are destroyed, so neither slot ever points at a
            // destroyed manager.
            ManagerContext::Instance().SetManager(ManagerContext::kScene, nullptr);
            ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, nullptr);
            DestroyObjectImmediate(scene);
            DestroyObjectImmediate(renderManager);
        }
        ScriptGraphicsTest::TearDown();
    }
    Camera* MakeCamera(const char* name, bool mainTag)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", "Camera", nullptr);
        made.push_back(gameObject);
        if (mainTag)
            gameObject->SetTag(5);
        return gameObject->QueryComponent<Camera>();
    }
};
} // namespace

TEST_F(CameraBindings, MainSkipsADisabledCameraAndAllCamerasCountsBoth)
{
    Camera* first = MakeCamera("First", true);
    Camera* second = MakeCamera("Second", true);
    // With First disabled, the only enabled tagged camera is Second, so Main must return it.
    first->SetEnabled(false);
    EXPECT_EQ(ScriptingObjectToNative<Camera>(MonoTestHost::CallTestMethod("CameraProbe", "Main")), second);
    // This camera is enabled but untagged. Together with Second it makes up the expected count of
    // 2.
    MakeCamera("Untagged", false);
    const int count = *static_cast<int*>(mono_object_unbox(MonoTestHost::CallTestMethod("CameraProbe", "CameraCount")));
    EXPECT_EQ(count, 2); // the disabled camera is in neither list
}

TEST_F(CameraBindings, ProjectionSettersAndConversions)
{
    Camera* camera = MakeCamera("Main", true);
    // The camera's wrapper is the probe's only argument. An empty result string means every check
    // inside the probe passed.
    void* arguments[1] = {GetOrCreateScriptingWrapper(camera)};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("CameraProbe", "Projection", arguments), "");
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("CameraProbe", "Conversions", arguments), "");
}

// A script's background colour reaches the target exactly through its render.
TEST_F(CameraBindings, AScriptedRenderClearsToTheScriptsColour)
{
    Camera* camera = MakeCamera("Scripted", false);
    // The camera is disabled, so only the script's explicit render draws with it.
    camera->SetEnabled(false);
    // Clearing to black first means the centre pixel can only hold the colour the script's render
    // wrote.
    Fill(0, 0, 0);
    ColorRGBAf color(0.2f, 0.4f, 0.6f, 1.0f);
    void* arguments[2] = {GetOrCreateScriptingWrapper(camera), &color};
    MonoTestHost::CallTestMethod("CameraProbe", "RenderIn", arguments);
    // The channels scale by 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153 and 1.0 gives 255.
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<int>{51, 102, 153, 255}));
}

// A probe touches every member of the camera, light and camera-texture classes; the render clears to its colour.
TEST_F(CameraBindings, AScriptReachesEveryMember)
{
    Camera* camera = MakeCamera("Main", true);
    Vezud::GameObject* lamp = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    // Tracking the lamp lets TearDown destroy it along with the camera.
    made.push_back(lamp);
    Fill(0, 0, 0);
    void* arguments[2] = {GetOrCreateScriptingWrapper(camera),
                          GetOrCreateScriptingWrapper(lamp->QueryComponent<Light>())};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("CameraProbe", "EveryMember", arguments), "");
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<int>{51, 102, 153, 255}));
    // This log line shows the probe asked for pixels from a webcam that was not running.
    EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
    EXPECT_EQ(lamp->QueryComponent<Light>()->GetColor(), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    WebCamTexture* webCam =
        ScriptingObjectToNative<WebCamTexture>(MonoTestHost::CallTestMethod("CameraProbe", "MadeWebCam"));
    ASSERT_NE(webCam, nullptr);
    EXPECT_EQ(webCam->GetRequestedWidth(), 8);
    EXPECT_TRUE(webCam->IsPlaying());
    // The webcam the probe left playing is not in made, so it is stopped here.
    webCam->Stop();
}
