// In-game windows through the engine's GUI dispatch: the windows step gives a window input before the scripts,
// and the last script's pass lays the windows out and draws them.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptedGameObject.h"

namespace
{
GUIInputEvent MouseEvent(int type, float x, float y)
{
    GUIInputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

void Send(const GUIInputEvent& event)
{
    GUIEventManagerInstance().QueueEvent(event);
    GUIEventManagerInstance().ProcessQueuedEvents();
}

std::string Call(const char* method)
{
    return MonoTestHost::CallTestMethodForString("GUIWindowOwner", method);
}
} // namespace

TEST(GUIWindowDispatch, ADragOnTheWindowMovesItBeforeTheScriptSeesTheEvent)
{
    GUIEventManagerInstance().Reset();
    Call("Reset");
    MonoScript* script = ProduceObject<MonoScript>();
    script->Init("GUIWindowOwner", "VezudTests", "VezudTests.dll");
    script->Rebuild();
    Vezud::GameObject* gameObject = nullptr;
    MonoBehaviour* behaviour = MakeScriptedGameObject(script, &gameObject);
    Transform* transform = gameObject->QueryComponent<Transform>();
    gameObject->Activate();

    GUIEventManagerInstance().SendRepaintEvent();
    EXPECT_EQ(Call("TakeLog"), "Layout Repaint ");
    Send(MouseEvent(GUIInputEvent::kMouseDown, 20, 20));
    Send(MouseEvent(GUIInputEvent::kMouseDrag, 50, 35));
    Send(MouseEvent(GUIInputEvent::kMouseUp, 50, 35));
    // Each input event comes after its own layout pass.
    EXPECT_EQ(Call("TakeLog"), "Layout MouseDown Layout MouseDrag Layout MouseUp ");
    GUIEventManagerInstance().SendRepaintEvent();
    EXPECT_EQ(Call("Rect"), "40,25 100x80");
    EXPECT_EQ(Call("TakeLog"), "Layout Repaint ");
    // A press outside the window does not reach it.
    Send(MouseEvent(GUIInputEvent::kMouseDown, 300, 300));
    EXPECT_EQ(Call("TakeLog"), "Layout ");

    gameObject->WillDestroy();
    Object::DestroyLocked(behaviour);
    Object::DestroyLocked(transform);
    Object::DestroyLocked(gameObject);
    Object::DestroyLocked(script);
    GUIEventManagerInstance().Reset();
}
