/*
 * Turns scripted input events into engine input: touches go through per-finger state into the
 * platform touch table by ProcessTouches, tilt becomes accelerometer samples, and keys and text go
 * to the input manager or, while it is shown, to the on-screen keyboard. A touch that begins on
 * the keyboard or on a device view stays with it until it ends, and reaches it only as a tap at
 * its end point. Touches ending near where they began feed the tap history that numbers the next
 * touch. All finger and tap state lives in g_Source, shared by every call; ResetScriptedInputState
 * clears it but keeps the time step.
 */
#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"

#include <cmath>

#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"
#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// The fingers the scripted input and the window hold down, and the platform's tap counting.
struct Finger
{
    bool down = false;
    bool onKeyboard = false; // began on the on-screen keyboard: it goes there, not to the touch table
    bool onView = false;     // began on one of the device's views (web view, banner): it goes there
    float x = 0.0f;
    float y = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    // Tap number reported with every phase of this touch: 1 for a fresh touch, one more than the
    // last tap for a touch that continues it.
    int tapCount = 1;
};

struct TouchSource
{
    // Indexed by event id; DeliverScriptedInputEvent checks the range before DeliverTouch indexes
    // it.
    Finger fingers[ScriptedInput::kMaxFingers];
    // The last tap that ended: a new touch near it soon after counts on from it.
    double lastTapTime = -1.0;
    float lastTapX = 0.0f;
    float lastTapY = 0.0f;
    int lastTapCount = 0;
    // Seconds per scripted frame, used only for events that carry no time of their own.
    double timeStep = 1.0 / 60.0;
};

// Scripted timestamps start at 1 s: the platform's clock (seconds since boot) never reads 0.
const double kScriptedTimeBase = 1.0;

TouchSource g_Source;

// Identities of the scripted fingers as platform touch objects.
const char g_FingerIdentities[ScriptedInput::kMaxFingers] = {};

const double kTapInterval = 0.35; // seconds between the end of a tap and the next touch
const float kTapDistance = 24.0f; // view points

float Distance(float ax, float ay, float bx, float by)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// Updates the finger's state for one began, moved or ended event and, for a finger held by the
// touch table, passes the change together with every other held table finger to ProcessTouches.
void DeliverTouch(const ScriptedInputEvent& event, double time)
{
    Finger& finger = g_Source.fingers[event.id];
    const float x = event.values[0];
    const float y = event.values[1];
    int phase = kTouchMoved;
    if (event.kind == ScriptedInputEvent::kTouchBegan)
    {
        // A second began for a finger already down is dropped, as are moves and ends for a finger
        // that is up.
        if (finger.down)
            return;
        phase = kTouchBegan;
        finger.down = true;
        finger.onKeyboard = KeyboardTouchHit(x, y);
        // The keyboard is tested first, so a point on both counts as the keyboard's.
        finger.onView = !finger.onKeyboard && DeviceViewsHit(x, y);
        finger.x = finger.startX = x;
        finger.y = finger.startY = y;
        // Example: a tap ended at 1.00 s at (100, 100); a touch at 1.20 s at (110, 100) is 10
        // points and 0.20 s away, within 24 and 0.35, so it reports tapCount 2.
        const bool continues = g_Source.lastTapCount > 0 && time - g_Source.lastTapTime <= kTapInterval &&
                               Distance(x, y, g_Source.lastTapX, g_Source.lastTapY) <= kTapDistance;
        finger.tapCount = continues ? g_Source.lastTapCount + 1 : 1;
    }
    else
    {
        if (!finger.down)
            return;
        if (event.kind == ScriptedInputEvent::kTouchEnded)
            phase = kTouchEnded;
    }

    if (finger.onKeyboard)
    {
        // Keyboard and view touches report only their end, as a tap at the end point, and leave
        // the tap history alone.
        if (phase == kTouchEnded)
        {
            finger.down = false;
            KeyboardTap(x, y);
        }
        return;
    }
    if (finger.onView)
    {
        if (phase == kTouchEnded)
        {
            finger.down = false;
            DeviceViewsTap(x, y);
        }
        return;
    }

    PlatformTouch touch;
    // The identity is the address of the finger's slot, the same object for every phase of that
    // finger.
    touch.identity = &g_FingerIdentities[event.id];
    // A began touch has no earlier point, so its previous position is its own.
    touch.previousX = phase == kTouchBegan ? x : finger.x;
    touch.previousY = phase == kTouchBegan ? y : finger.y;
    touch.x = x;
    touch.y = y;
    touch.phase = phase;
    touch.tapCount = finger.tapCount;
    touch.timestamp = time;
    finger.x = x;
    finger.y = y;

    // changed holds just this touch; all holds every held table finger in index order, this one
    // with its new phase and the rest as stationary at their last point.
    PlatformTouchList changed(1, touch);
    PlatformTouchList all;
    for (int i = 0; i < ScriptedInput::kMaxFingers; ++i)
    {
        const Finger& other = g_Source.fingers[i];
        if (!other.down || other.onKeyboard || other.onView)
            continue;
        if (i == event.id)
        {
            all.push_back(touch);
            continue;
        }
        PlatformTouch held;
        held.identity = &g_FingerIdentities[i];
        held.x = held.previousX = other.x;
        held.y = held.previousY = other.y;
        held.phase = kTouchStationary;
        held.tapCount = other.tapCount;
        held.timestamp = time;
        all.push_back(held);
    }
    ProcessTouches(changed, all);

    if (phase == kTouchEnded)
    {
        finger.down = false;
        // Only a touch ending within 24 points of where it began becomes the last tap; a drag
        // clears the history so the next touch starts at 1.
        if (Distance(x, y, finger.startX, finger.startY) <= kTapDistance)
        {
            g_Source.lastTapTime = time;
            g_Source.lastTapX = x;
            g_Source.lastTapY = y;
            g_Source.lastTapCount = finger.tapCount;
        }
        else
        {
            g_Source.lastTapCount = 0;
        }
    }
}

// Keys go to the on-screen keyboard while it is shown, otherwise to the input manager when one
// exists.
void DeliverKey(const ScriptedInputEvent& event)
{
    if (IsKeyboardVisible())
    {
        // The on-screen keyboard takes the typing; keys do not reach the game meanwhile.
        if (!event.down)
            return;
        // 271 is the code KeyCodeFromSDLKey gives keypad enter; a key other than these three is
        // dropped while the keyboard shows.
        if (event.id == 8)
            KeyboardDeleteBackward();
        else if (event.id == 13)
            KeyboardPressReturn();
        else if (event.id == 271)
            KeyboardPressDone();
        return;
    }
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(event.id, event.down);
}
} // namespace

// Picks the event's time and routes it by kind; out-of-range finger or key ids are dropped.
void DeliverScriptedInputEvent(const ScriptedInputEvent& event)
{
    // A negative time means none was given: frame 30 at the default 1/60 s step gives 1.0 + 0.5 =
    // 1.5 s.
    const double time = event.time >= 0.0 ? event.time : kScriptedTimeBase + double(event.frame) * g_Source.timeStep;
    switch (event.kind)
    {
    case ScriptedInputEvent::kTouchBegan:
    case ScriptedInputEvent::kTouchMoved:
    case ScriptedInputEvent::kTouchEnded:
        if (event.id >= 0 && event.id < ScriptedInput::kMaxFingers)
            DeliverTouch(event, time);
        break;
    case ScriptedInputEvent::kTilt:
        AddAccelerationSample(event.values[0], event.values[1], event.values[2], time);
        break;
    case ScriptedInputEvent::kKey:
        // Key id 0 and ids at or past kKeyCount are dropped.
        if (event.id > 0 && event.id < InputManager::kKeyCount)
            DeliverKey(event);
        break;
    case ScriptedInputEvent::kText:
        // Text follows the same rule as keys: the keyboard while shown, otherwise appended to the
        // input manager's string.
        if (IsKeyboardVisible())
            KeyboardTypeText(event.text);
        else if (InputManager* input = GetInputManagerPtr())
            input->inputString += event.text;
        break;
    // Orientation and focus are accepted and do nothing here.
    case ScriptedInputEvent::kOrientation:
    case ScriptedInputEvent::kFocus:
        break;
    }
}

void SetScriptedInputTimeStep(double seconds)
{
    // Zero, negative, infinite and NaN steps are ignored, leaving the current one.
    if (seconds > 0.0 && std::isfinite(seconds))
        g_Source.timeStep = seconds;
}

void ResetScriptedInputState()
{
    // The time step survives the reset; fingers and the last tap go back to their defaults.
    const double timeStep = g_Source.timeStep;
    g_Source = TouchSource();
    g_Source.timeStep = timeStep;
}
