// The GUI's input events and the process-wide manager that queues them for the frame's dispatch.
// Only the queueing exists so far; the dispatch and the repaint pass come with the GUI. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector2.h"

struct GUIInputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kRepaint = 7,
        kIgnore = 11
    };
    int type = kIgnore;
    Vector2f mousePosition; // GUI coordinates, origin top-left
    int button = 0;
    float pressure = 0.0f;
    int clickCount = 0;
    std::string commandName;
};

class GUIEventManager
{
public:
    typedef std::vector<GUIInputEvent, STLAllocator<GUIInputEvent, kMemDefault>> EventQueue;

    // Ignore events are dropped; a mouse move only becomes the current event; mouse down and up also set and
    // clear their button's bit in the pressed mask; the rest become current and are queued.
    void QueueEvent(const GUIInputEvent& event);
    const GUIInputEvent& GetCurrentEvent() const { return m_CurrentEvent; }
    const EventQueue& GetQueuedEvents() const { return m_Queue; }
    // Hands the queued events to the GUI; with no GUI yet they are dropped.
    void ProcessQueuedEvents();
    int GetPressedMouseButtons() const { return m_PressedMouseButtons; }
    bool AnyMouseButtonDown() const { return m_PressedMouseButtons != 0; }
    void Reset();

private:
    GUIInputEvent m_CurrentEvent;
    EventQueue m_Queue;
    int m_PressedMouseButtons = 0;
};

GUIEventManager& GUIEventManagerInstance();

// The frame's GUI steps: the queued input events before the scripts' Update, the repaint pass after the cameras.
inline void GUIEventManagerProcessQueuedEvents()
{
    GUIEventManagerInstance().ProcessQueuedEvents();
}
inline void GUIEventManagerSendRepaintEvent() {}
