#pragma once

// What the engine needs of the application shell, in one table the shell installs while it runs: the window with
// its drawing surface, the presentation of a frame, and the display link's interval. The player's entry points
// create the view hierarchy through it, the graphics device presents through it and the loop sets the interval.
struct ShellHooks
{
    // Creates window, view and context; the window, the surface size in pixels and the context's rendering API
    // (1: OpenGL ES 1.1).
    bool (*createViewHierarchy)(void** window, int* width, int* height, int* api) = nullptr;
    // Presents the drawing surface.
    void (*presentSurface)() = nullptr;
    // A script changed the target frame rate: the display link's interval follows.
    void (*setFrameInterval)(int rate) = nullptr;
};

// Null removes the shell.
void SetShellHooks(const ShellHooks* hooks);
// Without a shell every entry is null.
const ShellHooks& GetShellHooks();
