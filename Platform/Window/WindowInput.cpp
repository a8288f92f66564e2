/*
 * Empty input hooks: no event is ever consumed and nothing is drawn.
 */
#include "Platform/Window/WindowInput.h"

bool HandleWindowInputEvent(const SDL_Event&)
{
    return false;
}

void UpdateWindowInput() {}

void DrawInputOverlay(int, int) {}
