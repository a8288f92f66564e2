/*
 * Queues GUI input events and drives each one through the registered GUI scripts, using hooks the
 * scripting host installs with SetGUIScriptingHooks. QueueEvent tracks pressed mouse buttons and
 * the current event; ProcessQueuedEvents drains the queue through DoGUIEvent in dispatch mode, and
 * SendRepaintEvent sends a repaint copied from the current event. DoGUIEvent runs scripts without
 * layout at once, and gives layout scripts a layout pass that records each one's depth. It then
 * sorts them by depth and hands the event to Dispatch or Repaint, where the in-game windows get
 * one turn.
 */
#include "Runtime/GUI/GUIEventManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// Set by SetGUIScriptingHooks; while it is null DoGUIEvent only clears the mouse-used flag, and
// every other use is reached through DoGUIEvent.
const GUIScriptingHooks* s_Hooks = nullptr;

constexpr UInt16 kTabCharacter = 9;
constexpr UInt16 kBackTabCharacter = 25;

// The scripts of a walk, taken before any of them runs: a pass may add, disable or destroy scripts.
std::vector<SInt32> SnapshotInstanceIDs(GUIEventManager::ScriptList& scripts)
{
    std::vector<SInt32> ids;
    for (ListNode<Behaviour>& node : scripts)
        ids.push_back(node.GetData()->GetInstanceID());
    return ids;
}

std::vector<GUIEventManager::ScriptEntry> SnapshotEntries(const GUIEventManager::SortedScripts& sorted)
{
    return std::vector<GUIEventManager::ScriptEntry>(sorted.begin(), sorted.end());
}
} // namespace

void SetGUIScriptingHooks(const GUIScriptingHooks* hooks)
{
    s_Hooks = hooks;
}

// Scans forward from position for the hint, and a match moves position past it and returns its ID.
// Example: pairs (5,1),(7,2) at position 0 with hint 7 skip the first pair, leave position at 2
// and return 2. With no match, or a match whose ID is 0, a fresh ID from the manager is appended
// and position moves to the end.
int IDList::CalculateNextFromHintList(int hint)
{
    for (size_t i = position; i < pairs.size(); ++i)
    {
        if (pairs[i].first != hint)
            continue;
        position = UInt32(i + 1);
        if (pairs[i].second != 0)
            return pairs[i].second;
        break;
    }
    const int id = GUIEventManagerInstance().NextControlID();
    pairs.emplace_back(hint, id);
    position = UInt32(pairs.size());
    return id;
}

// Puts position on the pair with that ID, not past it, so the next CalculateNextFromHintList call
// can match it; an ID not found leaves position unchanged.
void IDList::SkipToControlID(int id)
{
    for (size_t i = position; i < pairs.size(); ++i)
        if (pairs[i].second == id)
        {
            position = UInt32(i);
            return;
        }
}

void GUIEventManager::QueueEvent(const GUIInputEvent& event)
{
    // The pressed mask has a bit for each of the first 31 buttons; others are queued without one.
    const bool masked = event.button >= 0 && event.button < 31;
    if (event.type == GUIInputEvent::kMouseDown && masked)
        m_PressedMouseButtons |= 1 << event.button;
    else if (event.type == GUIInputEvent::kMouseUp && masked)
        m_PressedMouseButtons &= ~(1 << event.button);
    // A move only updates the current event, so the next repaint carries its position; it is
    // neither queued nor timestamped.
    if (event.type == GUIInputEvent::kMouseMove)
    {
        m_CurrentEvent = event;
        return;
    }
    if (event.type == GUIInputEvent::kIgnore)
        return;
    if (event.type == GUIInputEvent::kMouseDown || event.type == GUIInputEvent::kMouseUp ||
        event.type == GUIInputEvent::kKeyDown)
        if (const TimeManager* time = GetTimeManagerPtr())
            m_LastEventTime = float(time->GetRealtimeSinceStartup());
    m_CurrentEvent = event;
    m_Queue.push_back(event);
}

void GUIEventManager::ProcessQueuedEvents()
{
    while (!m_Queue.empty())
    {
        // Copied and popped before dispatch, so events queued while it runs are handled in this
        // same loop.
        GUIInputEvent event = m_Queue.front();
        m_Queue.pop_front();
        DoGUIEvent(event, true);
    }
}

void GUIEventManager::SendRepaintEvent()
{
    if (InputManager* input = GetInputManagerPtr())
        input->textFieldInput = false;
    GUIInputEvent repaint = m_CurrentEvent;
    repaint.type = GUIInputEvent::kRepaint;
    DoGUIEvent(repaint, false);
}

bool GUIEventManager::CurrentScriptHasKeyboardFocus() const
{
    return m_CurrentScript != nullptr && m_CurrentScript->GetInstanceID() == m_KeyboardScriptID;
}

bool GUIEventManager::RunScript(Behaviour& script, GUIInputEvent& event, bool layout, bool windows)
{
    // Depth and the keyboard flag start afresh so that their values after doGUI belong to this
    // script alone; DoGUIEvent records them into its sort entry.
    m_Depth = 1;
    m_HasKeyboardControl = false;
    m_CurrentScript = &script;
    const bool used = s_Hooks->doGUI(script, event, layout, windows);
    m_CurrentScript = nullptr;
    return used;
}

bool GUIEventManager::DoWindows(GUIInputEvent& event)
{
    m_WindowsAteLastEvent = false;
    s_Hooks->doWindows(event);
    return event.type == GUIInputEvent::kUsed;
}

static Behaviour* FindGUIScript(SInt32 instanceID)
{
    return s_Hooks->findGUIScript(instanceID);
}

void GUIEventManager::DoGUIEvent(GUIInputEvent& event, bool dispatch)
{
    if (m_Scripts.IsEmpty() || s_Hooks == nullptr)
    {
        m_MouseUsed = false;
        return;
    }
    const int type = event.type;
    int tabDirection = 0;
    if (type == GUIInputEvent::kKeyDown && (event.character == kTabCharacter || event.character == kBackTabCharacter))
    {
        // Shift turns Tab into a backward move (-1); the search is ended at the bottom only if
        // nothing used the event.
        tabDirection = (event.modifiers & GUIInputEvent::kShift) != 0 ? -1 : 1;
        s_Hooks->beginTabControlSearch();
    }

    std::vector<SInt32> layoutScripts;
    // Scripts without GUI layout get the raw event at once, in list order; the rest wait for the
    // layout pass. Each ID is looked up again, so scripts disabled or destroyed meanwhile are
    // skipped.
    for (SInt32 id : SnapshotInstanceIDs(m_Scripts))
    {
        Behaviour* script = FindGUIScript(id);
        if (script == nullptr)
            continue;
        if (s_Hooks->usesGUILayout(*script))
            layoutScripts.push_back(id);
        else
            RunScript(*script, event, false, false);
    }

    if (!layoutScripts.empty())
    {
        // Layout pass: the windows first, then each layout script, with only the last run with the
        // windows flag; each script's resulting depth and keyboard flag go into its entry.
        event.type = GUIInputEvent::kLayout;
        DoWindows(event);
        m_SortedScripts.clear();
        for (size_t i = 0; i < layoutScripts.size(); ++i)
        {
            Behaviour* script = FindGUIScript(layoutScripts[i]);
            if (script == nullptr)
                continue;
            RunScript(*script, event, true, i + 1 == layoutScripts.size());
            m_SortedScripts.push_back(ScriptEntry{m_Depth, layoutScripts[i], m_HasKeyboardControl});
        }
        // list::sort is stable, so equal depths keep list order; the lowest depth comes first and
        // is the frontmost in Dispatch.
        m_SortedScripts.sort([](const ScriptEntry& a, const ScriptEntry& b) { return a.depth < b.depth; });
        bool keyboardScriptFound = false;
        for (const ScriptEntry& entry : m_SortedScripts)
            keyboardScriptFound = keyboardScriptFound || entry.instanceID == m_KeyboardScriptID;
        // A keyboard script that no longer takes part hands keyboard focus to the frontmost entry.
        if (!keyboardScriptFound && !m_SortedScripts.empty())
            m_KeyboardScriptID = m_SortedScripts.front().instanceID;
        event.type = type;
        if (dispatch)
            Dispatch(event);
        else
            Repaint(event);
    }

    if (tabDirection != 0 && event.type != GUIInputEvent::kUsed)
        s_Hooks->endTabControlSearch(tabDirection);
}

void GUIEventManager::Dispatch(GUIInputEvent& event)
{
    const int type = event.type;
    const std::vector<ScriptEntry> entries = SnapshotEntries(m_SortedScripts);
    bool used = false;
    bool windowsDone = false;
    // Front to back until a script uses the event. The windows go before the first entry with
    // positive depth, or before the last entry if none has one: depths -1, 0, 2 put them before
    // index 2. If they use it, no later script runs.
    for (size_t i = 0; i < entries.size() && !used; ++i)
    {
        bool windows = false;
        if (!windowsDone && (entries[i].depth > 0 || i + 1 == entries.size()))
        {
            windowsDone = true;
            windows = true;
            if (DoWindows(event))
            {
                used = true;
                break;
            }
        }
        if (Behaviour* script = FindGUIScript(entries[i].instanceID))
            used = RunScript(*script, event, true, windows);
    }
    // A mouse down no one used clears keyboard control; the mouse-used flag accumulates over mouse
    // downs and ups until Repaint clears it.
    if (type == GUIInputEvent::kMouseDown && !used)
        s_Hooks->setKeyboardControl(0);
    if (type == GUIInputEvent::kMouseDown || type == GUIInputEvent::kMouseUp)
        m_MouseUsed = m_MouseUsed || used;
}

void GUIEventManager::Repaint(GUIInputEvent& event)
{
    m_InRepaintPass = true;
    m_MouseUsed = false;
    DoWindows(event);
    const std::vector<ScriptEntry> entries = SnapshotEntries(m_SortedScripts);
    bool windowsGiven = false;
    // The windows repaint first, then scripts back to front, with the windows flag on the same
    // script Dispatch picks: for depths -1, 0, 2, 5 the walk checks each previous entry and flags
    // index 2.
    for (size_t i = entries.size(); i-- > 0;)
    {
        const bool windows = !windowsGiven && (i == 0 || entries[i - 1].depth <= 0);
        windowsGiven = windowsGiven || windows;
        if (Behaviour* script = FindGUIScript(entries[i].instanceID))
            RunScript(*script, event, true, windows);
    }
    m_InRepaintPass = false;
}

// The script list, control-ID counter and window ID list survive a reset.
void GUIEventManager::Reset()
{
    m_CurrentEvent = GUIInputEvent();
    m_Queue.clear();
    m_SortedScripts.clear();
    m_PressedMouseButtons = 0;
    m_LastEventTime = 0.0f;
    m_Depth = 1;
    m_KeyboardDirection = 0;
    m_KeyboardScriptID = 0;
    m_MouseUsed = false;
    m_WindowsAteLastEvent = false;
    m_InRepaintPass = false;
    m_HasKeyboardControl = false;
    m_CurrentScript = nullptr;
}

GUIEventManager& GUIEventManagerInstance()
{
    static GUIEventManager manager;
    return manager;
}
