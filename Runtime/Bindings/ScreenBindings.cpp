// Internal calls of VezudEngine.Screen.

#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// Every getter here returns 0 when there is no screen manager.
int Screen_get_width()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_get_height()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

// The density is 0.0 without a screen manager, like the sizes.
float Screen_get_dpi()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

int Screen_get_orientation()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // The orientation is returned as an int, 0 without a screen manager.
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

// The platform layer turns the screen after the frame.
void Screen_set_orientation(int orientation)
{
    // Without a screen manager the request is dropped without an error.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetRequestedOrientation(orientation);
}
} // namespace

// Registers the four getters and the orientation setter.
void RegisterScreenBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Screen, get_width);
    VEZUD_BIND_INTERNAL_CALL(Screen, get_height);
    VEZUD_BIND_INTERNAL_CALL(Screen, get_dpi);
    VEZUD_BIND_INTERNAL_CALL(Screen, get_orientation);
    VEZUD_BIND_INTERNAL_CALL(Screen, set_orientation);
}
