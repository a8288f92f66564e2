// The immediate-mode GUI's input events, control-ID lists and the process-wide manager that queues the events
// and dispatches them, and the frame's repaint, to the scripts with GUI code. Main thread only.
#pragma once

#include <deque>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

class Behaviour;

// One GUI event; the scripting API's event object holds the same fields in this order.
struct GUIInputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,
        kUsed = 12
    };
    enum Modifiers
    {
        kShift = 1
    };
    int type = kIgnore;
    Vector2f mousePosition; // GUI coordinates, origin top-left
    Vector2f delta;
    int button = 0;
    int modifiers = 0;
    float pressure = 0.0f;
    int clickCount = 0;
    UInt16 character = 0;
    UInt16 keyCode = 0;
    std::string commandName; // owned; never crosses to scripts
};

// The control IDs of one script or of the in-game windows: (hint, ID) pairs walked in order each pass, so the
// same sequence of hints gives the same IDs.
struct IDList
{
    UInt32 position = 0;
    std::vector<std::pair<int, int>> pairs;

    int CalculateNextFromHintList(int hint);
    void SkipToControlID(int id);
};

// What the dispatch needs of the scripting host; installed by it. The GUI pass of a script answers whether the
// event was used; the tab search and keyboard calls reach the managed GUI utility.
struct GUIScriptingHooks
{
    bool (*doGUI)(Behaviour& script, GUIInputEvent& event, bool layout, bool windows);
    bool (*usesGUILayout)(Behaviour& script);
    // The script of that instance ID while it is still in the manager's list (not disabled or destroyed since).
    Behaviour* (*findGUIScript)(SInt32 instanceID);
    // The in-game windows' turn with the event (it may use it).
    void (*doWindows)(GUIInputEvent& event);
    void (*beginTabControlSearch)();
    void (*endTabControlSearch)(int direction);
    void (*setKeyboardControl)(int control);
};
void SetGUIScriptingHooks(const GUIScriptingHooks* hooks);

class GUIEventManager
{
public:
    typedef std::deque<GUIInputEvent, STLAllocator<GUIInputEvent, kMemDefault>> EventQueue;
    typedef ListHead<Behaviour> ScriptList;
    struct ScriptEntry
    {
        int depth;
        SInt32 instanceID;
        bool hasKeyboardControl;
    };
    typedef std::list<ScriptEntry, MemoryPoolAllocator<ScriptEntry>> SortedScripts;

    // Ignore events are dropped; a mouse move only becomes the current event; mouse down and up also set and
    // clear their button's bit in the pressed mask; the rest become current and are queued.
    void QueueEvent(const GUIInputEvent& event);
    const GUIInputEvent& GetCurrentEvent() const { return m_CurrentEvent; }
    const EventQueue& GetQueuedEvents() const { return m_Queue; }
    // Each queued event to the scripts, in order.
    void ProcessQueuedEvents();
    // A repaint event at the last event's position, to every script.
    void SendRepaintEvent();
    // One event: a layout pass, the depth sort, then the scripts front to back until one uses it (dispatch),
    // or every script back to front (the repaint).
    void DoGUIEvent(GUIInputEvent& event, bool dispatch);

    // A script whose class has GUI code joins when it is added to its managers and leaves when removed.
    void AddGUIScript(ListNode<Behaviour>& node) { m_Scripts.PushBack(node); }
    const ScriptList& GetGUIScripts() const { return m_Scripts; }
    const SortedScripts& GetSortedScripts() const { return m_SortedScripts; }

    int GetPressedMouseButtons() const { return m_PressedMouseButtons; }
    bool AnyMouseButtonDown() const { return m_PressedMouseButtons != 0; }
    float GetLastEventTime() const { return m_LastEventTime; }

    // The state the scripting API reads and writes.
    int GetDepth() const { return m_Depth; }
    void SetDepth(int depth) { m_Depth = depth; }
    // Recorded only during the repaint pass.
    void SetMouseUsed(bool used)
    {
        if (m_InRepaintPass)
            m_MouseUsed = used;
    }
    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetDidGUIWindowsEatLastEvent(bool value) { m_WindowsAteLastEvent = value; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_WindowsAteLastEvent; }
    void SetKeyboardScriptInstanceID(SInt32 id) { m_KeyboardScriptID = id; }
    SInt32 GetKeyboardScriptInstanceID() const { return m_KeyboardScriptID; }
    bool CurrentScriptHasKeyboardFocus() const;
    int GetKeyboardDirection() const { return m_KeyboardDirection; }
    void SetKeyboardDirection(int direction) { m_KeyboardDirection = direction; }
    // Any call sets the flag.
    void SetHasKeyboardControl(bool) { m_HasKeyboardControl = true; }
    bool GetHasKeyboardControl() const { return m_HasKeyboardControl; }
    Behaviour* GetCurrentScript() const { return m_CurrentScript; }

    // The control-ID counter and the in-game windows' list (its managed object is pinned by the scripting host
    // after each assembly load).
    int NextControlID() { return m_NextControlID++; }
    IDList& GetWindowIDList() { return m_WindowIDList; }

    void Reset();

private:
    // The script's GUI pass; its depth and keyboard flag start afresh.
    bool RunScript(Behaviour& script, GUIInputEvent& event, bool layout, bool windows);
    // True when the windows used the event.
    bool DoWindows(GUIInputEvent& event);
    void Dispatch(GUIInputEvent& event);
    void Repaint(GUIInputEvent& event);

    ScriptList m_Scripts;
    EventQueue m_Queue;
    SortedScripts m_SortedScripts;
    GUIInputEvent m_CurrentEvent;
    Behaviour* m_CurrentScript = nullptr;
    int m_Depth = 1;
    int m_KeyboardDirection = 0;
    int m_PressedMouseButtons = 0;
    float m_LastEventTime = 0.0f;
    SInt32 m_KeyboardScriptID = 0;
    int m_NextControlID = 1;
    IDList m_WindowIDList;
    bool m_MouseUsed = false;
    bool m_WindowsAteLastEvent = false;
    bool m_InRepaintPass = false;
    bool m_HasKeyboardControl = false;
};

GUIEventManager& GUIEventManagerInstance();

// The frame's GUI steps: the queued input events before the scripts' Update, the repaint pass after the cameras.
inline void GUIEventManagerProcessQueuedEvents()
{
    GUIEventManagerInstance().ProcessQueuedEvents();
}
inline void GUIEventManagerSendRepaintEvent()
{
    GUIEventManagerInstance().SendRepaintEvent();
}
