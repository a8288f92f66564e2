/*
 * Turns SDL window events into scripted input events for DeliverScriptedInputEvent: the left mouse
 * button becomes finger 0, touch-screen fingers take slots 1 and up, keys and text become key and
 * text events, and the arrow keys and a game controller's left stick build a tilt that
 * UpdateWindowInput sends as accelerometer samples. Window coordinates are scaled to view points
 * from the screen size and content scale. This input state lives in g_State, which
 * ResetWindowInput clears. The second part draws the on-screen keyboard overlay from the keyboard
 * delegate: panel, return key, an optional toolbar with Done and a one-line field, and the
 * multiline text view.
 */
#include "PlatformDependent/dAvodaVovoru/WindowInput.h"

#include <GLES/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/OverlayDrawing.h"
#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
const int kMouseFinger = 0;
// Each held arrow adds or takes this much from its tilt axis.
const float kArrowTilt = 0.5f;

struct WindowInputState
{
    bool left = false, right = false, up = false, down = false;
    float stickX = 0.0f, stickY = 0.0f;
    bool tilted = false; // the last sample was away from rest
    bool mouseDown = false;
    // Maps SDL finger ids to slots; slot 0 is left to the mouse.
    SDL_FingerID fingers[ScriptedInput::kMaxFingers] = {};
    bool fingerUsed[ScriptedInput::kMaxFingers] = {};
};
WindowInputState g_State;

double EventTime(Uint32 milliseconds)
{
    // The platform's touch clock never reads 0.
    return 1.0 + double(milliseconds) / 1000.0;
}

// The view is the screen size in points: a 640 by 960 screen at scale 2 is 320 by 480. A scale of
// 0 or less counts as 1, and no screen gives 0 by 0.
void ViewSize(float& width, float& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    const float scale = GetInputContentScaleFactor() > 0.0f ? GetInputContentScaleFactor() : 1.0f;
    width = screen != nullptr ? float(screen->GetWidth()) / scale : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) / scale : 0.0f;
}

// Window pixels to view points: the window shows the whole screen, whatever its size.
void WindowToView(Uint32 windowID, float x, float y, float& viewX, float& viewY)
{
    float width, height;
    ViewSize(width, height);
    int windowWidth = 0, windowHeight = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowID))
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // Example: a 640-wide window over a 320-point view turns x 200 into 100; with either size
    // unknown the coordinate passes unchanged.
    viewX = windowWidth > 0 && width > 0.0f ? x * width / float(windowWidth) : x;
    viewY = windowHeight > 0 && height > 0.0f ? y * height / float(windowHeight) : y;
}

void DeliverTouch(ScriptedInputEvent::Kind kind, int finger, float x, float y, Uint32 timestamp)
{
    ScriptedInputEvent event;
    event.kind = kind;
    event.id = finger;
    event.values[0] = x;
    event.values[1] = y;
    event.time = EventTime(timestamp);
    DeliverScriptedInputEvent(event);
}

// Finds the slot already holding this finger or, when take is set, claims the first free one; -1
// means an untracked finger or no free slot.
int FingerSlot(SDL_FingerID id, bool take)
{
    for (int i = 1; i < ScriptedInput::kMaxFingers; ++i)
        if (g_State.fingerUsed[i] && g_State.fingers[i] == id)
            return i;
    if (!take)
        return -1;
    for (int i = 1; i < ScriptedInput::kMaxFingers; ++i)
    {
        if (!g_State.fingerUsed[i])
        {
            g_State.fingerUsed[i] = true;
            g_State.fingers[i] = id;
            return i;
        }
    }
    return -1;
}

bool HandleKey(const SDL_KeyboardEvent& key)
{
    const bool pressed = key.state == SDL_PRESSED;
    switch (key.keysym.sym)
    {
    // Arrow keys only feed the tilt; they are never delivered as keys.
    case SDLK_LEFT:
        g_State.left = pressed;
        return true;
    case SDLK_RIGHT:
        g_State.right = pressed;
        return true;
    case SDLK_UP:
        g_State.up = pressed;
        return true;
    case SDLK_DOWN:
        g_State.down = pressed;
        return true;
    default:
        break;
    }
    // Repeats are swallowed, except backspace while the keyboard shows, so holding it keeps
    // deleting.
    if (key.repeat != 0 && !(IsKeyboardVisible() && key.keysym.sym == SDLK_BACKSPACE))
        return true;
    const int code = KeyCodeFromSDLKey(key.keysym.sym);
    // An SDL key with no engine code is left unhandled.
    if (code == 0)
        return false;
    ScriptedInputEvent event;
    event.kind = ScriptedInputEvent::kKey;
    event.id = code;
    event.down = pressed;
    event.time = EventTime(key.timestamp);
    DeliverScriptedInputEvent(event);
    return true;
}
} // namespace

// Maps an SDL key to the engine's key code, or 0 when it has none.
int KeyCodeFromSDLKey(int sdlKey)
{
    if (sdlKey == SDLK_BACKSPACE || sdlKey == SDLK_TAB || sdlKey == SDLK_RETURN || sdlKey == SDLK_ESCAPE ||
        sdlKey == SDLK_DELETE)
        return sdlKey;
    if (sdlKey == SDLK_PAUSE)
        return 19;
    // Printable keys share their ASCII code; those the key table does not name have none.
    if (sdlKey >= SDLK_SPACE && sdlKey <= SDLK_z)
        return KeyCodeToName(sdlKey).empty() ? 0 : sdlKey;
    // The keypad digits and F keys rely on SDL keeping them consecutive: SDLK_KP_5 gives 257 + 4 =
    // 261, SDLK_F12 gives 282 + 11 = 293 and SDLK_F13 gives 294.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return 257 + (sdlKey - SDLK_KP_1);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return 282 + (sdlKey - SDLK_F1);
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F15)
        return 294 + (sdlKey - SDLK_F13);
    struct Pair
    {
        int sdl;
        int code;
    };
    static const Pair pairs[] = {
        {SDLK_CLEAR, 12},        {SDLK_KP_0, 256},     {SDLK_KP_PERIOD, 266},    {SDLK_KP_DIVIDE, 267},
        {SDLK_KP_MULTIPLY, 268}, {SDLK_KP_MINUS, 269}, {SDLK_KP_PLUS, 270},      {SDLK_KP_ENTER, 271},
        {SDLK_KP_EQUALS, 272},   {SDLK_UP, 273},       {SDLK_DOWN, 274},         {SDLK_RIGHT, 275},
        {SDLK_LEFT, 276},        {SDLK_INSERT, 277},   {SDLK_HOME, 278},         {SDLK_END, 279},
        {SDLK_PAGEUP, 280},      {SDLK_PAGEDOWN, 281}, {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301},
        {SDLK_SCROLLLOCK, 302},  {SDLK_RSHIFT, 303},   {SDLK_LSHIFT, 304},       {SDLK_RCTRL, 305},
        {SDLK_LCTRL, 306},       {SDLK_RALT, 307},     {SDLK_LALT, 308},         {SDLK_RGUI, 309},
        {SDLK_LGUI, 310},        {SDLK_MODE, 313},     {SDLK_HELP, 315},         {SDLK_PRINTSCREEN, 316},
        {SDLK_SYSREQ, 317},      {SDLK_MENU, 319},     {SDLK_POWER, 320},        {SDLK_UNDO, 322},
    };
    // Keys outside those ranges are looked up in the table one by one.
    for (const Pair& pair : pairs)
        if (pair.sdl == sdlKey)
            return pair.code;
    return 0;
}

bool HandleWindowInputEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const SDL_MouseButtonEvent& button = event.button;
        // Mouse events SDL makes from touches are ignored, since the finger events already deliver
        // them; only the left button counts.
        if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT)
            return false;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A press while already down, or a release while up, is dropped so finger 0 never gets a
        // doubled began or end.
        if (down == g_State.mouseDown)
            return false;
        g_State.mouseDown = down;
        float x, y;
        WindowToView(button.windowID, float(button.x), float(button.y), x, y);
        DeliverTouch(down ? ScriptedInputEvent::kTouchBegan : ScriptedInputEvent::kTouchEnded, kMouseFinger, x, y,
                     button.timestamp);
        return true;
    }
    case SDL_MOUSEMOTION:
    {
        const SDL_MouseMotionEvent& motion = event.motion;
        // Motion is delivered only while the button is held.
        if (motion.which == SDL_TOUCH_MOUSEID || !g_State.mouseDown)
            return false;
        float x, y;
        WindowToView(motion.windowID, float(motion.x), float(motion.y), x, y);
        DeliverTouch(ScriptedInputEvent::kTouchMoved, kMouseFinger, x, y, motion.timestamp);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        const SDL_TouchFingerEvent& finger = event.tfinger;
        // Only a finger-down may claim a slot; motion or lift of an untracked finger is ignored.
        const int slot = FingerSlot(finger.fingerId, event.type == SDL_FINGERDOWN);
        if (slot < 0)
            return false;
        float width, height;
        ViewSize(width, height);
        const ScriptedInputEvent::Kind kind = event.type == SDL_FINGERDOWN ? ScriptedInputEvent::kTouchBegan
                                              : event.type == SDL_FINGERUP ? ScriptedInputEvent::kTouchEnded
                                                                           : ScriptedInputEvent::kTouchMoved;
        // SDL gives finger positions from 0 to 1, so they are scaled by the view size: 0.5 across
        // a 320-point view is 160.
        DeliverTouch(kind, slot, finger.x * width, finger.y * height, finger.timestamp);
        if (event.type == SDL_FINGERUP)
            g_State.fingerUsed[slot] = false;
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return HandleKey(event.key);
    case SDL_TEXTINPUT:
    {
        ScriptedInputEvent text;
        text.kind = ScriptedInputEvent::kText;
        text.text = event.text.text;
        text.time = EventTime(event.text.timestamp);
        DeliverScriptedInputEvent(text);
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // Opening the controller is what makes SDL send its axis events.
        SDL_GameControllerOpen(event.cdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION:
    {
        // Axis values run from -32768 to 32767, so 16384 gives about 0.5 and the lowest value
        // slightly below -1, which GetWindowTilt clamps.
        const float value = float(event.caxis.value) / 32767.0f;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            g_State.stickX = value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            g_State.stickY = -value;
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

// Opposite arrows cancel; x and y are clamped to -1..1 and z is the negative remainder of unit
// length, e.g. x 0.5, y 0 gives z = -sqrt(0.75), about -0.87; when x and y alone reach past unit
// length z is 0.
void GetWindowTilt(float& x, float& y, float& z)
{
    x = (g_State.right ? kArrowTilt : 0.0f) - (g_State.left ? kArrowTilt : 0.0f) + g_State.stickX;
    y = (g_State.up ? kArrowTilt : 0.0f) - (g_State.down ? kArrowTilt : 0.0f) + g_State.stickY;
    x = std::fmax(-1.0f, std::fmin(1.0f, x));
    y = std::fmax(-1.0f, std::fmin(1.0f, y));
    const float rest = 1.0f - x * x - y * y;
    z = rest > 0.0f ? -std::sqrt(rest) : 0.0f;
}

void UpdateWindowInput()
{
    float x, y, z;
    GetWindowTilt(x, y, z);
    const bool tilted = x != 0.0f || y != 0.0f;
    // Samples while tilted and one on the way back to rest; a resting window leaves scripted tilt alone.
    if (tilted || g_State.tilted)
        AddAccelerationSample(x, y, z, EventTime(SDL_GetTicks()));
    // Remembering the state is what sends the single rest sample, x and y 0 with z -1, after a
    // release.
    g_State.tilted = tilted;
}

void ResetWindowInput()
{
    // Releases held arrows, stick, mouse and every finger slot.
    g_State = WindowInputState();
}

// ---- the on-screen keyboard overlay ----

namespace
{
const OverlayColor kPanelColor = {0.18f, 0.19f, 0.22f, 1.0f};
const OverlayColor kKeyColor = {0.42f, 0.44f, 0.5f, 1.0f};
const OverlayColor kToolbarColor = {0.72f, 0.74f, 0.78f, 1.0f};
const OverlayColor kDoneColor = {0.16f, 0.42f, 0.86f, 1.0f};
const OverlayColor kFieldColor = {1.0f, 1.0f, 1.0f, 1.0f};
const OverlayColor kTextColor = {0.05f, 0.05f, 0.05f, 1.0f};
const OverlayColor kPlaceholderColor = {0.6f, 0.6f, 0.6f, 1.0f};
const OverlayColor kLabelColor = {1.0f, 1.0f, 1.0f, 1.0f};

// The editor's text from its top-left corner, the caret after the last character.
void DrawEditor(const KeyboardEditorView& editor, const Rectf& frame, bool multiline)
{
    OverlayBatch batch;
    batch.Rect(frame.x, frame.y, frame.width, frame.height);
    batch.Draw(kFieldColor);
    const float left = frame.x + 6.0f;
    float x = left;
    // A single line is centred vertically in the field; a multiline editor starts 6 points below
    // its top.
    float y = multiline ? frame.y + 6.0f : frame.y + (frame.height - OverlayBatch::kGlyphHeight) / 2.0f;
    // The placeholder shows only for an empty single-line field; the caret then stays at the left
    // edge.
    if (editor.text.empty() && !editor.placeholder.empty() && !multiline)
    {
        batch.Text(editor.placeholder, x, y);
        batch.Draw(kPlaceholderColor);
    }
    else
    {
        size_t start = 0;
        while (true)
        {
            // A multiline editor draws each line of the text below the one before; single-line
            // text is drawn whole.
            const size_t end = multiline ? editor.text.find('\n', start) : std::string::npos;
            // Text returns the x after what it drew, which places the caret; secure entry is
            // passed on as given.
            x = batch.Text(editor.text.substr(start, end == std::string::npos ? end : end - start), left, y,
                           editor.secureTextEntry);
            if (end == std::string::npos)
                break;
            start = end + 1;
            y += OverlayBatch::kLineHeight;
        }
        batch.Draw(kTextColor);
    }
    // The caret is half a pixel wide and seven tall, starting one pixel above the text line, in
    // the Done colour.
    batch.Rect(x, y - OverlayBatch::kPixel, OverlayBatch::kPixel * 0.5f, 7.0f * OverlayBatch::kPixel);
    batch.Draw(kDoneColor);
}
} // namespace

void DrawInputOverlay(int width, int height)
{
    const KeyboardDelegate* delegate = GetKeyboardDelegate();
    // Nothing is drawn unless the keyboard shows with an input view and the surface has a size.
    if (!IsKeyboardVisible() || delegate == nullptr || delegate->inputView == nullptr || width <= 0 || height <= 0)
        return;
    float viewWidth, viewHeight;
    ViewSize(viewWidth, viewHeight);
    // No screen, and so no view size, means no overlay.
    if (viewWidth <= 0.0f || viewHeight <= 0.0f)
        return;

    OverlayScope scope(width, height, viewWidth, viewHeight);
    OverlayBatch batch;
    const Rectf area = GetKeyboardArea();
    batch.Rect(area.x, area.y, area.width, area.height);
    batch.Draw(kPanelColor);
    const Rectf returnKey = GetKeyboardReturnKeyRect();
    batch.Rect(returnKey.x, returnKey.y, returnKey.width, returnKey.height);
    batch.Draw(kKeyColor);
    batch.Label(delegate->inputView->returnKeyType == 9 ? "DONE" : "RETURN", returnKey);
    batch.Draw(kLabelColor);

    if (delegate->toolbar != nullptr && !delegate->toolbar->hidden)
    {
        const Rectf& bar = delegate->toolbar->frame;
        batch.Rect(bar.x, bar.y, bar.width, bar.height);
        batch.Draw(kToolbarColor);
        const Rectf done = GetKeyboardDoneButtonRect();
        batch.Rect(done.x, done.y, done.width, done.height);
        batch.Draw(kDoneColor);
        batch.Label("DONE", done);
        batch.Draw(kLabelColor);
        if (!delegate->multiline)
        {
            // The one-line field sits 8 points in, 30 points tall, centred in the bar: a 44-point
            // bar puts it 7 points below the bar's top.
            const Rectf field(8.0f, bar.y + (bar.height - 30.0f) / 2.0f, delegate->textField.frame.width, 30.0f);
            DrawEditor(delegate->textField, field, false);
        }
    }
    // A shown multiline text view is drawn at its own frame, with or without the toolbar.
    if (delegate->multiline && !delegate->textView.hidden)
        DrawEditor(delegate->textView, delegate->textView.frame, true);
}
