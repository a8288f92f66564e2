#include "Platform/Window/WindowInput.h"

// First cut: window input delivers nothing yet.
bool HandleWindowInputEvent(const SDL_Event&)
{
    return false;
}

void UpdateWindowInput() {}

void DrawInputOverlay(int, int) {}
