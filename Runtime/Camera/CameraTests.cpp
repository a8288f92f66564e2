#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<std::string> Names(const RenderManager::CameraList& cameras)
{
    std::vector<std::string> names;
    for (const PPtr<Camera>& camera : cameras)
        names.push_back(camera.Get() != nullptr ? camera->GetName() : "null");
    return names;
}

// Cameras on a device over a headless context; a camera made with a probe reports its renders.
class CameraTest : public CullingSceneTest
{
protected:
    HeadlessGL context{32, 32};
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        VEZUD_REQUIRE_GL(context);
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        CullingSceneTest::SetUp();
    }
    void TearDown() override
    {
        if (device == nullptr)
            return;
        CullingSceneTest::TearDown();
        SetGfxDeviceInstance(nullptr);
        VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }
    static Camera* MakeProbedCamera(const char* name, float depth = 0)
    {
        return MakeCamera(name, Vector3f(0, 0, 0), depth, true);
    }
    static RendererMessageProbe* CameraProbe(Camera* camera)
    {
        return camera->GetGameObjectPtr()->QueryComponent<RendererMessageProbe>();
    }
    // The cameras that drew this frame, in order; the other events stay to be taken.
    std::vector<std::string> RenderFrame()
    {
        renderManager->RenderOffscreenCameras();
        renderManager->RenderOnscreenCameras();
        std::vector<std::string> rendered;
        std::vector<std::string> others;
        for (const std::string& event : TakeEvents())
        {
            if (event.rfind("pre render ", 0) == 0)
                rendered.push_back(event.substr(11));
            else if (event.rfind("post render ", 0) != 0)
                others.push_back(event);
        }
        RendererMessageProbe::s_Events = others;
        return rendered;
    }
};

using Strings = std::vector<std::string>;
} // namespace

TEST_F(CameraTest, CamerasRenderInDepthOrderAndEqualDepthsInTheOrderAdded)
{
    Camera* a = MakeProbedCamera("A");
    MakeProbedCamera("B");
    MakeProbedCamera("C", -1.0f);
    EXPECT_EQ(Names(renderManager->GetOnscreenCameras()), (Strings{"C", "A", "B"}));
    EXPECT_EQ(RenderFrame(), (Strings{"C", "A", "B"}));
    a->SetDepth(5.0f);
    EXPECT_EQ(RenderFrame(), (Strings{"C", "B", "A"}));
    // The last camera of the walk stays current; removing the current camera makes the first one current.
    EXPECT_EQ(renderManager->GetCurrentCamera(), a);
    a->GetGameObjectPtr()->Deactivate();
    EXPECT_EQ(renderManager->GetCurrentCamera()->GetName(), "C");
}

// A camera deactivated during the walk keeps its entry until the walk ends (its own enabled flag is still
// set, so it still renders); a camera activated during the walk renders from the next walk on.
TEST_F(CameraTest, ListChangesDuringRenderingApplyAfterTheWalk)
{
    Camera* first = MakeProbedCamera("First", -1.0f);
    Camera* later = MakeProbedCamera("Later", 1.0f);
    Camera* added = MakeProbedCamera("Added", 0.0f);
    added->GetGameObjectPtr()->Deactivate();
    static Camera* s_Later;
    static Camera* s_Added;
    s_Later = later;
    s_Added = added;
    CameraProbe(first)->onPreRender = [](RendererMessageProbe& probe)
    {
        s_Later->GetGameObjectPtr()->Deactivate();
        s_Added->GetGameObjectPtr()->Activate();
        probe.onPreRender = nullptr;
    };
    EXPECT_EQ(RenderFrame(), (Strings{"First", "Later"}));
    EXPECT_EQ(RenderFrame(), (Strings{"First", "Added"}));
}

TEST_F(CameraTest, ACameraDisabledWhileItCullsIsNotRendered)
{
    Camera* camera = MakeProbedCamera("Self");
    MakeRenderer("Watched", Vector3f(0, 0, 5), 0, true);
    static Camera* s_Camera;
    s_Camera = camera;
    ProbeOf(scene->GetRecord(0).renderer->GetRendererComponent())->onWillRender = [](RendererMessageProbe&)
    { s_Camera->SetEnabled(false); };
    EXPECT_EQ(RenderFrame(), Strings{});
    EXPECT_EQ(TakeEvents(), (Strings{"visible Watched", "will render Watched"}));
}

// Rectangles, aspect and conversions on a 480 x 320 window.
TEST_F(CameraTest, RectanglesAspectAndConversions)
{
    Camera* camera = MakeCamera("Main");
    EXPECT_EQ(camera->GetScreenViewportRect(), Rectf(0, 0, 480, 320));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.5f);

    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera->GetScreenViewportRect(), Rectf(240, 0, 240, 320));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.75f);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));

    const Ray ray = camera->ScreenPointToRay(Vector2f(240.0f, 160.0f));
    EXPECT_NEAR(ray.origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ray.origin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ray.origin.z, 0.3f, 1e-4f);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);

    // A point ahead projects to the centre at its depth and back.
    bool ok = false;
    const Vector3f screen = camera->WorldToScreenPoint(Vector3f(0, 0, 10), &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(screen.x, 240.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 160.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    const Vector3f world = camera->ScreenToWorldPoint(Vector3f(480.0f, 160.0f, 10.0f));
    EXPECT_NEAR(world.z, 10.0f, 1e-3f);
    EXPECT_NEAR(world.x, 10.0f * 1.5f * std::tan(30.0f * 3.14159265f / 180.0f), 1e-3f);
    const Vector3f viewport = camera->WorldToViewportPoint(Vector3f(0, 0, 10));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);

    // An orthographic camera reports a point behind it with a negative depth, and still succeeds.
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    EXPECT_LT(camera->WorldToScreenPoint(Vector3f(0, 0, -3), &ok).z, 0.0f);
    EXPECT_TRUE(ok);

    // A window of height 0 keeps the previous aspect instead of dividing by zero.
    renderManager->SetWindowRect(Rectf(0, 0, 480, 0));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.5f);
}

TEST_F(CameraTest, StoredClearFlagsAreUpgradedOnLoad)
{
    Camera* camera = MakeCamera("Main");
    const struct
    {
        int stored;
        int read;
    } cases[] = {{0x4100, 2}, {0x4000, 2}, {0x100, 3}, {0, 4}, {7, 1}, {3, 3}};
    for (const auto& c : cases)
    {
        camera->SetClearFlags(c.stored);
        camera->OnAfterLoad(0);
        EXPECT_EQ(camera->GetClearFlags(), c.read) << c.stored;
    }
}

// The old name of the orthographic flag still reads as it; an HDR camera hears that this device has no HDR buffers.
TEST_F(CameraTest, OldOrthographicNameAndTheHDRWarning)
{
    EXPECT_EQ(GetFieldRenames("Camera", "orthographic"), std::list<std::string>{"is ortho graphic"});
    Camera* camera = MakeCamera("Main");
    const char* const warning =
        "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
    {
        LogCapture log;
        camera->OnAfterLoad(0);
        EXPECT_FALSE(log.Contains(warning));
    }
    camera->SetHDR(true);
    {
        LogCapture log;
        camera->OnAfterLoad(0);
        EXPECT_TRUE(log.Contains(warning));
    }
    // A device that names a supported HDR format stays quiet.
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.hdrRenderTextureFormat = 2;
    caps.supportsRenderTextureFormat[2] = true;
    {
        LogCapture log;
        camera->OnAfterLoad(0);
        EXPECT_FALSE(log.Contains(warning));
    }
    caps = saved;
}

TEST_F(CameraTest, ConsistencyAndRenderableView)
{
    Camera* camera = MakeCamera("Main");
    camera->SetNear(0.001f);
    camera->SetFar(0.005f);
    camera->CheckConsistency();
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 0.02f);
    EXPECT_TRUE(camera->HasRenderableView());
    for (const Rectf& rect : {Rectf(1.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1e-6f, 1.0f)})
    {
        camera->SetNormalizedViewportRect(rect);
        EXPECT_FALSE(camera->HasRenderableView());
    }
    // An explicit projection stays until it is cleared.
    Matrix4x4f explicitMatrix;
    explicitMatrix.SetScale(Vector3f(2, 2, 2));
    camera->SetExplicitProjection(explicitMatrix);
    camera->SetFov(30.0f);
    EXPECT_EQ(camera->GetProjectionMatrix().Get(0, 0), 2.0f);
    camera->ClearExplicitProjection();
    EXPECT_NE(camera->GetProjectionMatrix().Get(0, 0), 2.0f);
}

namespace
{
// A receiver of "OnRenderObject" that links itself into the render manager's list by hand.
class RenderObjectReceiver : public Behaviour
{
    DECLARE_OBJECT_CLASS(RenderObjectReceiver, Behaviour, 218, false)
public:
    RenderObjectReceiver(MemoryLabel label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    ListNode<Behaviour> node{this};
    std::string label;
    void (*onCall)(RenderObjectReceiver& self) = nullptr;
};
IMPLEMENT_OBJECT_CLASS(RenderObjectReceiver)

std::vector<std::string> s_Calls;
RenderObjectReceiver* s_Late = nullptr;

class RenderObjectTest : public CameraTest
{
protected:
    void RegisterTestClasses() override
    {
        CameraTest::RegisterTestClasses();
        RegisterClassLifecycleCallbacks(RenderObjectReceiver::GetClassIDStatic(), &RenderObjectReceiver::RegisterClass,
                                        nullptr, nullptr);
    }
    RenderObjectReceiver* Receiver(const char* label, bool link = true)
    {
        RenderObjectReceiver* receiver = ProduceObject<RenderObjectReceiver>();
        receiver->label = label;
        if (link)
            renderManager->GetOnRenderObjectReceivers().PushBack(receiver->node);
        return receiver;
    }
};
} // namespace

// Receivers that leave or join during the walk do not disturb it; those that joined are called from the next walk.
TEST_F(RenderObjectTest, ReceiversMayLeaveAndJoinDuringTheWalk)
{
    RenderManager::SetRenderObjectCall(
        [](Behaviour& behaviour)
        {
            RenderObjectReceiver& receiver = static_cast<RenderObjectReceiver&>(behaviour);
            s_Calls.push_back(receiver.label);
            if (receiver.onCall != nullptr)
                receiver.onCall(receiver);
        });
    s_Calls.clear();
    RenderObjectReceiver* first = Receiver("A");
    Receiver("B");
    Receiver("C");
    s_Late = Receiver("D", false);
    first->onCall = [](RenderObjectReceiver& self)
    {
        self.node.RemoveFromList();
        GetRenderManagerPtr()->GetOnRenderObjectReceivers().PushBack(s_Late->node);
    };
    renderManager->InvokeOnRenderObject();
    EXPECT_EQ(s_Calls, (Strings{"A", "B", "C"}));
    s_Calls.clear();
    renderManager->InvokeOnRenderObject();
    EXPECT_EQ(s_Calls, (Strings{"D", "B", "C"}));
    RenderManager::SetRenderObjectCall(nullptr);
}
