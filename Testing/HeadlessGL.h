#pragma once

#include <string>

#include "Platform/Window/HeadlessGLContext.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

// A GL ES 1.1 context for tests: Mesa's software rasterizer on a surfaceless EGL context, the real function
// table installed for the device, and a width x height RGBA8 + DEPTH24 framebuffer object bound as the main
// framebuffer. Everything is undone on destruction.
class HeadlessGL
{
public:
    explicit HeadlessGL(int width = 64, int height = 64);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // False with the reason in GetError when no context could be made (tests then skip, or fail under CI).
    bool IsValid() const { return m_Valid; }
    const std::string& GetError() const { return m_Error; }

    // One RGBA8 pixel of the bound framebuffer, read with glReadPixels.
    void ReadPixel(int x, int y, unsigned char rgba[4]) const;

private:
    HeadlessGLContext m_Context;
    GLESFunctions m_Functions;
    const GLESFunctions* m_PreviousFunctions = nullptr;
    GLuint m_Framebuffer = 0;
    GLuint m_Renderbuffers[2] = {};
    bool m_Valid = false;
    std::string m_Error;
};

// True when the environment variable CI is set (not empty): there a test that needs a GL context fails without one
// instead of skipping, so a broken GL stack cannot pass a CI run unnoticed.
bool IsGLContextRequired();

// Ends the current test when no GL context could be made (valid false), with the reason: skipped, or failed under CI.
#define VEZUD_REQUIRE_GL_CONTEXT(valid, reason)                                                                        \
    if (valid)                                                                                                         \
    {                                                                                                                  \
    }                                                                                                                  \
    else if (IsGLContextRequired())                                                                                    \
        GTEST_FAIL() << "No OpenGL ES 1.1 context (CI is set, so this fails): " << (reason);                           \
    else                                                                                                               \
        GTEST_SKIP() << "No OpenGL ES 1.1 context: " << (reason)

// The same for a HeadlessGL.
#define VEZUD_REQUIRE_GL(gl) VEZUD_REQUIRE_GL_CONTEXT((gl).IsValid(), (gl).GetError())
