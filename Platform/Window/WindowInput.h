// Window input: SDL2 mouse, finger and key events become touches, tilt and keyboard text; the on-screen keyboard's
// overlay is drawn over the frame before it is presented.
#pragma once

union SDL_Event;

// True when the event was input and has been handed to the engine.
bool HandleWindowInputEvent(const SDL_Event& event);
// Called once per frame before the input frame advances (held keys keep tilting).
void UpdateWindowInput();
// Draws the on-screen keyboard over the current frame when it is shown; width and height in pixels.
void DrawInputOverlay(int width, int height);
