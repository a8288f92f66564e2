#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Testing/CullingSceneTest.h"

namespace
{
std::vector<std::string> s_Drawn;

// Records its draws by its game object's name; its screen rectangle is what the test sets.
class RecordingGUIElement : public GUIElement
{
    DECLARE_OBJECT_CLASS(RecordingGUIElement, GUIElement, 209, false)
public:
    RecordingGUIElement(MemoryLabel label, ObjectCreationMode mode)
        : GUIElement(label, mode)
    {
    }
    void Render(const Rectf& screenViewportRect) override
    {
        s_Drawn.push_back(GetGameObjectPtr()->GetName());
        lastRect = screenViewportRect;
    }
    Rectf GetScreenRect(const Rectf&) override { return rect; }
    Rectf rect;
    Rectf lastRect;
};
IMPLEMENT_OBJECT_CLASS(RecordingGUIElement)

class GUILayerTest : public CullingSceneTest
{
protected:
    void RegisterTestClasses() override
    {
        CullingSceneTest::RegisterTestClasses();
        RegisterClassLifecycleCallbacks(RecordingGUIElement::GetClassIDStatic(), &RecordingGUIElement::RegisterClass,
                                        nullptr, nullptr);
    }
    void SetUp() override
    {
        CullingSceneTest::SetUp();
        s_Drawn.clear();
        camera = MakeCamera("Camera");
        layer = static_cast<GUILayer*>(AddComponentByName(*camera->GetGameObjectPtr(), "GUILayer"));
        ASSERT_NE(layer, nullptr);
    }
    static RecordingGUIElement* Element(const char* name, float z = 0.0F, int objectLayer = 0)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", "RecordingGUIElement", nullptr);
        gameObject->SetLayer(objectLayer);
        TransformOf(gameObject).SetLocalPosition(Vector3f(0.5F, 0.5F, z));
        return gameObject->QueryComponent<RecordingGUIElement>();
    }
    // The names drawn by one pass of the layer.
    std::string Draw()
    {
        s_Drawn.clear();
        layer->Render();
        std::string names;
        for (const std::string& name : s_Drawn)
            names += (names.empty() ? "" : " ") + name;
        return names;
    }
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
};
} // namespace

// Registration changes queue and take effect at the next draw, in arrival order; a destroyed element is gone.
TEST_F(GUILayerTest, RegistrationChangesTakeEffectAtTheNextDraw)
{
    RecordingGUIElement* dropped = Element("Dropped");
    dropped->SetEnabled(false); // added and removed before a draw
    RecordingGUIElement* kept = Element("Kept");
    EXPECT_EQ(Draw(), "Kept");
    kept->SetEnabled(false);
    kept->SetEnabled(true); // removed and added again
    EXPECT_EQ(Draw(), "Kept");
    EXPECT_EQ(GUILayer::GetRegisteredElementCount(), 1u);
    dropped->SetEnabled(true);
    kept->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(Draw(), "Dropped");
    DestroyGameObjectHierarchy(*dropped->GetGameObjectPtr());
    EXPECT_EQ(Draw(), "");
    EXPECT_EQ(GUILayer::GetRegisteredElementCount(), 0u);
}

// Back to front by the local z, whatever the instance IDs; a z that is not a number draws first.
TEST_F(GUILayerTest, ElementsDrawInZOrderInTheCamerasRectangle)
{
    RecordingGUIElement* front = Element("Front", 1.0F);
    Element("Back", 0.0F);
    Element("Middle", 0.5F);
    Element("Odd", std::nanf(""));
    EXPECT_EQ(Draw(), "Odd Back Middle Front");
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.0F, 0.5F, 0.5F));
    Draw();
    EXPECT_EQ(front->lastRect.x, 240.0F);
    EXPECT_EQ(front->lastRect.width, 240.0F);
    EXPECT_EQ(front->lastRect.height, 160.0F);
}

TEST_F(GUILayerTest, TheCullingMaskChoosesByTheElementsLayer)
{
    Element("Five", 0.0F, 5);
    Element("Zero", 1.0F, 0);
    camera->SetCullingMask(1u << 5);
    EXPECT_EQ(Draw(), "Five");
    camera->SetCullingMask(~(1u << 5));
    EXPECT_EQ(Draw(), "Zero");
    camera->SetCullingMask(0);
    EXPECT_EQ(Draw(), "");
}

// Left and bottom edges inside, right and top outside.
TEST_F(GUILayerTest, HitTestIsHalfOpen)
{
    RecordingGUIElement* element = Element("Element");
    element->rect = Rectf(10, 10, 20, 20);
    const struct
    {
        Vector2f point;
        bool hits;
    } cases[] = {
        {{10, 10}, true}, {{30, 20}, false}, {{29.9F, 29.9F}, true}, {{20, 30}, false}, {{9.9F, 20}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(element->HitTest(c.point, Rectf(0, 0, 480, 320)), c.hits) << c.point.x << ", " << c.point.y;
}
