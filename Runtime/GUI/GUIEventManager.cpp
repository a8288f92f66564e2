#include "Runtime/GUI/GUIEventManager.h"

void GUIEventManager::QueueEvent(const GUIInputEvent& event)
{
    if (event.type == GUIInputEvent::kIgnore)
        return;
    m_CurrentEvent = event;
    if (event.type == GUIInputEvent::kMouseMove)
        return;
    // The pressed mask has a bit for each of the first 31 buttons; others are queued without one.
    const bool masked = event.button >= 0 && event.button < 31;
    if (event.type == GUIInputEvent::kMouseDown && masked)
        m_PressedMouseButtons |= 1 << event.button;
    else if (event.type == GUIInputEvent::kMouseUp && masked)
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
