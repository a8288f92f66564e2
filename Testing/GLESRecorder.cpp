/*
 * Records GL ES calls by installing a function table whose entries append a GLCall to the current
 * recorder. Most entries are generated from the function lists and return zero. Queries, error
 * polling, framebuffer status, compressed uploads and name generation get handlers that answer
 * from the recorder's public maps and counter. The constructor sets the current recorder before
 * installing the table, and the destructor restores the previous table.
 */
#include "Testing/GLESRecorder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

GLESRecorder* GLESRecorder::s_Current = nullptr;

namespace
{
// Gathers a call's arguments and adds the call to the current recorder when destroyed, which
// happens after the handler's answer is computed.
struct CallBuilder
{
    GLCall call;
    int floatArrayLength;

    explicit CallBuilder(const char* name)
        : call{name, {}}
        , floatArrayLength(std::strcmp(name, "LoadMatrixf") == 0 ? 16 : 4)
    {
    }
    ~CallBuilder()
    {
        // With no current recorder the call is dropped rather than dereferencing null.
        if (GLESRecorder::Current())
            GLESRecorder::Current()->Add(std::move(call));
    }

    template <class T> void AddOne(T value)
    {
        // Arithmetic values, enums included, are stored as doubles; null float or name pointers
        // add nothing, and other pointer types are skipped.
        if constexpr (std::is_arithmetic_v<T>)
            call.args.push_back(static_cast<double>(value));
        else if constexpr (std::is_same_v<T, const GLfloat*>)
        {
            if (value)
                for (int i = 0; i < floatArrayLength; ++i)
                    call.args.push_back(value[i]);
        }
        else if constexpr (std::is_same_v<T, const GLuint*>)
        {
            if (value)
                call.args.push_back(value[0]);
        }
    }
    template <class... T> void Add(T... values) { (AddOne(values), ...); }
};

template <class T> T DefaultAnswer()
{
    // Void functions return nothing; others return a value-initialised zero, such as 0 or a null
    // pointer.
    if constexpr (!std::is_void_v<T>)
        return T{};
}

GLESRecorder& Recorder()
{
    return *GLESRecorder::Current();
}

#define VEZUD_GLES_RECORD(ret, name, params, args)                                                                     \
    ret Record##name params                                                                                            \
    {                                                                                                                  \
        CallBuilder builder(#name);                                                                                    \
        builder.Add args;                                                                                              \
        return DefaultAnswer<ret>();                                                                                   \
    }
VEZUD_GLES_CORE_FUNCTIONS(VEZUD_GLES_RECORD)
VEZUD_GLES_EXTENSION_FUNCTIONS(VEZUD_GLES_RECORD)
#undef VEZUD_GLES_RECORD

// Queries answer; creation hands out names.
const GLubyte* AnswerGetString(GLenum name)
{
    CallBuilder builder("GetString");
    builder.Add(name);
    auto it = Recorder().strings.find(name);
    // A name missing from the map answers null; otherwise the pointer is valid while that map
    // entry lives.
    return it == Recorder().strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
}

void AnswerGetIntegerv(GLenum name, GLint* value)
{
    CallBuilder builder("GetIntegerv");
    builder.Add(name);
    auto it = Recorder().integers.find(name);
    // An unknown name leaves *value unchanged, so callers keep whatever they stored before.
    if (it != Recorder().integers.end())
        *value = it->second;
}

GLenum AnswerGetError()
{
    CallBuilder builder("GetError");
    return Recorder().PopError();
}

GLenum AnswerCheckFramebufferStatus(GLenum target)
{
    CallBuilder builder("CheckFramebufferStatusOES");
    builder.Add(target);
    return Recorder().framebufferStatus;
}

void AnswerCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                GLint border, GLsizei size, const void* data)
{
    // Records the upload first; a rejected format then puts GL_INVALID_ENUM at the front of the
    // error queue, so the next GetError reports it ahead of any queued errors.
    RecordCompressedTexImage2D(target, level, internalFormat, width, height, border, size, data);
    const std::vector<GLenum>& rejected = Recorder().rejectedCompressedFormats;
    if (std::find(rejected.begin(), rejected.end(), internalFormat) != rejected.end())
        Recorder().errors.insert(Recorder().errors.begin(), GL_INVALID_ENUM);
}

// Records the call, then fills each slot from one counter shared by every object kind, so a
// texture made after a buffer on a fresh recorder gets name 2.
template <void (*Record)(GLsizei, GLuint*)> void Generate(GLsizei n, GLuint* names)
{
    Record(n, names);
    for (GLsizei i = 0; i < n; ++i)
        names[i] = Recorder().NextName();
}
} // namespace

std::ostream& operator<<(std::ostream& out, const GLCall& call)
{
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        out << (i ? ", " : "") << call.args[i];
    return out << ")";
}

GLESRecorder::GLESRecorder()
{
// Points each listed entry at its generated Record function; the assignments below override some
// of these.
#define VEZUD_GLES_INSTALL(ret, name, params, args) m_Table.name = &Record##name;
    VEZUD_GLES_CORE_FUNCTIONS(VEZUD_GLES_INSTALL)
    VEZUD_GLES_EXTENSION_FUNCTIONS(VEZUD_GLES_INSTALL)
#undef VEZUD_GLES_INSTALL
    m_Table.GetString = &AnswerGetString;
    m_Table.GetIntegerv = &AnswerGetIntegerv;
    m_Table.GetError = &AnswerGetError;
    m_Table.CheckFramebufferStatusOES = &AnswerCheckFramebufferStatus;
    m_Table.CompressedTexImage2D = &AnswerCompressedTexImage2D;
    m_Table.GenTextures = &Generate<RecordGenTextures>;
    m_Table.GenFramebuffersOES = &Generate<RecordGenFramebuffersOES>;
    m_Table.GenRenderbuffersOES = &Generate<RecordGenRenderbuffersOES>;
    m_Table.GenVertexArraysOES = &Generate<RecordGenVertexArraysOES>;
    m_Table.GenBuffers = &Generate<RecordGenBuffers>;
    // Set first because every recording function reaches the recorder through s_Current.
    s_Current = this;
    m_Previous = SetGLESFunctions(&m_Table);
}

GLESRecorder::~GLESRecorder()
{
    SetGLESFunctions(m_Previous);
    s_Current = nullptr;
}

GLCalls GLESRecorder::Take()
{
    GLCalls calls;
    calls.swap(m_Calls);
    return calls;
}

GLCalls GLESRecorder::Named(const std::string& name) const
{
    GLCalls calls;
    for (const GLCall& call : m_Calls)
        if (call.name == name)
            calls.push_back(call);
    return calls;
}

// Errors come out in queue order, each once; an empty queue answers GL_NO_ERROR.
GLenum GLESRecorder::PopError()
{
    if (errors.empty())
        return GL_NO_ERROR;
    const GLenum error = errors.front();
    errors.erase(errors.begin());
    return error;
}
