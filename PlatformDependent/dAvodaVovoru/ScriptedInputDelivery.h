// Scripted input events delivered to the engine's input: touches through the platform's touch table, tilt as
// accelerometer samples, keys and text to the input manager or to the on-screen keyboard while it is shown.
#pragma once

#include "Platform/Window/ScriptedInput.h"

// Hands one input event (touch, tilt, key, text) to the engine's input; shell kinds are ignored here.
// Touches on the on-screen keyboard go to the keyboard, not to the touch table.
void DeliverScriptedInputEvent(const ScriptedInputEvent& event);
// Seconds per frame for events without their own time (default 1/60).
void SetScriptedInputTimeStep(double seconds);
// Forgets the fingers that are down and the last tap (start of a run, tests).
void ResetScriptedInputState();
