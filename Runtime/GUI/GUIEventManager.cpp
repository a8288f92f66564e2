#include "Runtime/GUI/GUIEventManager.h"

void GUIEventManager::QueueEvent(const GUIInputEvent& event)
{
    if (event.type == GUIInputEvent::kIgnore)
        return;
    m_CurrentEvent = event;
    if (event.type == GUIInputEvent::kMouseMove)
        return;
    if (event.type == GUIInputEvent::kMouseDown)
        m_PressedMouseButtons |= 1 << event.button;
    else if (event.type == GUIInputEvent::kMouseUp)
        m_PressedMouseButtons &= ~(1 << event.button);
    m_Queue.push_back(event);
}

void GUIEventManager::ProcessQueuedEvents()
{
    m_Queue.clear();
}

void GUIEventManager::Reset()
{
    m_CurrentEvent = GUIInputEvent();
    m_Queue.clear();
    m_PressedMouseButtons = 0;
}

GUIEventManager& GUIEventManagerInstance()
{
    static GUIEventManager manager;
    return manager;
}
