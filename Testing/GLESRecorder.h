#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

// One recorded GL call: the name without "gl" and the numeric arguments (enums, ints, floats; float arrays
// contribute their values: 16 for LoadMatrixf, 4 otherwise; name arrays their first name; other pointers nothing).
struct GLCall
{
    std::string name;
    std::vector<double> args;

    bool operator==(const GLCall& other) const { return name == other.name && args == other.args; }
};
std::ostream& operator<<(std::ostream& out, const GLCall& call);
typedef std::vector<GLCall> GLCalls;

// A GL table that records every call instead of drawing, installed for the device while it lives. Queries
// answer from the maps below; generated names count up from 1.
class GLESRecorder
{
public:
    GLESRecorder();
    ~GLESRecorder();
    GLESRecorder(const GLESRecorder&) = delete;
    GLESRecorder& operator=(const GLESRecorder&) = delete;

    // The calls so far, forgotten afterwards.
    GLCalls Take();
    void Clear() { m_Calls.clear(); }
    // Calls with this name among the recorded ones (kept).
    GLCalls Named(const std::string& name) const;

    std::map<GLenum, std::string> strings; // glGetString answers; absent names answer null
    std::map<GLenum, GLint> integers;      // glGetIntegerv answers; absent names leave the value
    std::vector<GLenum> errors;            // glGetError answers in order, then GL_NO_ERROR
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE_OES;
    // glGetError after a CompressedTexImage2D of one of these internal formats answers GL_INVALID_ENUM.
    std::vector<GLenum> rejectedCompressedFormats;

    static GLESRecorder* Current() { return s_Current; }
    void Add(GLCall call) { m_Calls.push_back(std::move(call)); }
    GLuint NextName() { return m_NextName++; }
    GLenum PopError();

private:
    static GLESRecorder* s_Current;
    GLESFunctions m_Table;
    const GLESFunctions* m_Previous;
    GLCalls m_Calls;
    GLuint m_NextName = 1;
};
