// The GUI event between the engine and scripts: the managed Event holds the engine record's fields in order,
// copied one by one at their runtime offsets. The command name never crosses (scripts see zero).
#pragma once

#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Mono/MonoIncludes.h"

// A new managed Event holding the record; null without the scripting classes.
MonoObject* NewScriptingGUIEvent(const GUIInputEvent& event);
void GUIEventToScripting(const GUIInputEvent& event, MonoObject* managed);
// The managed fields into the record; its command name stays.
void GUIEventFromScripting(MonoObject* managed, GUIInputEvent& event);
