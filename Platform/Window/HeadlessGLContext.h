#pragma once

#include <string>

// An OpenGL ES context without any window: EGL on the surfaceless platform, made current on the calling
// thread without a surface. Rendering needs a framebuffer object bound by the caller.
class HeadlessGLContext
{
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // Creates the context for ES client version 1 or 2 and makes it current. False, with a reason in
    // GetError, when EGL cannot.
    bool Create(int clientVersion);
    void Destroy();
    bool IsCreated() const { return m_Context != nullptr; }
    const std::string& GetError() const { return m_Error; }

    // Any GL or EGL entry point by name (the extension functions among them); null when unknown.
    static void* GetProcAddress(const char* name);

private:
    void* m_Display = nullptr;
    void* m_Context = nullptr;
    std::string m_Error;
};
