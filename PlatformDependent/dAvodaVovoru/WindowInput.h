// Window input: SDL2 mouse, finger and key events become touches, tilt and keyboard text; the on-screen keyboard's
// overlay is drawn over the frame before it is presented.
//
// The left mouse button is one touch (finger 0), SDL finger events are further touches, the arrow keys and a game
// controller's left stick tilt the accelerometer, other keys reach the input manager, and while the on-screen
// keyboard is up the typing goes to it (return, backspace, keypad enter for its Done button).
#pragma once

union SDL_Event;

// True when the event was input and has been handed to the engine.
bool HandleWindowInputEvent(const SDL_Event& event);
// Called once per frame before the input frame advances (held keys keep tilting).
void UpdateWindowInput();
// Draws the on-screen keyboard over the current frame when it is shown; width and height in pixels.
void DrawInputOverlay(int width, int height);

// The engine key code of an SDL key code; 0 for keys without one.
int KeyCodeFromSDLKey(int sdlKey);
// The accelerometer value the arrows and the stick give now, in g (flat on its back: (0, 0, -1)).
void GetWindowTilt(float& x, float& y, float& z);
// Forgets held keys, the stick and the mouse touch (start of a run, tests).
void ResetWindowInput();
