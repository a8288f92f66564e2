/*
 * Connects the GUI event manager to the scripting runtime through one constant GUIScriptingHooks
 * table, which install registers and remove replaces with null. The script passes cast the
 * engine's Behaviour to MonoBehaviour and call its own GUI entry. The windows step, tab search and
 * keyboard-control hooks look up managed methods in the running manager's common classes on every
 * call. Each of those returns without doing anything when there is no manager or the method was
 * not found. No state is kept here beyond the table.
 */
#include "Runtime/Mono/MonoGUIHooks.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Mono/GUIEventToScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
// Null until a manager exists; every hook below then returns without calling into managed code.
const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// A method not found is skipped; an exception is logged.
void InvokeStatic(MonoMethod* method, void** arguments)
{
    if (method != nullptr)
        CallStaticMethod(method, arguments);
}

bool DoGUI(Behaviour& script, GUIInputEvent& event, bool layout, bool windows)
{
    // The one layout flag fills both the second and third DoGUI arguments, so layout true passes 1
    // twice.
    const int flag = layout ? 1 : 0;
    return static_cast<MonoBehaviour&>(script).DoGUI(event, flag, flag, windows, 0);
}

bool UsesGUILayout(Behaviour& script)
{
    return static_cast<MonoBehaviour&>(script).GetUseGUILayout();
}

Behaviour* FindGUIScript(SInt32 instanceID)
{
    Object* object = InstanceIDToObjectNoLock(instanceID);
    // The class ID must equal MonoBehaviour's exactly, so an object of another native class gives
    // null even if it derives from it.
    if (object == nullptr || object->GetClassID() != MonoBehaviour::GetClassIDStatic())
        return nullptr;
    MonoBehaviour* script = static_cast<MonoBehaviour*>(object);
    return script->IsGUIScript() ? script : nullptr;
}

// The windows' turn: the event as the managed current event with the windows' ID list and no owning script.
void DoWindows(GUIInputEvent& event)
{
    const CommonScriptingClasses* common = Common();
    const MonoManager* manager = GetMonoManagerIfExists();
    // A handle of 0 means no window ID list is pinned, and the step returns before any managed
    // event is created.
    const UInt32 handle = manager != nullptr ? manager->GetIDListHandle() : 0;
    MonoObject* ids = handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
    if (common == nullptr || common->beginWindows == nullptr || ids == nullptr)
        return;
    MonoObject* managedEvent = NewScriptingGUIEvent(event);
    if (managedEvent == nullptr)
        return;
    SInt32 zero = 0;
    // SetBeginGUIArguments gets the event, three zero integers and the ID list, then BeginWindows
    // gets zero, the list and zero; afterwards the managed event is copied back into the native
    // one.
    void* beginArguments[5] = {managedEvent, &zero, &zero, &zero, ids};
    InvokeStatic(common->setBeginGUIArguments, beginArguments);
    void* windowArguments[3] = {&zero, ids, &zero};
    InvokeStatic(common->beginWindows, windowArguments);
    GUIEventFromScripting(managedEvent, event);
}

void BeginTabControlSearch()
{
    if (const CommonScriptingClasses* common = Common())
        InvokeStatic(common->beginTabControlSearch, nullptr);
}

void EndTabControlSearch(int direction)
{
    // The runtime reads the slot as a 32-bit integer, so the int is copied into an SInt32 before
    // its address is passed.
    SInt32 value = direction;
    void* arguments[1] = {&value};
    if (const CommonScriptingClasses* common = Common())
        InvokeStatic(common->endTabControlSearch, arguments);
}

void SetKeyboardControl(int control)
{
    SInt32 value = control;
    void* arguments[1] = {&value};
    if (const CommonScriptingClasses* common = Common())
        InvokeStatic(common->setKeyboardControl, arguments);
}

// The initializer is positional, so this order must follow the field order of GUIScriptingHooks.
const GUIScriptingHooks kHooks = {&DoGUI,
                                  &UsesGUILayout,
                                  &FindGUIScript,
                                  &DoWindows,
                                  &BeginTabControlSearch,
                                  &EndTabControlSearch,
                                  &SetKeyboardControl};
} // namespace

void InstallMonoGUIHooks()
{
    // The table has static storage, so the registered pointer stays valid until RemoveMonoGUIHooks
    // replaces it with null.
    SetGUIScriptingHooks(&kHooks);
}

void RemoveMonoGUIHooks()
{
    SetGUIScriptingHooks(nullptr);
}
